#include "world/map.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/clock.h"
#include "core/input.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "world/transition.h"
#include "world_fixture.h"

namespace
{

// Records every firing, in order, into a log shared by the test's triggers.
struct RecordingTrigger final : Trigger {
    RecordingTrigger(glm::vec2 at, int id, std::vector<int>* log)
        : Trigger(at)
        , id(id)
        , log(log)
    {
    }
    void onTrigger(Character*) override { log->push_back(id); }
    int id;
    std::vector<int>* log;
};

// Counts its own destructions.
struct CountedTrigger final : Trigger {
    explicit CountedTrigger(int* deaths)
        : deaths(deaths)
    {
    }
    ~CountedTrigger() override { ++*deaths; }
    void onTrigger(Character*) override { }
    int* deaths;
};

class MapTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // No time passes: characters stay where the test puts them.
        currentTime = previousTime = 0.0;
        keysNow.clear();
        keysBefore.clear();
    }

    void TearDown() override
    {
        keysNow.clear();
        keysBefore.clear();
        renderer.spriteBatch.clear();
        renderer.camera = { 0.0f, 0.0f };
        assets.textureCache.images.clear();
        WorldFixture::TearDown();
    }

    // The player is the map's last character.
    static Character& addPlayer(Map& map, glm::vec2 at)
    {
        map.characters.emplace_back(&map, "player");
        Character& player = map.characters.back();
        player.position = player.sprite.position = at;
        return player;
    }

    static void pressX(bool down, bool before)
    {
        keysNow[GLFW_KEY_X] = down;
        keysBefore[GLFW_KEY_X] = before;
    }

    std::vector<int> fired;
};

TEST_F(MapTest, TriggerAreaHoldsTheFootPointInclusively)
{
    struct Case {
        glm::vec2 player;
        bool inside;
    };
    // A trigger at (96, 0) covers x 96..144 and y 0..144; the foot point is (x + 24, y).
    const Case cases[] = {
        { { 72, 0 }, true },
        { { 120, 0 }, true },
        { { 120.5f, 0 }, false },
        { { 71.5f, 0 }, false },
        { { 72, 144 }, true },
        { { 72, 144.5f }, false },
        { { 72, -0.5f }, false },
        { { 96, 70 }, true },
        { { NAN, 0 }, false },
        { { 72, NAN }, false },
    };
    for (const Case& c : cases) {
        Map map;
        map.triggers.push_back(new RecordingTrigger({ 96, 0 }, 1, &fired));
        addPlayer(map, c.player);
        fired.clear();
        map.update();
        EXPECT_EQ(fired.size(), c.inside ? 1u : 0u) << c.player.x << ", " << c.player.y;
    }
}

TEST_F(MapTest, TriggerWithoutAutoActivateFiresOnlyOnTheXPress)
{
    Map map;
    auto* trigger = new RecordingTrigger({ 96, 0 }, 1, &fired);
    trigger->autoActivate = false;
    map.triggers.push_back(trigger);
    addPlayer(map, { 80, 10 });

    struct Frame {
        bool down, before;
        size_t firedSoFar;
    };
    // Not pressed, pressed this frame, then held.
    const Frame frames[] = { { false, false, 0 }, { true, false, 1 }, { true, true, 1 }, { true, true, 1 } };
    for (const Frame& frame : frames) {
        pressX(frame.down, frame.before);
        map.update();
        EXPECT_EQ(fired.size(), frame.firedSoFar);
    }

    // The press does nothing when the player stands outside.
    map.characters.back().position = { 200, 10 };
    pressX(true, false);
    map.update();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MapTest, EveryTriggerHoldingThePlayerFiresInListOrder)
{
    Map map;
    map.triggers.push_back(new RecordingTrigger({ 96, 0 }, 1, &fired));
    map.triggers.push_back(new RecordingTrigger({ 500, 0 }, 2, &fired));
    map.triggers.push_back(new RecordingTrigger({ 100, 48 }, 3, &fired));
    addPlayer(map, { 80, 50 });
    map.update();
    EXPECT_EQ(fired, (std::vector<int> { 1, 3 }));
}

TEST_F(MapTest, TriggersAreTestedAgainstTheLastCharacterOnly)
{
    Map empty;
    empty.triggers.push_back(new RecordingTrigger({ 0, 0 }, 1, &fired));
    empty.update();
    EXPECT_TRUE(fired.empty());

    Map map;
    map.triggers.push_back(new RecordingTrigger({ 0, 0 }, 1, &fired));
    addPlayer(map, { 0, 0 }); // stands in the trigger but is not last
    addPlayer(map, { 400, 0 });
    map.update();
    EXPECT_TRUE(fired.empty());
}

TEST_F(MapTest, ColliderAtFindsTheFirstExactMatch)
{
    Map map;
    map.colliders.emplace_back(Solid, false, 48.0f, 0.0f);
    map.colliders.emplace_back(Ladder, false, 48.0f, 0.0f);
    map.colliders.emplace_back(Slope, false, 0.0f, 96.0f);
    EXPECT_EQ(map.colliderAt(48.0f, 0.0f), &map.colliders[0]);
    EXPECT_EQ(map.colliderAt(0.0f, 96.0f), &map.colliders[2]);
    EXPECT_EQ(map.colliderAt(48.0f, 0.5f), nullptr);
    EXPECT_EQ(map.colliderAt(NAN, 0.0f), nullptr);
    EXPECT_EQ(Map().colliderAt(0.0f, 0.0f), nullptr);
}

