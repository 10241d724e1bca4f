/*
 * Checks the map objects through their public members: a Collider built from map-reader values,
 * its copies, a Transition held through its Trigger base, and the update that moves a sprite to
 * its object's position.
 */
#include "world/collider.h"
#include "world/transition.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Collider, MapReaderConstructorPlacesObjectAndSprite)
{
    // Arguments are type, mirrored flag, then x and y; the sprite takes the same position and a 48
    // by 48 source rectangle at the origin of the collider marker image.
    Collider ladder(Ladder, false, 96.0f, 48.0f);
    EXPECT_EQ(ladder.getType(), Ladder);
    EXPECT_FALSE(ladder.isMirrored());
    EXPECT_FALSE(ladder.coveredAbove);
    EXPECT_EQ(ladder.getPosition(), glm::vec2(96.0f, 48.0f));
    EXPECT_EQ(ladder.sprite.position, glm::vec2(96.0f, 48.0f));
    EXPECT_EQ(ladder.sprite.src, glm::vec4(0.0f, 0.0f, 48.0f, 48.0f));
    EXPECT_EQ(ladder.sprite.textureName, "gui/colliders.png");
    EXPECT_FALSE(ladder.sprite.cached);

    // A type the game does not know is kept as read.
    EXPECT_EQ(Collider(7, true, 0.0f, 0.0f).getType(), 7);

    // A default-constructed Collider is Solid and sits at the origin.
    Collider plain;
    EXPECT_EQ(plain.getType(), Solid);
    EXPECT_EQ(plain.getPosition(), glm::vec2(0.0f, 0.0f));
}

TEST(Collider, CopiesKeepTheCoveredFlag)
{
    Collider covered(Ladder, true, 0.0f, 48.0f);
    covered.coveredAbove = true;
    // Both the copy constructor and copy assignment are checked, because coveredAbove is set after
    // construction rather than passed in.
    Collider copy(covered);
    Collider assigned;
    assigned = covered;
    for (const Collider* c : { &copy, &assigned }) {
        EXPECT_TRUE(c->coveredAbove);
        EXPECT_TRUE(c->isMirrored());
        EXPECT_EQ(c->getType(), Ladder);
        EXPECT_EQ(c->getPosition(), glm::vec2(0.0f, 48.0f));
    }
}

TEST(Transition, StartsAutoActivatingWithItsTargetAndSpawn)
{
    // Held and deleted through the base, as the map holds it.
    std::unique_ptr<Trigger> trigger
        = std::make_unique<Transition>(glm::vec2(96.0f, 0.0f), glm::vec2(2.0f, -1.0f), "house/main");
    // The constructor takes position, spawn tile, then target; the spawn tile may hold negative
    // values.
    EXPECT_TRUE(trigger->isAutoActivate());
    EXPECT_EQ(trigger->getPosition(), glm::vec2(96.0f, 0.0f));
    EXPECT_EQ(trigger->sprite.position, glm::vec2(96.0f, 0.0f));
    auto* transition = dynamic_cast<Transition*>(trigger.get());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getTarget(), "house/main");
    EXPECT_EQ(transition->getSpawnTile(), glm::vec2(2.0f, -1.0f));
}

TEST(Object, UpdateCopiesThePositionIntoTheSprite)
{
    Collider collider;
    collider.position = { 12.5f, -3.0f };
    // Called through an Object reference, so the test covers the update reached through the base.
    static_cast<Object&>(collider).update();
    EXPECT_EQ(collider.sprite.position, glm::vec2(12.5f, -3.0f));
}
