#pragma once

#include <map>

struct GLFWwindow;

// Key state by GLFW key code, true while down. keysNow is kept current by the key callback;
// keysBefore is the state just before the latest key event or, after a poll that delivered
// none, a copy of keysNow. Both only grow.
extern std::map<int, bool> keysNow;
extern std::map<int, bool> keysBefore;

// The keyboard service. Only the last key event of a poll can read as a press or a release,
// during the one frame after that poll.
class Input final {
public:
    // Registers keyCallback on Game::window. Defined with Game (app/game.cpp), which owns the
    // window, so that the keyboard never reaches up into the application.
    Input();

    static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

    // Once a frame, after the clock is read and before the transition step.
    static void update();

    static bool isKeyDown(int key);
    static bool isKeyPressed(int key);
    static bool isKeyReleased(int key);

    static bool keyEventThisFrame;
};