// The answer colliderAt must keep giving: the first collider in list order at exactly (x, y).
const Collider* scanFor(const Map& map, float x, float y)
{
    for (const Collider& collider : map.colliders) {
        if (collider.position.x == x && collider.position.y == y)
            return &collider;
    }
    return nullptr;
}

// Each position, its neighbours one float step away on either axis, the same with the signs
// flipped (the other zero among them), and points that are not numbers.
std::vector<glm::vec2> probesAround(const std::vector<glm::vec2>& positions)
{
    const float inf = INFINITY;
    std::vector<glm::vec2> probes { { NAN, 0 }, { 0, NAN }, { NAN, NAN } };
    for (glm::vec2 p : positions) {
        for (glm::vec2 q : { p, -p, glm::vec2(-p.x, p.y), glm::vec2(p.x, -p.y) }) {
            probes.push_back(q);
            probes.push_back({ std::nextafter(q.x, inf), q.y });
            probes.push_back({ std::nextafter(q.x, -inf), q.y });
            probes.push_back({ q.x, std::nextafter(q.y, inf) });
            probes.push_back({ q.x, std::nextafter(q.y, -inf) });
        }
    }
    return probes;
}

void expectSameAsScan(Map& map, const std::vector<glm::vec2>& probes, const char* when)
{
    for (glm::vec2 p : probes)
        EXPECT_EQ(map.colliderAt(p.x, p.y), scanFor(map, p.x, p.y)) << when << " at " << p.x << ", " << p.y;
    float lowest = INFINITY;
    for (const Collider& collider : map.colliders)
        if (collider.position.y < lowest)
            lowest = collider.position.y;
    EXPECT_EQ(map.colliders.lowestY(), lowest) << when;
}

TEST_F(MapTest, ColliderAtAgreesWithAPlainScan)
{
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<glm::vec2> positions = {
        { 48, 0 }, { 48, 0 }, // two at one place: the first is found
        { 0, 96 }, { -0.0f, 96 }, { -0.0f, -0.0f }, // the two zeros are one place
        { 96, 96 }, { 96, std::nextafter(96.0f, 200.0f) }, // one float step apart
        { 1e9f, 48 }, { 1e9f + 64, 48 }, // 64 is one step at 1e9
        { tiny, 0 }, { -tiny, 48 }, // the nearest to zero
        { big, -big }, { INFINITY, -INFINITY }, { -2147483648.0f, 2147483520.0f }, // far out
        { NAN, 0 }, { 0, NAN }, { NAN, NAN }, // never found
    };
    std::vector<glm::vec2> probes = probesAround(positions);

    Map map;
    expectSameAsScan(map, probes, "empty");
    for (glm::vec2 p : positions)
        map.colliders.emplace_back(Solid, false, p.x, p.y);
    expectSameAsScan(map, probes, "filled");

    // Growing moves every collider to new storage; later colliders at places already taken
    // must not take them over.
    std::vector<glm::vec2> grown = positions;
    for (int i = 0; i < 60; ++i)
        grown.push_back({ 48.0f * i, -48.0f * (i % 3) });
    for (glm::vec2 p : grown)
        map.colliders.push_back(Collider(Ladder, false, p.x, p.y));
    probes = probesAround(grown);
    expectSameAsScan(map, probes, "grown");

    Map target;
    target.colliders.emplace_back(Solid, false, 48.0f, 0.0f);
    target = std::move(map);
    expectSameAsScan(target, probes, "moved");
    EXPECT_EQ(target.colliderAt(48.0f, 0.0f), &target.colliders[0]);

    // As many colliders again, elsewhere, in the same storage.
    size_t count = target.colliders.size();
    target.colliders.clear();
    std::vector<glm::vec2> refilled;
    for (size_t i = 0; i < count; ++i)
        refilled.push_back({ 48.0f * float(i), -96 });
    for (glm::vec2 p : refilled)
        target.colliders.emplace_back(Solid, false, p.x, p.y);
    for (glm::vec2 p : probesAround(refilled))
        probes.push_back(p);
    expectSameAsScan(target, probes, "refilled");
}

