#include "world/main_menu.h"

#include <memory>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/clock.h"
#include "core/input.h"
#include "core/state_stack.h"
#include "graphics/assets.h"
#include "graphics/draw.h"
#include "graphics/renderer.h"
#include "world/level.h"

namespace {

constexpr int32_t itemCount = 2;
constexpr int32_t itemNew = 0;
constexpr int32_t itemClose = 1;
const char* const itemTexts[itemCount] = {"New", "Close"};

const char* const title = "VESKARIN";
const char* const titleFont = "reliquiae";
const char* const titleSize = "huge";
constexpr int32_t titleY = 64;

const char* const itemFont = "pentagram";
const char* const itemSize = "large";
constexpr int32_t firstItemY = 160;
constexpr int32_t itemSpacing = 32;

const char* const cursorImage = "gui/cursor_mainmenu.png";
constexpr float cursorGap = 24.0f;
// The cursor stands a little lower than its item's text: 171 beside 160.
constexpr int32_t firstCursorY = 171;

// A new game starts one tile left of the origin of the house's main room.
const char* const newGameMap = "house/main";
constexpr float newGameSpawnX = -48.0f;
constexpr float newGameSpawnY = 0.0f;

}  // namespace

void MainMenu::enter()
{
    selection = itemNew;
    assets.textureCache.load(cursorImage);
}

void MainMenu::resume()
{
    renderer.camera = glm::vec2(0.0f, 0.0f);
    selection = itemNew;
}

void MainMenu::update()
{
    // Down acts when it goes down, Up when it comes back up.
    if (Input::isKeyPressed(GLFW_KEY_DOWN)) {
        selection += 1;
        if (selection >= itemCount)
            selection = 0;
    }
    if (Input::isKeyReleased(GLFW_KEY_UP)) {
        selection -= 1;
        if (selection < 0)
            selection = itemCount - 1;
    }

    if (Input::isKeyReleased(GLFW_KEY_X) || Input::isKeyReleased(GLFW_KEY_ENTER)) {
        if (selection == itemNew)
            pendingPush = std::make_unique<Level>(newGameMap, newGameSpawnX, newGameSpawnY);
        else if (selection == itemClose)
            requestPop();
    }
}

void MainMenu::draw()
{
    const float centreX = viewWidth * 0.5f;

    const int32_t titleWidth = assets.fontStore.textWidth(titleFont, titleSize, title);
    drawText(static_cast<int32_t>(centreX - titleWidth / 2), titleY, titleFont, titleSize, title);

    // The items end at the view's vertical centre line, the cursor stands right of it.
    for (int32_t i = 0; i < itemCount; ++i) {
        const int32_t width = assets.fontStore.textWidth(itemFont, itemSize, itemTexts[i]);
        drawText(static_cast<int32_t>(centreX - width), firstItemY + itemSpacing * i, itemFont,
                 itemSize, itemTexts[i]);
    }

    drawImage(static_cast<int32_t>(centreX + cursorGap), firstCursorY + itemSpacing * selection,
              cursorImage);
}
