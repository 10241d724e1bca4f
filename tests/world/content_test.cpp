// The shipped world, loaded through the game's own loader from the build's data tree and
// played with the real movement: every map names only what exists, every way out has a way
// back, every spawn stands on ground, and no walk, jump or climb leaves the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/built_image.h"

#include "core/clock.h"
#include "core/text_file.h"
#include "world/character.h"
#include "world/collider.h"
#include "world/map.h"
#include "world/transition.h"

namespace
{

constexpr double frameTime = 1.0 / 60.0;

// The maps of the repository's data tree (the build copies them; tests may add their own to
// the build's tree, and those are not shipped).
std::vector<std::string> shippedMaps()
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const fs::path root = fs::path(VESKARIN_SOURCE_DATA) / "maps";
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            std::string name = fs::relative(entry.path(), root).replace_extension().generic_string();
            names.push_back(name);
        }
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string& path)
{
    return fileExists(path.c_str());
}

bool mapExists(const std::string& name)
{
    return exists("data/maps/" + name + ".txt");
}

// A map is only ever constructed for a file that exists: a missing one would be created.
std::unique_ptr<Map> load(const std::string& name)
{
    if (!mapExists(name))
        return nullptr;
    return std::make_unique<Map>(name);
}

std::vector<const Transition*> transitionsOf(const Map& map)
{
    std::vector<const Transition*> out;
    for (const Trigger* t : map.triggers)
        if (auto tr = dynamic_cast<const Transition*>(t))
            out.push_back(tr);
    return out;
}


// Where a player can come into a map: the new game's start, waking up, and every transition.
struct Arrival {
    std::string map;
    glm::vec2 spawn;
    std::string from;
};

std::vector<Arrival> arrivals()
{
    std::vector<Arrival> out
        = { { "house/main", { -48, 0 }, "the menu's New" }, { "house/bedroom", { 5, 0 }, "waking up" } };
    for (const std::string& name : shippedMaps()) {
        auto map = load(name);
        for (const Transition* t : transitionsOf(*map))
            out.push_back({ t->getTarget(), t->getSpawnTile() * 48.0f, name });
    }
    return out;
}

void tick()
{
    previousTime = currentTime;
    currentTime += frameTime;
}

// The player as a level adds it: the last character of the map.
Character& addPlayer(Map& map, glm::vec2 spawn)
{
    Character player(&map, "player");
    player.position = spawn;
    player.sprite.position = spawn;
    player.isPlayer = true;
    player.sprite.depth = 2.75f;
    map.characters.push_back(player);
    return map.characters.back();
}

void step(Map& map)
{
    tick();
    for (Character& c : map.characters)
        c.update();
}

// The lowest surface of a map: nothing that plays fair ends below it.
float floorOf(const Map& map)
{
    float lowest = 1e9f;
    for (const Collider& c : map.colliders)
        lowest = std::min(lowest, c.position.y);
    return lowest;
}

std::string describe(const Arrival& a)
{
    return a.map + " at (" + std::to_string(int(a.spawn.x)) + ", " + std::to_string(int(a.spawn.y))
        + ") from " + a.from;
}

} // namespace

TEST(Content, EveryMapLoadsWithWhatItNames)
{
    std::vector<std::string> names = shippedMaps();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto map = load(name);
        ASSERT_TRUE(map);
        EXPECT_FALSE(map->tiles.empty());
        EXPECT_FALSE(map->colliders.empty());
        for (const std::string& key : map->textureNames())
            EXPECT_TRUE(exists("data/images/" + key)) << key;

        // A tile shows one 48-pixel cell of the tileset, a prop any rectangle of it: both must lie
        // inside the image and show something.
        BuiltImage tileset("tilesets/" + map->tilesetImage);
        ASSERT_NE(tileset.pixels, nullptr) << map->tilesetImage;
        for (const Sprite& s : map->tiles) {
            EXPECT_EQ(int(s.src.x) % 48, 0) << "tile at " << s.position.x << "," << s.position.y;
            EXPECT_EQ(int(s.src.y) % 48, 0) << "tile at " << s.position.x << "," << s.position.y;
        }
        for (const std::vector<Sprite>* list : { &map->tiles, &map->props })
            for (const Sprite& s : *list) {
                bool inside = s.src.x >= 0 && s.src.y >= 0 && s.src.x + s.src.z <= tileset.width
                    && s.src.y + s.src.w <= tileset.height;
                ASSERT_TRUE(inside) << "sprite at " << s.position.x << "," << s.position.y;
                EXPECT_TRUE(tileset.opaqueIn(int(s.src.x), int(s.src.y), int(s.src.z), int(s.src.w)) > 0)
                    << "empty cell drawn at " << s.position.x << "," << s.position.y;
            }

        // A character's picture is loaded only through the map's image lines.
        std::vector<std::string> keys = map->textureNames();
        for (const Character& c : map->characters) {
            EXPECT_TRUE(exists("data/defines/characters/" + c.getName() + ".txt")) << c.getName();
            EXPECT_NE(std::find(keys.begin(), keys.end(), c.getTextureName()), keys.end()) << c.getName();
        }
    }
    EXPECT_TRUE(exists("data/defines/characters/player.txt"));
    Map bedroom("house/bedroom");
    EXPECT_FALSE(bedroom.dream);
}