TEST_F(MapTest, AssignmentHandsOverContentsAndTriggersOnce)
{
    int deaths = 0;
    Map target;
    target.triggers.push_back(new CountedTrigger(&deaths));
    {
        Map source;
        source.name = "house/main";
        source.dream = false;
        source.backColour = { 0.1f, 0.2f, 0.3f };
        source.tilesetImage = "forest.png";
        source.minX = -96;
        source.maxX = 480;
        source.colliders.emplace_back(Ladder, false, 0.0f, 0.0f);
        source.triggers.push_back(new CountedTrigger(&deaths));
        source.characters.emplace_back(&source, "a");
        source.characters.emplace_back(&source, "b");

        target = std::move(source);
        // The target's own trigger is gone; the source's has passed over.
        EXPECT_EQ(deaths, 1);
        EXPECT_TRUE(source.triggers.empty());
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(target.name, "house/main");
    EXPECT_FALSE(target.dream);
    EXPECT_EQ(target.backColour, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(target.tilesetImage, "forest.png");
    EXPECT_EQ(target.minX, -96);
    EXPECT_EQ(target.maxX, 480);
    EXPECT_EQ(target.colliders.size(), 1u);
    ASSERT_EQ(target.triggers.size(), 1u);
    ASSERT_EQ(target.characters.size(), 2u);
    for (const Character& c : target.characters)
        EXPECT_EQ(c.map, &target);

    Map& self = target;
    target = std::move(self);
    EXPECT_EQ(target.triggers.size(), 1u);
    EXPECT_EQ(deaths, 1);
}

TEST_F(MapTest, DestroyingAMapDeletesEachTriggerOnce)
{
    int deaths = 0;
    {
        Map map;
        map.triggers.push_back(new CountedTrigger(&deaths));
        map.triggers.push_back(new CountedTrigger(&deaths));
    }
    EXPECT_EQ(deaths, 2);
}

// An image of the given size in the cache, without pixels: drawing reads only the size.
void fakeImage(const std::string& key, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    assets.textureCache.images[key] = image;
}

TEST_F(MapTest, BackgroundCopiesCoverTheView)
{
    struct Case {
        const char* what;
        glm::vec2 camera;
        glm::ivec2 image;
        float parallax;
        bool noScrollX, noScrollY;
        float y;
        std::vector<float> xs;
    };
    const Case cases[] = {
        { "half parallax", { 100, 200 }, { 320, 180 }, 0.5f, false, false, -80, { -270, 50, 370 } },
        { "no horizontal scroll", { 100, 200 }, { 320, 180 }, 0.5f, true, false, -80, { -220, 100, 420 } },
        { "no vertical scroll", { 100, 200 }, { 320, 180 }, 0.5f, false, true, 20, { -270, 50, 370 } },
        { "fixed in the world", { 0, 0 }, { 640, 360 }, 1.0f, false, false, -180, { -320, 320 } },
        // A whole negative multiple of the width wraps to -w, leaving a copy off the left edge.
        { "camera a width to the right", { 640, 0 }, { 640, 360 }, 1.0f, false, false, -180, { -320, 320 } },
        { "offset to the right wraps back", { -100, 0 }, { 320, 180 }, 1.0f, false, false, -180,
            { -640, -320, 0 } },
    };
    for (const Case& c : cases) {
        renderer.spriteBatch.clear();
        renderer.camera = c.camera;
        fakeImage("backgrounds/sky.png", c.image.x, c.image.y);
        Background sky;
        sky.name = "sky";
        sky.parallax = c.parallax;
        sky.noScrollX = c.noScrollX;
        sky.noScrollY = c.noScrollY;
        Map().drawBackground(sky);

        const std::vector<Instance>& quads = renderer.spriteBatch["backgrounds/sky.png"];
        std::vector<float> xs;
        for (const Instance& quad : quads) {
            xs.push_back(quad.model[3].x);
            EXPECT_EQ(quad.model[3].y, c.y) << c.what;
            EXPECT_EQ(quad.model[3].z, c.parallax) << c.what;
            EXPECT_EQ(quad.model[0][0], float(c.image.x)) << c.what;
            EXPECT_EQ(quad.model[1][1], float(c.image.y)) << c.what;
            EXPECT_EQ(quad.srcPos, glm::vec2(0, 0)) << c.what;
            EXPECT_EQ(quad.srcSize, glm::vec2(c.image)) << c.what;
            EXPECT_EQ(quad.colour, glm::vec4(1, 1, 1, 1)) << c.what;
        }
        EXPECT_EQ(xs, c.xs) << c.what;
    }
}

TEST_F(MapTest, BackgroundWithoutAnImageDrawsNothing)
{
    Background sky;
    sky.name = "sky";
    sky.parallax = 1.0f;
    Map().drawBackground(sky); // not in the cache
    fakeImage("backgrounds/sky.png", 0, 0);
    Map().drawBackground(sky); // failed to load
    EXPECT_TRUE(renderer.spriteBatch.empty() || renderer.spriteBatch["backgrounds/sky.png"].empty());
}

TEST_F(MapTest, BackgroundFarOutStillEnds)
{
    // Adding the width no longer moves x this far out, and a camera at infinity has no offset.
    fakeImage("backgrounds/thin.png", 1, 1);
    Background thin;
    thin.name = "thin";
    thin.parallax = 1.0f;
    for (glm::vec2 camera : { glm::vec2(1e9f, 0), glm::vec2(INFINITY, 0), glm::vec2(-INFINITY, 5) }) {
        renderer.spriteBatch.clear();
        renderer.camera = camera;
        Map().drawBackground(thin);
        EXPECT_LE(renderer.spriteBatch["backgrounds/thin.png"].size(), 1u);
    }
}

} // namespace
