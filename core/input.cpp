/*
 * Keyboard state behind Input: the GLFW callback records each event in keysNow, and update, once a
 * frame, ages keysNow into keysBefore so a press or release reads for one frame.
 */
#include "core/input.h"

#include <GLFW/glfw3.h>

bool Input::keyEventThisFrame = false;

namespace {

bool heldIn(const std::map<int, bool>& keys, int key)
{
    auto entry = keys.find(key);
    return entry != keys.end() && entry->second;
}

}  // namespace

void Input::keyCallback(GLFWwindow*, int key, int, int action, int)
{
    // Snapshot before each event, so after several events in one poll keysBefore holds the state
    // just before the last.
    keysBefore = keysNow;
    keysNow[key] = action != GLFW_RELEASE;
    keyEventThisFrame = true;
}

void Input::update()
{
    if (!keyEventThisFrame)
        keysBefore = keysNow;
    keyEventThisFrame = false;
}

bool Input::isKeyDown(int key)
{
    return heldIn(keysNow, key);
}

bool Input::isKeyPressed(int key)
{
    return isKeyDown(key) && !heldIn(keysBefore, key);
}

bool Input::isKeyReleased(int key)
{
    auto now = keysNow.find(key);
    return heldIn(keysBefore, key) && now != keysNow.end() && !now->second;
}