TEST(Content, TransitionsLeadToMapsThatLeadBack)
{
    for (const std::string& name : shippedMaps()) {
        auto map = load(name);
        for (const Transition* t : transitionsOf(*map)) {
            SCOPED_TRACE(name + " -> " + t->getTarget());
            auto target = load(t->getTarget());
            ASSERT_TRUE(target) << "no such map";
            std::vector<const Transition*> back = transitionsOf(*target);
            EXPECT_TRUE(std::any_of(
                back.begin(), back.end(), [&](const Transition* b) { return b->getTarget() == name; }));
        }
    }
}

// Every mechanic of the world is somewhere in it: each kind of collision cell, slopes both
// ways, both kinds of transition, a dream to wake up from.
TEST(Content, TheWorldUsesEveryMechanic)
{
    std::set<std::pair<int, bool>> cells;
    std::set<bool> activations;
    bool dream = false;
    for (const std::string& name : shippedMaps()) {
        auto map = load(name);
        dream = dream || map->dream;
        for (const Collider& c : map->colliders)
            cells.insert({ c.getType(), c.isMirrored() });
        for (const Transition* t : transitionsOf(*map))
            activations.insert(t->isAutoActivate());
    }
    for (int type : { Slope, HalfSlopeHigh, HalfSlopeLow })
        for (bool mirrored : { false, true })
            EXPECT_TRUE(cells.count({ type, mirrored })) << type << mirrored;
    for (int type : { Solid, Ladder, Bobbing })
        EXPECT_TRUE(cells.count({ type, false })) << type;
    EXPECT_EQ(activations.size(), 2u);
    EXPECT_TRUE(dream);
}

// Arriving anywhere, the player settles on the ground near where it came in, and not inside
// a transition that fires on contact (which would throw it straight out again).
TEST(Content, EveryArrivalStandsOnGround)
{
    for (const Arrival& a : arrivals()) {
        SCOPED_TRACE(describe(a));
        auto map = load(a.map);
        ASSERT_TRUE(map);
        for (const Transition* t : transitionsOf(*map)) {
            glm::vec2 p = t->getPosition();
            bool inside = p.x <= a.spawn.x + 24 && a.spawn.x + 24 <= p.x + 48 && p.y <= a.spawn.y
                && a.spawn.y <= p.y + 144;
            EXPECT_FALSE(inside && t->isAutoActivate()) << "spawns inside the way to " << t->getTarget();
        }
        Character& player = addPlayer(*map, a.spawn);
        for (int i = 0; i < 60; ++i)
            step(*map);
        EXPECT_TRUE(player.onGround);
        EXPECT_FALSE(player.climbing);
        EXPECT_NEAR(player.position.y, a.spawn.y, 12.0f);
        for (const Character& c : map->characters)
            EXPECT_TRUE(c.onGround) << c.getName();
    }
}

// From every arrival, the player walks and jumps all the way left, then right while holding
// Up (taking every ladder on the way), then left again holding Down: it never drops below the
// map's lowest cell nor leaves its tiles, and it ends standing.
TEST(Content, NoWalkJumpOrClimbLeavesTheWorld)
{
    std::set<std::string> seen;
    for (const Arrival& a : arrivals()) {
        if (!seen.insert(a.map + std::to_string(a.spawn.x) + "," + std::to_string(a.spawn.y)).second)
            continue;
        SCOPED_TRACE(describe(a));
        auto map = load(a.map);
        ASSERT_TRUE(map);
        Character& player = addPlayer(*map, a.spawn);
        const float floor = floorOf(*map);
        const float left = float(map->minX), right = float(map->maxX) + 48;
        int frame = 0;
        auto run = [&](double seconds, bool toRight, bool up, bool down) {
            for (int i = 0; i < int(seconds * 60); ++i, ++frame) {
                if (toRight)
                    player.moveRight();
                else
                    player.moveLeft();
                if (frame % 40 == 0)
                    player.jump();
                if (up)
                    player.climbUp();
                if (down)
                    player.climbDown();
                step(*map);
                ASSERT_GE(player.position.y, floor) << "fell out at x " << player.position.x;
                ASSERT_GE(player.position.x + 24, left) << "left the tiles";
                ASSERT_LE(player.position.x + 24, right) << "left the tiles";
            }
        };
        run(40, false, false, false);
        run(40, true, true, false);
        run(40, false, false, true);
        for (int i = 0; i < 120; ++i)
            step(*map);
        EXPECT_TRUE(player.onGround);
        EXPECT_FALSE(player.climbing);
    }
}
