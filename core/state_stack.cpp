/*
 * Runs state changes behind a fade: requests set pendingPush or pendingPops, updateTransition
 * raises fade to black, then pops and pushes, and lowers fade back to clear while nothing is
 * pending.
 */
#include "core/state_stack.h"

#include "core/clock.h"

std::unique_ptr<State> pendingPush;
uint16_t pendingPops = 0;
float fade = 0;

namespace {

// A change of state takes a quarter of a second to black and another back.
constexpr double fadeSpeed = 4.0;

void carryOutRequests()
{
    while (pendingPops > 0) {
        // Pops asked for past the bottom of the stack are dropped.
        if (stateStack.empty()) {
            pendingPops = 0;
            break;
        }
        stateStack.pop_back();
        if (!stateStack.empty())
            stateStack.back()->resume();
        --pendingPops;
    }
    if (pendingPush) {
        if (!stateStack.empty())
            stateStack.back()->pause();
        stateStack.push_back(std::move(pendingPush));
        stateStack.back()->enter();
    }
}

}  // namespace

State* getTopState()
{
    return stateStack.back().get();
}

void requestPop()
{
    pendingPops = 1;
}

void updateTransition()
{
    const double dt = currentTime - previousTime;
    if (!pendingPush && pendingPops == 0) {
        fade = static_cast<float>(fade - fadeSpeed * dt);
        if (fade <= 0)
            fade = 0;
        return;
    }
    fade = static_cast<float>(fade + fadeSpeed * dt);
    // At 60 frames a second fade gains about 0.067 a frame, reaching black after about 15 frames.
    if (fade < 1)
        return;
    fade = 1;
    carryOutRequests();
}
