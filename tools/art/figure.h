#pragma once

#include "tools/art/canvas.h"

// A character's look: the colours of its parts and a few features.
struct Outfit {
    Rgba outline, skin, hair, tunic, trousers, boots, belt, scarf;
    bool hood = false; // a pointed hood over the hair
    bool beard = false;
    bool glow = false; // pale and translucent, with a soft halo (a ghost)
};

// The sheet every character image follows: cells of 48 by 96 pixels, standing, rising and
// falling in row 0 (facing right, then left), 12 walking cells to the right in row 1, the same
// to the left in row 2, and 6 climbing cells in row 3. 576 by 384 pixels.
constexpr int cellWidth = 48;
constexpr int cellHeight = 96;
constexpr int sheetWidth = 12 * cellWidth;
constexpr int sheetHeight = 4 * cellHeight;

Canvas paintCharacterSheet(const Outfit& outfit);
