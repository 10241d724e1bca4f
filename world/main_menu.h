#pragma once

#include <cstdint>

#include "core/state.h"

// The title menu, the first game state: the title, "New" and "Close", and a cursor beside
// the selected item. It stays at the bottom of the stack beneath every level.
class MainMenu final : public State {
public:
    void enter() override;
    void resume() override;
    void update() override;
    void draw() override;

    int32_t selection = 0;  // 0 New, 1 Close
};
