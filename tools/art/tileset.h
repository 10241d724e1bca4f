#pragma once

#include "tools/art/canvas.h"

// The forest tileset, "tilesets/forest.png": 576 by 576 pixels, a grid of 48-pixel cells.
// Map files name tiles by the pixel corner of their cell and props by their rectangle, so this
// layout is part of the data: moving a cell means editing every map.
//
// Tiles (column x 48, row x 48):
//   row 0: 0 grass, 1 earth, 2 grass ending on the left, 3 grass ending on the right,
//          4 stony earth, 5 stone block, 6 mossy stone block, 7 deep earth, 8 tall-grass
//          overlay (drawn in front), 9 flowers overlay, 10 stone step, 11 cliff face
//   row 1: grass slopes 0 falling one cell, 1 the same mirrored (rising), 2 upper and 3 lower
//          half of a falling two-cell slope, 4 lower and 5 upper half of a rising one,
//          6 ladder, 7 raft on water (the bobbing platform), 8 water, 9 deep water,
//          10 reeds overlay, 11 ladder over a cliff face
//   row 2: 0 floorboards, 1 stone foundation, 2 plank wall, 3 wallpaper, 4 stone side wall,
//          5 ceiling beam, 6 timbered plaster, 7 plaster with a lit window, 8 roof shingles,
//          9 roof edge rising, 10 roof edge falling, 11 dark wood fill
//   row 3: dream world: 0 crystal floor, 1 dream earth, 2..7 the six slopes as in row 1,
//          8 starry wall, 9 crystal pillar, 10 cloud, 11 glimmer overlay
// Props (x, y, width, height in pixels):
//   oak 0,192,96,192   pine 96,192,96,192   inner door 192,192,48,96   front door 240,192,48,96
//   bed 288,192,96,48   table 384,192,96,48   chair 480,192,48,48   candle 528,192,48,48
//   bookshelf 288,240,48,96   wardrobe 336,240,48,96   window 384,240,48,48
//   painting 432,240,48,48   fireplace 480,240,96,96   bush 192,288,96,48
//   rock 384,288,48,48   fern 432,288,48,48   mushrooms 192,336,48,48   stump 240,336,48,48
//   signpost 288,336,48,96   lantern 336,336,48,96   crystals 384,336,48,96
//   fence 432,336,96,48   hollow tree 0,384,96,192   glowing door 96,384,48,96
//   star 144,384,48,48   moon 432,384,96,96   willow wisp 528,384,48,48
//   floating isle 144,480,144,96   cauldron 288,432,48,48   shelf 336,432,48,48
constexpr int tilesetWidth = 576;
constexpr int tilesetHeight = 576;

Canvas paintForestTileset();
