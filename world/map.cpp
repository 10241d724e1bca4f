#include "world/map.h"

#include <cmath>
#include <utility>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/clock.h"
#include "core/input.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"

namespace
{

// A trigger's area, up and to the right of its position.
constexpr float triggerWidth = float(tileSize);
constexpr float triggerHeight = 3.0f * tileSize;
// The middle of the bottom edge of a character's 48-unit-wide body.
constexpr float footOffset = 24.0f;

} // namespace

Map::Map() = default;

Map::Map(std::string name)
    : name(std::move(name))
{
    load();
}

Map& Map::operator=(Map&& source)
{
    if (this == &source)
        return *this;
    for (Trigger* trigger : triggers)
        delete trigger;
    name = std::move(source.name);
    dream = source.dream;
    backgrounds = std::move(source.backgrounds);
    backColour = source.backColour;
    tilesetName = std::move(source.tilesetName);
    tilesetImage = std::move(source.tilesetImage);
    tiles = std::move(source.tiles);
    props = std::move(source.props);
    colliders = std::move(source.colliders);
    triggers = std::move(source.triggers);
    // The source is destroyed next and must find no trigger left to delete.
    source.triggers.clear();
    characters = std::move(source.characters);
    minX = source.minX;
    maxX = source.maxX;
    for (Character& character : characters)
        character.map = this;
    return *this;
}

Map::~Map()
{
    for (Trigger* trigger : triggers)
        delete trigger;
}

void Map::update()
{
    for (Character& character : characters)
        static_cast<Object&>(character).update();
    if (characters.empty())
        return;

    Character* player = &characters.back();
    // A frame of the player's run as shorter steps has had them tested after each step, and its
    // last step ends where the frame ends.
    if (!player->triggersTested)
        testTriggers(player);
}

void Map::testTriggers(Character* player)
{
    float footX = player->position.x + footOffset;
    float footY = player->position.y;
    for (Trigger* trigger : triggers) {
        glm::vec2 corner = trigger->position;
        // Inclusive on every side; a coordinate that is not a number is never inside.
        bool inside = corner.x <= footX && footX <= corner.x + triggerWidth && corner.y <= footY
            && footY <= corner.y + triggerHeight;
        if (inside && (trigger->autoActivate || Input::isKeyPressed(GLFW_KEY_X)))
            trigger->onTrigger(player);
    }
}

void Map::draw()
{
    // Takes effect at the clear that opens the next frame.
    glClearColor(backColour.r, backColour.g, backColour.b, 1.0f);
    for (const Background& background : backgrounds)
        drawBackground(background);
    for (const Sprite& tile : tiles)
        tile.draw();
    for (const Sprite& prop : props)
        prop.draw();
    for (Character& character : characters)
        static_cast<Object&>(character).draw();
}

void Map::drawBackground(const Background& background) const
{
    std::string key = "backgrounds/" + background.name + ".png";
    // Drawing never loads an image: entering the level has every background loaded.
    if (!assets.textureCache.has(key))
        return;
    glm::vec2 size = assets.textureCache.imageSize(key);
    float w = size.x;
    float h = size.y;
    if (w == 0.0f)
        return;

    const float viewW = float(viewWidth);
    const float viewH = float(viewHeight);
    glm::vec2 camera = renderer.camera;

    // Wrap the horizontal offset into [-w, 0]. Stepping by w one copy at a time would never end
    // once offX is so large that adding w no longer changes it, so the remainder is taken at
    // once; a negative whole multiple of w stops at -w, as the stepping does.
    float offX = background.parallax * -camera.x;
    float wrapped = std::fmod(offX, w);
    if (offX < 0.0f && wrapped == 0.0f)
        wrapped = -w;
    else if (wrapped > 0.0f)
        wrapped -= w;
    offX = wrapped;
    float offY = background.parallax * -camera.y;
    if (background.noScrollY)
        offY = 0.0f;
    if (background.noScrollX)
        offX = 0.0f;

    float y = (camera.y - viewH * 0.5f) + offY;
    float x = (camera.x - viewW * 0.5f) + offX;
    // Whole units, truncated toward zero; kept as a float so that no view far out of int
    // range converts out of range.
    float end = std::trunc((viewW + x) + w);
    const glm::vec4 white { 1.0f, 1.0f, 1.0f, 1.0f };
    const glm::vec4 whole { 0.0f, 0.0f, w, h };
    while (x < end) {
        glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, background.parallax));
        model = glm::scale(model, glm::vec3(w, h, 1.0f));
        renderer.submitSprite(key, Instance(model, white, whole));
        // Far out, adding w may no longer move x; one row is all there is to draw then.
        if (x + w == x)
            break;
        x += w;
    }
}

Collider* Map::colliderAt(float x, float y)
{
    return colliders.find(x, y);
}
