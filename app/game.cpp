#include "app/game.h"

#include <csignal>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/clock.h"
#include "core/input.h"
#include "app/music.h"
#include "core/state_stack.h"
#include "graphics/assets.h"
#include "graphics/draw.h"
#include "graphics/renderer.h"
#include "graphics/texture_cache.h"

Game* Game::instance = nullptr;
GLFWwindow* Game::window = nullptr;
Input* Game::input = nullptr;
TexturePreloader* Game::texturePreloader = nullptr;
Music* Game::music = nullptr;

namespace {

const char* const windowTitle = "Veskarin";

// One frame's steps after the clock: keyboard, fade and switch, then the top state.
// False when the last state is gone and nothing is pending: the loop ends at once.
bool stepStates()
{
    Input::update();
    updateTransition();
    if (stateStack.empty() && !pendingPush)
        return false;
    if (!stateStack.empty()) {
        if (fade == 0)
            getTopState()->update();
        getTopState()->draw();
    }
    return true;
}

}  // namespace

Input::Input()
{
    glfwSetKeyCallback(Game::window, keyCallback);
}

Game* Game::getInstance()
{
    if (!instance)
        instance = new Game();
    return instance;
}

bool Game::init()
{
    // A write past a file-size limit then fails, as on a full disk, and play goes on; by
    // default the signal would end the game at its first write there.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(windowWidth, windowHeight, windowTitle, nullptr, nullptr);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    // Without a window no context is current: these are ignored and GLEW fails below.
    if (window) {
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
    }
    glewExperimental = GL_TRUE;
    if (!window || glewInit() != GLEW_OK) {
        glfwTerminate();
        return false;
    }

    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The window shows black from the start, before the first frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glfwSwapBuffers(window);

    renderer = Renderer();
    renderer.init();
    return true;
}

void Game::setup()
{
    if (!input)
        input = new Input();
    assets = Assets();
    assets.init();
    if (!texturePreloader)
        texturePreloader = new TexturePreloader();
    if (!music)
        music = new Music();
}

void Game::run()
{
    while (!glfwWindowShouldClose(window)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);

        previousTime = currentTime;
        currentTime = glfwGetTime();

        if (!stepStates())
            break;

        renderer.fadeOverlay.colour.a = fade;
        renderer.flush();
        imageDrawCount = 0;

        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    assets.release();
    renderer.release();
    glfwTerminate();
}

void Game::shutdown()
{
    delete input;
    input = nullptr;
    delete texturePreloader;
    texturePreloader = nullptr;
    delete music;
    music = nullptr;
}
