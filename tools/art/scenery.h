#pragma once

#include <string>
#include <vector>

#include "tools/art/canvas.h"

// A parallax layer, "backgrounds/" + name + ".png".
struct Background {
    std::string name;
    Canvas image;
};

// sky, hills, woods (the forest layers) and dreamsky, mist (the dream's).
std::vector<Background> paintBackgrounds();

// Opaque white, 64 by 64: the fade overlay stretches its top-left 48 by 48 pixels.
Canvas paintWhite();
// Three block tiles side by side, 144 by 48: the start-up texture.
Canvas paintBlocks();
// The menu's cursor, 20 by 10: a small wisp of light pointing at the chosen item on its left.
Canvas paintMenuCursor();
// A 48 by 48 cell marker, the image of collision cells and trigger areas.
Canvas paintColliderMarker();
