// The contracts of the drawn images: what other parts of the game rely on them to hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/built_image.h"

namespace
{


} // namespace

TEST(Images, EveryImageTheGameNamesDecodes)
{
    for (const char* key : { "white.png", "blocks.png", "characters/base.png", "characters/elder.png",
             "characters/ghost.png", "tilesets/forest.png", "backgrounds/sky.png", "backgrounds/hills.png",
             "backgrounds/woods.png", "backgrounds/dreamsky.png", "backgrounds/mist.png",
             "gui/cursor_mainmenu.png", "gui/colliders.png" }) {
        BuiltImage p(key);
        EXPECT_NE(p.pixels, nullptr) << key;
        EXPECT_GT(p.width, 0) << key;
    }
}

// The fade overlay stretches the top-left 48x48 of "white.png" and tints it black.
TEST(Images, WhiteIsOpaqueWhiteOverTheOverlaysSquare)
{
    BuiltImage p("white.png");
    ASSERT_NE(p.pixels, nullptr);
    ASSERT_GE(p.width, 48);
    ASSERT_GE(p.height, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(p.at(x, y)[ch], 255) << x << "," << y;
}

// Characters show one 48x96 cell of their sheet at a time: a cell with nothing in it would
// make the character vanish for that frame.
TEST(Images, CharacterSheetsHaveNoEmptyCell)
{
    for (const char* key : { "characters/base.png", "characters/elder.png", "characters/ghost.png" }) {
        BuiltImage p(key);
        ASSERT_NE(p.pixels, nullptr) << key;
        ASSERT_GE(p.width, 576) << key;
        ASSERT_GE(p.height, 384) << key;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 12; ++col)
                EXPECT_GT(p.opaqueIn(col * 48, row * 96, 48, 96), 300)
                    << key << " cell " << col << "," << row;
    }
}

TEST(Images, TilesetIsAGridOf48PixelCells)
{
    BuiltImage p("tilesets/forest.png");
    ASSERT_NE(p.pixels, nullptr);
    EXPECT_EQ(p.width % 48, 0);
    EXPECT_EQ(p.height % 48, 0);
}

// The back layers of a map fill the whole view: a hole would show the clear colour.
TEST(Images, BackmostLayersAreOpaqueAndFillTheView)
{
    for (const char* key : { "backgrounds/sky.png", "backgrounds/dreamsky.png" }) {
        BuiltImage p(key);
        ASSERT_NE(p.pixels, nullptr) << key;
        EXPECT_GE(p.width, 640) << key;
        EXPECT_GE(p.height, 360) << key;
        EXPECT_EQ(p.opaqueIn(0, 0, p.width, p.height), p.width * p.height) << key;
    }
}
