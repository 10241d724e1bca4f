#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "core/state.h"

// The stack of game states, top at the back. It owns its states and destroys those still on it
// at the end of the program without calling any State hook.
extern std::deque<std::unique_ptr<State>> stateStack;

// A state filed to be pushed at the next switch; null when no push is pending. Filing another
// (assigning a new state) destroys the one filed before, unentered.
extern std::unique_ptr<State> pendingPush;
// States to pop at the next switch; only 1 is ever filed.
extern uint16_t pendingPops;
// The transition's progress, 0 clear to 1 black; also the fade overlay's alpha.
extern float fade;

// The state on top; the stack must not be empty.
State* getTopState();
// Asks for one pop at the next switch (sets, does not add).
void requestPop();
// Once a frame: moves the fade toward black while a request is pending, carries the requests
// out at full black (every pop before the push), and moves it back toward clear otherwise.
void updateTransition();
