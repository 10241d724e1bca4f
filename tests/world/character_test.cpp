/*
 * Tests Character: the sheet key it reads from data/defines/characters/<name>.txt, its starting
 * state, copying, the 48 x 96 cell that draw picks for each pose, and the quad that draw queues.
 * Definition files are written through the fixture's put. TearDown empties the shared renderer's
 * sprite batch, so quads queued here do not reach later tests.
 */
#include "world/character.h"

#include "graphics/renderer.h"
#include "world_fixture.h"

namespace
{

class CharacterTest : public WorldFixture
{
protected:
    void TearDown() override
    {
        renderer.spriteBatch.clear();
        WorldFixture::TearDown();
    }

    // The source rectangle the character shows when drawn now.
    static glm::vec4 drawnCell(Character& character)
    {
        // Runs draw with the camera on the character and an empty batch, then reads the chosen
        // cell back from sprite.src.
        renderer.camera = character.position;
        renderer.spriteBatch.clear();
        character.draw();
        return character.sprite.src;
    }
};

TEST_F(CharacterTest, DefinitionFileNamesTheSheet)
{
    struct Case {
        const char* definition; // null: no file at all
        const char* key;
    };
    // By these cases, only a lowercase "image:" line counts, and the last one wins. The value ends
    // at a second colon. Whitespace around the whole line is trimmed, but a space after the colon
    // is kept. An empty value yields just the directory prefix.
    const Case cases[] = {
        { nullptr, "characters/base.png" },
        { "", "characters/base.png" },
        { "image:hero.png\n", "characters/hero.png" },
        { "image:\n", "characters/" },
        { "image\n", "characters/base.png" },
        { "image:first.png\nimage:second.png\n", "characters/second.png" },
        { "Image:upper.png\nIMAGE:x.png\n", "characters/base.png" },
        { "  image:padded.png \r\n", "characters/padded.png" },
        { "image: blank.png\n", "characters/ blank.png" },
        { "image:a.png:extra\n", "characters/a.png" },
        { "colour:red\nimage:b.png\nnoise\n", "characters/b.png" },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own name (c0, c1, ...), so no case reads a file left behind by an
        // earlier one; case c0 writes no file at all.
        std::string name = "c" + std::to_string(n++);
        if (c.definition)
            put("data/defines/characters/" + name + ".txt", c.definition);
        Character character(nullptr, name);
        EXPECT_EQ(character.getTextureName(), c.key) << (c.definition ? c.definition : "<no file>");
    }
}

TEST_F(CharacterTest, StartsStandingAtTheOrigin)
{
    // The pointer is never dereferenced; the test only checks that it is stored as given.
    Map* map = reinterpret_cast<Map*>(0x1000);
    Character c(map, "nobody");
    EXPECT_EQ(c.getName(), "nobody");
    EXPECT_EQ(c.map, map);
    EXPECT_EQ(c.velocity, glm::vec2(0.0f, 0.0f));
    EXPECT_FALSE(c.moving);
    EXPECT_TRUE(c.onGround);
    EXPECT_FALSE(c.onBobbing || c.climbing || c.facingLeft || c.isPlayer);
    EXPECT_EQ(c.animTime, 0.0f);
    EXPECT_EQ(c.getExtra(), "");
    EXPECT_EQ(c.sprite.depth, 2.25f);
    EXPECT_FALSE(c.sprite.cached);
    EXPECT_EQ(c.sprite.src, glm::vec4(0.0f, 0.0f, 48.0f, 96.0f));
    EXPECT_EQ(c.getPosition(), glm::vec2(0.0f, 0.0f));
}

TEST_F(CharacterTest, CopiesKeepTheSheetWithoutReadingAgain)
{
    put("data/defines/characters/hero.txt", "image:hero.png\n");
    Character original(nullptr, "hero");
    // The file is gone before the copy is made, so the copy's key can only come from the original.
    std::remove("data/defines/characters/hero.txt");
    Character copy(original);
    EXPECT_EQ(copy.getTextureName(), "characters/hero.png");
    EXPECT_EQ(copy.getName(), "hero");
}

TEST_F(CharacterTest, DrawShowsTheCellOfThePose)
{
    struct Case {
        const char* pose;
        bool climbing, onBobbing, onGround, facingLeft;
        glm::vec2 velocity;
        float animTime;
        glm::vec2 cell;
        float animAfter;
    };
    // Walking wraps animTime at 12 (13.5 becomes 1.5, cell 1, x 48), with row 96 facing right and
    // 192 facing left; 11.99 stays, cell 11, x 528. Climbing uses row 288 and wraps at 6, so 6
    // becomes 0. Standing, bobbing and in-air poses leave animTime alone and pick a column in row
    // 0 by facing and by the sign of velocity.y; 0 counts as rising.
    const Case cases[] = {
        { "standing, never moved", false, false, true, false, { 0, 0 }, 0, { 0, 0 }, 0 },
        { "standing, last moved left", false, false, true, true, { 0, 0 }, 3, { 48, 0 }, 3 },
        { "walking right, clock wraps once", false, false, true, false, { 30, 0 }, 13.5f, { 48, 96 }, 1.5f },
        { "walking left, clock wraps once", false, false, true, true, { -30, 0 }, 13.5f, { 48, 192 }, 1.5f },
        { "walking, clock just under the row", false, false, true, false, { 30, 0 }, 11.99f, { 528, 96 },
            11.99f },
        { "climbing, clock exactly 6", true, false, true, false, { 0, 40 }, 6, { 0, 288 }, 0 },
        { "climbing, facing does not matter", true, false, false, true, { 0, -40 }, 2.5f, { 96, 288 }, 2.5f },
        { "climbing beats bobbing", true, true, true, false, { 0, 0 }, 1, { 48, 288 }, 1 },
        { "on a bobbing surface, standing", false, true, true, false, { 0, 0 }, 0, { 192, 0 }, 0 },
        { "on a bobbing surface, walking left", false, true, true, true, { -20, 0 }, 5, { 240, 0 }, 5 },
        { "in the air, velocity.y exactly 0", false, false, false, false, { 0, 0 }, 0, { 96, 0 }, 0 },
        { "in the air rising, left", false, false, false, true, { -10, 50 }, 0, { 144, 0 }, 0 },
        { "in the air falling", false, false, false, false, { 10, -1 }, 20, { 192, 0 }, 20 },
        { "in the air falling, left", false, false, false, true, { 0, -1 }, 0, { 240, 0 }, 0 },
    };
    for (const Case& c : cases) {
        Character character(nullptr, "nobody");
        character.climbing = c.climbing;
        character.onBobbing = c.onBobbing;
        character.onGround = c.onGround;
        character.facingLeft = c.facingLeft;
        character.velocity = c.velocity;
        character.animTime = c.animTime;
        EXPECT_EQ(drawnCell(character), glm::vec4(c.cell, 48.0f, 96.0f)) << c.pose;
        EXPECT_FLOAT_EQ(character.animTime, c.animAfter) << c.pose;
    }
}

TEST_F(CharacterTest, DrawQueuesAnUncachedQuadAtTheSpritePosition)
{
    put("data/defines/characters/hero.txt", "image:hero.png\n");
    Character character(nullptr, "hero");
    character.position = character.sprite.position = { 100.0f, 20.0f };
    drawnCell(character);
    ASSERT_EQ(renderer.spriteBatch.count("characters/hero.png"), 1u);
    const std::vector<Instance>& queued = renderer.spriteBatch["characters/hero.png"];
    ASSERT_EQ(queued.size(), 1u);
    // Bottom-left corner, z = depth + 2, drawn 48 by 96.
    EXPECT_EQ(queued[0].model[3], glm::vec4(100.0f, 20.0f, 4.25f, 1.0f));
    EXPECT_EQ(queued[0].model[0][0], 48.0f);
    EXPECT_EQ(queued[0].model[1][1], 96.0f);
}

} // namespace
