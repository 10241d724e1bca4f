/*
 * Loads Map objects from text files under data/maps in the WorldFixture's temporary tree, and
 * saves them back, comparing bytes exactly. loadText writes a file and constructs the map by name,
 * and savedText saves the map and reads the file back, so most tests go from text to map to text.
 * The tests that need another user, a time limit, a file-size limit or no /proc run the load in a
 * child process. The child returns summary(), a one-line description compared against
 * defaultSummary. treeListing takes a snapshot of every entry under the root before and after a
 * load. Equal snapshots are how the tests show that a failed or refused load wrote nothing.
 */
#include "world/map.h"

#include <filesystem>
#include <functional>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/child_process.h"
#include "world/transition.h"
#include "world_fixture.h"

namespace
{

using Lines = std::vector<std::string>;

// Adds to WorldFixture a forest tileset definition that every default map reads, plus helpers to
// load, save and snapshot.
class MapFileTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The prop line sits beside the image line, so reading this definition has to pick out the
        // image line.
        put("data/defines/tilesets/forest.txt", "image:forest.png\nprop:0:0:1:1\n");
    }

    // Writes the map file and loads it.
    static void loadText(Map& map, const std::string& name, const std::string& text)
    {
        put("data/maps/" + name + ".txt", text);
        // Constructing the map by name is what reads the file. The assignment then replaces
        // everything the caller's map held before.
        map = Map(name);
    }

    static std::string savedText(const Map& map)
    {
        // save writes data/maps/<name>.txt, and this helper returns the exact bytes written there.
        map.save();
        return bytesOf("data/maps/" + map.name + ".txt");
    }

    static const Transition& transition(const Map& map, size_t index)
    {
        // at throws for an index out of range, and the cast to a reference throws std::bad_cast if
        // that trigger is not a Transition.
        return dynamic_cast<const Transition&>(*map.triggers.at(index));
    }

    // What a loaded map holds, in one line a child process can report.
    static std::string summary(const Map& map)
    {
        // This helper builds the string, for example "forest forest.png dream 0 0 0 0 0 0
        // tilesets/forest.png" for the default map. It covers the counts of backgrounds, tiles,
        // props, colliders, triggers and characters, followed by each texture name.
        std::string text = map.tilesetName + " " + map.tilesetImage + (map.dream ? " dream" : " not_dream");
        for (size_t count : { map.backgrounds.size(), map.tiles.size(), map.props.size(),
                 map.colliders.size(), map.triggers.size(), map.characters.size() })
            text += " " + std::to_string(count);
        for (const std::string& key : map.textureNames())
            text += " " + key;
        return text;
    }

    // Every entry of the test's folder, links and special files included, with its mode, owner
    // and bytes or link target: equal listings mean nothing was created, changed or written.
    std::string treeListing() const
    {
        // A sorted set makes the listing independent of the order the directory walk happens to
        // return.
        std::set<std::string> entries;
        listFolder(root, entries);
        std::string listing;
        for (const std::string& line : entries)
            listing += line + "\n";
        return listing;
    }

    // Walks by lstat, so that no link is followed (a link loop would stop the standard walk).
    void listFolder(const std::filesystem::path& folder, std::set<std::string>& entries) const
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            struct stat info;
            // An entry that disappears between the walk and lstat is left out, not treated as an
            // error.
            if (lstat(entry.path().c_str(), &info) != 0)
                continue;
            char mode[16];
            // st_mode includes the file-type bits, so a file replaced by a link or a FIFO changes
            // the listing even when its bytes match.
            std::snprintf(mode, sizeof mode, " %o ", unsigned(info.st_mode));
            std::string line
                = entry.path().lexically_relative(root).string() + mode + std::to_string(info.st_uid);
            if (S_ISREG(info.st_mode))
                line += " " + bytesOf(entry.path().string());
            else if (S_ISLNK(info.st_mode))
                line += " -> " + fs::read_symlink(entry.path()).string();
            entries.insert(line);
            // lstat reports a link to a folder as a link, not a folder, so the recursion only
            // enters real folders.
            if (S_ISDIR(info.st_mode))
                listFolder(entry.path(), entries);
        }
    }
};

// The default map as it stands in memory, with the texture list it gives.
const char* const defaultSummary = "forest forest.png dream 0 0 0 0 0 0 tilesets/forest.png";

TEST_F(MapFileTest, WriterProducesTheExactText)
{
    struct Case {
        const char* what;
        std::function<void(Map&)> fill;
        std::string text;
    };
    // The back colour line is always written, six decimals per channel, even when the colour is
    // black.
    const std::string colour = "backcolour:0.000000:0.000000:0.000000\n";
    const Case cases[] = {
        { "default map", [](Map&) {}, "tileset:forest\n" + colour },
        { "not a dream", [](Map& m) { m.dream = false; }, "tileset:forest\nnot_dream\n" + colour },
        { "colour",
            [](Map& m) {
                m.backColour = { 0.5f, 0.25f, 1.0f };
            },
            "tileset:forest\nbackcolour:0.500000:0.250000:1.000000\n" },
        { "background",
            [](Map& m) {
                // The fourth value, 0.5, is the parallax, and the file writes it right after the
                // name. The last two values are the noScrollX and noScrollY flags, written as 0
                // and 1.
                m.backgrounds.push_back({ "sky", 0.0f, 0.0f, 0.5f, false, true });
            },
            "tileset:forest\n" + colour + "background:sky:0.500000:0.000000:0.000000:0:1\n" },
        { "tile",
            [](Map& m) {
                // The arguments are the source rectangle, position, depth and texture. The line
                // writes x:y:srcX:srcY:depth, so 144:0 is the source corner and the 48 by 48 size
                // is not written.
                m.tiles.emplace_back(
                    glm::vec4(144, 0, 48, 48), glm::vec2(-96, 48), 1u, "tilesets/forest.png");
            },
            "tileset:forest\n" + colour + "tile:-96:48:144:0:1.000000\n" },
        { "prop, truncated toward zero",
            [](Map& m) {
                // A prop writes its position, then all four source values, each cut toward zero:
                // -47.9 becomes -47 and 30.9 becomes 30. Its depth and texture are not written.
                m.props.emplace_back(glm::vec4(10, 20, 30.9f, 40), glm::vec2(-47.9f, 47.9f), 2u, "k");
            },
            "tileset:forest\n" + colour + "prop:-47:47:10:20:30:40\n" },
        { "collider of an unknown type", [](Map& m) { m.colliders.emplace_back(7, true, 96.0f, -48.0f); },
            "tileset:forest\n" + colour + "collider:7:96:-48:1\n" },
        { "transition",
            [](Map& m) {
                // The constructor takes the position, the spawn tile and the target. The seventh
                // piece is the autoActivate flag.
                auto* t = new Transition({ 96, 0 }, { 5, -1 }, "house/bedroom");
                t->autoActivate = false;
                m.triggers.push_back(t);
            },
            "tileset:forest\n" + colour + "transition:96:0:house/bedroom:5:-1:0\n" },
        { "character with duplicate images",
            [](Map& m) {
                // Positions are cut toward zero, so 100.7 becomes 100 and -0.5 becomes 0. The
                // facing flag is 1 only for the guard at x 100. Each character also adds an image
                // line before the tileset line, and duplicates are kept.
                for (float x : { 100.7f, 0.0f }) {
                    Character c(&m, "guard");
                    c.position = { x, -0.5f };
                    c.facingLeft = x > 0;
                    m.characters.push_back(c);
                }
            },
            "image:characters/base.png\nimage:characters/base.png\ntileset:forest\n" + colour
                + "character:guard:100:0:1:\ncharacter:guard:0:0:0:\n" },
        { "far out positions stay in int range",
            [](Map& m) { m.colliders.emplace_back(0, false, 1e20f, -1e20f); },
            "tileset:forest\n" + colour + "collider:0:2147483647:-2147483648:0\n" },
    };
    for (const Case& c : cases) {
        Map map;
        map.name = "written";
        map.tilesetName = "forest";
        c.fill(map);
        EXPECT_EQ(savedText(map), c.text) << c.what;
    }
    // 53 bytes: 15 for "tileset:forest\n" and 38 for the colour line, which is 11 for the key, 24
    // for the three numbers, 2 colons and the newline.
    EXPECT_EQ(cases[0].text.size(), 53u);
}

TEST_F(MapFileTest, MissingFileBecomesTheDefaultMapOnDisk)
{
    // Only the folder is made. The map's file is missing, so its default is written there.
    std::filesystem::create_directories("data/maps/new");
    Map map("new/room");
    EXPECT_EQ(map.name, "new/room");
    EXPECT_TRUE(map.dream);
    EXPECT_EQ(map.tilesetName, "forest");
    EXPECT_EQ(map.tilesetImage, "forest.png");
    EXPECT_EQ(map.backColour, glm::vec3(0, 0, 0));
    EXPECT_TRUE(map.tiles.empty() && map.props.empty() && map.colliders.empty() && map.triggers.empty()
        && map.characters.empty() && map.backgrounds.empty());
    EXPECT_EQ(map.minX, 0);
    EXPECT_EQ(map.maxX, 0);
    EXPECT_EQ(bytesOf("data/maps/new/room.txt"), "tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n");
    EXPECT_EQ(map.textureNames(), Lines { "tilesets/forest.png" });
}

TEST_F(MapFileTest, MissingFolderWritesNothingAndLoadsTheDefault)
{
    // With no folder to write into, the default exists only in memory and no folder is created, so
    // readLines finds nothing.
    Map map("nowhere/room");
    EXPECT_EQ(map.tilesetImage, "forest.png");
    EXPECT_FALSE(std::filesystem::exists("data/maps/nowhere"));
    EXPECT_TRUE(map.readLines().empty());
    EXPECT_EQ(map.textureNames(), Lines { "tilesets/forest.png" });
}

TEST_F(MapFileTest, NamesLeavingTheMapFolderAreNeitherReadNorWritten)
{
    // A file such a name would reach, which must not be read either.
    put("data/secret.txt", "not_dream\ntile:480:0:0:0:0\n");
    // An absolute name, which would take the joined path out of data/maps just as ".." does.
    const std::string absolute = (root / "abs").string();
    for (const std::string& name : { std::string("../secret"), std::string("../escape"),
             std::string("house/../../escape"), std::string(".."), absolute }) {
        Map map(name);
        EXPECT_TRUE(map.dream) << name;
        EXPECT_EQ(map.tilesetName, "forest") << name;
        EXPECT_EQ(map.tilesetImage, "forest.png") << name;
        EXPECT_TRUE(map.tiles.empty()) << name;
        EXPECT_TRUE(map.readLines().empty()) << name;
        EXPECT_EQ(map.textureNames(), Lines { "tilesets/forest.png" }) << name;
        // Saving such a map directly writes nothing either.
        map.save();
    }
    // The secret file was neither loaded (each map above stayed the default) nor overwritten by
    // the saves.
    EXPECT_EQ(bytesOf("data/secret.txt"), "not_dream\ntile:480:0:0:0:0\n");
    EXPECT_FALSE(std::filesystem::exists("data/escape.txt"));
    EXPECT_FALSE(std::filesystem::exists("escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(absolute + ".txt"));
}

// The game's user may own a map it cannot read; root reads every file, so the load runs as
// nobody. Writing the default there would truncate the room.
TEST_F(MapFileTest, UnreadableMapLoadsTheDefaultAndKeepsItsBytes)
{
    const std::string path = "data/maps/locked.txt";
    put(path, "tileset:forest\nnot_dream\ntile:480:0:0:0:0\n");
    ASSERT_EQ(chown(path.c_str(), nobodyId, nobodyId), 0);
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    // Both folders are opened to everyone, so the nobody child could create or replace files
    // there. An unchanged listing therefore shows the load chose not to write, not that it was
    // unable to.
    for (const std::filesystem::path& folder : { root, root / "data" / "maps" })
        std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string before = treeListing();

    // The child runs as nobody, which can write the file but not read it. Its summary must be the
    // in-memory default.
    EXPECT_EQ(reportFromChild([] { return summary(Map("locked")); }, ChildUser::nobody), defaultSummary);
    EXPECT_EQ(treeListing(), before);
    EXPECT_EQ(bytesOf(path), "tileset:forest\nnot_dream\ntile:480:0:0:0:0\n");
}

// Each load runs in a child with a time limit: opening a FIFO or reading a device could block.
TEST_F(MapFileTest, SpecialFilesLoadTheDefaultWithoutBlockingOrWriting)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    // The target of the dangling link. If a load wrote the default through that link, this file
    // would appear.
    const std::string outside = (root / "outside.txt").string();
    const Case cases[] = {
        { "fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); } },
        { "folder", [](const std::string& path) { fs::create_directory(path); } },
        { "dangling", [&](const std::string& path) { fs::create_symlink(outside, path); } },
        { "loop", [](const std::string& path) { fs::create_symlink("loop.txt", path); } },
        { "device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); } },
    };
    for (const Case& c : cases) {
        // Each special entry is placed where the map's file would be, and the listing is taken
        // after it is made, so only changes caused by the load show.
        c.make("data/maps/" + std::string(c.name) + ".txt");
        const std::string before = treeListing();
        EXPECT_EQ(reportFromChild([&] { return summary(Map(c.name)); }), defaultSummary) << c.name;
        EXPECT_EQ(treeListing(), before) << c.name;
    }
    // No load wrote through the dangling link.
    EXPECT_FALSE(fs::exists(outside));

    // Reading follows links: a link to a map in the tree loads that map, and leaves it be.
    put("data/maps/real.txt", "tileset:forest\nnot_dream\n");
    // A relative link, resolved inside data/maps, so the alias loads real.txt's not_dream line.
    fs::create_symlink("real.txt", "data/maps/alias.txt");
    EXPECT_FALSE(Map("alias").dream);
    EXPECT_EQ(bytesOf("data/maps/real.txt"), "tileset:forest\nnot_dream\n");
}

// A map that is a FIFO a writer waits on: the load must not open it, even to look, or the
// writer goes on; the map loads as the default in memory and nothing is written.
TEST_F(MapFileTest, AFifoMapIsNeverOpened)
{
    ASSERT_EQ(mkfifo("data/maps/waited.txt", 0666), 0);
    const std::string before = treeListing();
    // The writer opens the FIFO for writing, which blocks until some reader opens it. waitsInOpen
    // checks it is still blocked before the load starts.
    BlockedWriter writer("data/maps/waited.txt");
    ASSERT_TRUE(writer.waitsInOpen());
    EXPECT_EQ(summary(Map("waited")), defaultSummary);
    // A wake-up could only come from the load opening the FIFO for reading.
    EXPECT_FALSE(writer.wasWoken()) << "the load opened the FIFO";
    EXPECT_EQ(treeListing(), before);
}

// A game whose /proc is not mounted loads its rooms, and their tilesets, as with it.
TEST_F(MapFileTest, MapsLoadWithoutProc)
{
    put("data/defines/tilesets/caves.txt", "image:deep.png\n");
    put("data/maps/room.txt", "tileset:caves\nnot_dream\ntile:480:0:0:0:0\ncollider:0:0:0:0\n");
    const std::string loaded = summary(Map("room"));
    ASSERT_NE(loaded, defaultSummary);
    const std::string before = treeListing();
    // The same load runs in a child with no /proc mounted. When the machine cannot give the child
    // private mounts, the child returns the noPrivateMounts marker instead, and the test skips.
    const std::string report = reportWithoutProc([] { return summary(Map("room")); });
    if (report == noPrivateMounts)
        GTEST_SKIP() << "no mount namespace of the test's own on this machine";
    EXPECT_EQ(report, loaded);
    EXPECT_EQ(treeListing(), before);
}

// A full disk, for one process: a file-size limit cuts the default map's write short. What was
// written must not stay as the map, or every later entry would load the fragment. The limit's
// signal keeps its default action, which ends the process: the write is not retried past it.
TEST_F(MapFileTest, ADefaultMapCutShortLeavesNoFile)
{
    const std::string path = "data/maps/cut.txt";
    const std::string report = reportFromChild([] {
        // A 20-byte limit is below the 53 bytes of the default map, so the default's write cannot
        // finish.
        const rlimit limit { 20, 20 };
        // If the limit cannot be set, this marker makes the comparison below fail rather than pass
        // untested.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("<no limit>");
        return summary(Map("cut"));
    });
    EXPECT_EQ(report, defaultSummary);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Without a limit, the same load in this process writes the full default.
    EXPECT_EQ(summary(Map("cut")), defaultSummary);
    EXPECT_EQ(bytesOf(path), "tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n");
}

TEST_F(MapFileTest, TilesetAndCharacterNamesLeavingTheirFoldersReadNothing)
{
    const std::string absolute = (root / "abs").string();
    for (const std::string& name :
        { std::string("../../secret"), std::string("a/../../x"), std::string(".."), absolute }) {
        // A definition where the joined path leads, so that reading it would show.
        for (const char* folder : { "data/defines/tilesets/", "data/defines/characters/" }) {
            // Decoys are placed where each escaping name would lead once it is joined to the
            // definitions folder. Reading a decoy would show up as wrong.png.
            put(folder + name + ".txt", "image:wrong.png\n");
            ASSERT_EQ(bytesOf(folder + name + ".txt"), "image:wrong.png\n") << name;
        }
        Map map;
        loadText(map, "names", "tileset:forest\ntileset:" + name + "\ncharacter:" + name + ":0:0:0:\n");
        // The tileset name is kept as written, but the image stays forest.png from the line
        // before. The character falls back to characters/base.png.
        EXPECT_EQ(map.tilesetName, name);
        EXPECT_EQ(map.tilesetImage, "forest.png") << name;
        ASSERT_EQ(map.characters.size(), 1u) << name;
        EXPECT_EQ(map.characters[0].getTextureName(), "characters/base.png") << name;
    }

    // A name with folders of its own still reads.
    put("data/defines/tilesets/caves/deep.txt", "image:deep.png\n");
    put("data/defines/characters/folk/miner.txt", "image:miner.png\n");
    Map map;
    // Names that go down into subfolders stay inside the definitions folder and still read.
    loadText(map, "names", "tileset:caves/deep\ncharacter:folk/miner:0:0:0:\n");
    EXPECT_EQ(map.tilesetImage, "deep.png");
    EXPECT_EQ(map.characters.at(0).getTextureName(), "characters/miner.png");
}

TEST_F(MapFileTest, LinesApplyTheirRecords)
{
    Map map;
    // An image line only adds a texture name. The one character comes from the character line
    // alone.
    loadText(map, "room",
        "image:characters/ignored.png\n"
        "tileset:forest\n"
        "backcolour:0.25:0.5:1\n"
        "background:sky:0.5:1.5:2.5:1:0\n"
        "tile:-96:48:144:0:3\n"
        "prop:10:20:30:40:50:60\n"
        "collider:4:96:48:1\n"
        "character:guard:96:0:1:\n");
    EXPECT_TRUE(map.dream);
    EXPECT_EQ(map.backColour, glm::vec3(0.25f, 0.5f, 1.0f));
    ASSERT_EQ(map.backgrounds.size(), 1u);
    const Background& sky = map.backgrounds[0];
    EXPECT_EQ(sky.name, "sky");
    // The background pieces, in order: parallax 0.5, spareA 1.5, spareB 2.5, then the two scroll
    // flags, 1 and 0.
    EXPECT_EQ(sky.parallax, 0.5f);
    EXPECT_EQ(sky.spareA, 1.5f);
    EXPECT_EQ(sky.spareB, 2.5f);
    EXPECT_TRUE(sky.noScrollX);
    EXPECT_FALSE(sky.noScrollY);

    ASSERT_EQ(map.tiles.size(), 1u);
    const Sprite& tile = map.tiles[0];
    EXPECT_TRUE(tile.cached);
    EXPECT_EQ(tile.textureName, "tilesets/forest.png");
    // A tile's source rectangle is its two source numbers plus a fixed 48 by 48 size. Its texture
    // is the tileset image in force at its line.
    EXPECT_EQ(tile.src, glm::vec4(144, 0, 48, 48));
    EXPECT_EQ(tile.position, glm::vec2(-96, 48));
    EXPECT_EQ(tile.depth, 3.0f);

    ASSERT_EQ(map.props.size(), 1u);
    // A prop takes all four source values from its line, and its depth is always 2.
    EXPECT_EQ(map.props[0].src, glm::vec4(30, 40, 50, 60));
    EXPECT_EQ(map.props[0].position, glm::vec2(10, 20));
    EXPECT_EQ(map.props[0].depth, 2.0f);
    EXPECT_TRUE(map.props[0].cached);

    ASSERT_EQ(map.colliders.size(), 1u);
    // Type 4 is Ladder. The last piece, 1, sets the mirrored flag.
    EXPECT_EQ(map.colliders[0].getType(), Ladder);
    EXPECT_TRUE(map.colliders[0].isMirrored());
    EXPECT_EQ(map.colliders[0].getPosition(), glm::vec2(96, 48));

    ASSERT_EQ(map.characters.size(), 1u);
    const Character& guard = map.characters[0];
    EXPECT_EQ(guard.getName(), "guard");
    EXPECT_EQ(guard.getPosition(), glm::vec2(96, 0));
    EXPECT_EQ(guard.sprite.position, glm::vec2(96, 0));
    EXPECT_TRUE(guard.isFacingLeft());
    EXPECT_EQ(guard.map, &map);
}

TEST_F(MapFileTest, TransitionFlagIsReadOnlyWithExactlySevenPieces)
{
    struct Case {
        const char* line;
        bool autoActivate;
    };
    // The flag is true unless the line has exactly seven pieces, and a seventh piece is true only
    // when it reads "1". "01" is false, and "0:" makes eight pieces, which leaves the flag at its
    // default true.
    const Case cases[] = {
        { "transition:0:0:house/main:3:0", true },
        { "transition:96:0:house/bedroom:5:0:0", false },
        { "transition:96:0:house/bedroom:5:0:1", true },
        { "transition:96:0:house/bedroom:5:0:0:", true },
        { "transition:96:0:house/bedroom:5:0:01", false },
    };
    for (const Case& c : cases) {
        Map map;
        loadText(map, "t", std::string(c.line) + "\n");
        ASSERT_EQ(map.triggers.size(), 1u) << c.line;
        EXPECT_EQ(map.triggers[0]->isAutoActivate(), c.autoActivate) << c.line;
    }
    Map map;
    loadText(map, "t", "transition:96:-48:house/bedroom:5:-1\n");
    EXPECT_EQ(transition(map, 0).getPosition(), glm::vec2(96, -48));
    EXPECT_EQ(transition(map, 0).getTarget(), "house/bedroom");
    EXPECT_EQ(transition(map, 0).getSpawnTile(), glm::vec2(5, -1));
}

TEST_F(MapFileTest, BadLinesAreSkippedAndTheRestLoads)
{
    struct Case {
        const char* line;
        size_t tiles; // tiles the line gives, beside the good one that follows it
        float firstX; // x of the first tile
    };
    // Numbers read as whole 32-bit integers. Leading space and trailing characters are allowed, so
    // "2.000000" gives 2. Empty text, a bare sign, or a value past the int range rejects the whole
    // line. The key before the first colon must match exactly, including case.
    const Case cases[] = {
        { "tile :5:0:0:0:0", 0, 480 }, // the key is "tile "
        { "Tile:5:0:0:0:0", 0, 480 },
        { "tile: 5:0:0:0:0", 1, 5 }, // leading white space of a number is fine
        { "tile:5abc:0:0:0:0", 1, 5 }, // and so are trailing characters
        { "tile:2.000000:0:0:0:0", 1, 2 },
        { "tile:-0:0:0:0:0", 1, 0 },
        { "tile:abc:0:0:0:0", 0, 480 },
        { "tile::0:0:0:0", 0, 480 },
        { "tile:+:0:0:0:0", 0, 480 },
        { "tile:2147483648:0:0:0:0", 0, 480 }, // past 32 bits
        { "tile:-2147483649:0:0:0:0", 0, 480 },
        { "tile:99999999999999999999:0:0:0:0", 0, 480 },
        { "tile:0:0:0:0:x", 0, 480 }, // the depth too
        { "tile:1:2:3:4", 0, 480 }, // short
        { "tile", 0, 480 },
    };
    for (const Case& c : cases) {
        Map map;
        loadText(map, "bad", std::string("tileset:forest\n") + c.line + "\ntile:480:0:0:0:0\n");
        ASSERT_EQ(map.tiles.size(), c.tiles + 1) << c.line;
        EXPECT_EQ(map.tiles[0].position.x, c.firstX) << c.line;
    }

    // Every other key, short or with a bad number, and the good lines around them.
    Map map;
    // Each bad line is skipped whole, and none of them stops the reading, so the last collider
    // still loads. 1e39 overflows a float, and 9999999999 overflows an int.
    loadText(map, "bad",
        "tileset\n"
        "backcolour:1:x:0\n"
        "backcolour:1e39:0:0\n"
        "backcolour:0.5:0.5\n"
        "background:sky:fast:0:0:0:0\n"
        "background:sky:1:0:0:0\n"
        "prop:1:2:3:4:5\n"
        "prop:1:2:3:4:5:wide\n"
        "collider:4:0:0\n"
        "collider:4:0:y:1\n"
        "collider:9999999999:0:0:0\n"
        "transition:0:0:house/main:3\n"
        "transition:0:0:house/main:x:0\n"
        "character:guard:1:2\n"
        "character:guard:x:2:0:\n"
        "image\n"
        "collider:0:48:0:0\n");
    // The bare "tileset" line is skipped, and nothing else sets the name.
    EXPECT_EQ(map.tilesetName, "");
    EXPECT_EQ(map.backColour, glm::vec3(0, 0, 0));
    EXPECT_TRUE(map.backgrounds.empty());
    EXPECT_TRUE(map.props.empty());
    EXPECT_TRUE(map.triggers.empty());
    EXPECT_TRUE(map.characters.empty());
    ASSERT_EQ(map.colliders.size(), 1u);
    EXPECT_EQ(map.colliders[0].getPosition(), glm::vec2(48, 0));
}

TEST_F(MapFileTest, DreamFlagAndTilesetKeys)
{
    struct Case {
        const char* text;
        bool dream;
    };
    // The flag line is matched after trimming whitespace, and anything after a colon is ignored.
    // The match is case-sensitive, and a map with no such line is a dream.
    const Case cases[] = {
        { "not_dream\n", false },
        { "not_dream:\n", false },
        { "  not_dream \r\n", false },
        { "Not_dream\n", true },
        { "not_dreams\n", true },
        { "", true },
    };
    for (const Case& c : cases) {
        Map map;
        loadText(map, "d", c.text);
        EXPECT_EQ(map.dream, c.dream) << c.text;
    }

    // Tiles and props take the tileset image in force at their line.
    put("data/defines/tilesets/cave.txt", "image:cave.png\n");
    put("data/defines/tilesets/bare.txt", "prop:0:0:2:2\n");
    Map map;
    loadText(map, "k",
        "tile:0:0:0:0:0\n"
        "tileset:forest\n"
        "prop:0:0:0:0:48:48\n"
        "tileset:cave\n"
        "tile:48:0:0:0:0\n"
        "tileset:bare\n"
        "tile:96:0:0:0:0\n");
    // Before any tileset line, the image is empty, so the key is just the folder prefix.
    EXPECT_EQ(map.tiles[0].textureName, "tilesets/");
    EXPECT_EQ(map.props[0].textureName, "tilesets/forest.png");
    EXPECT_EQ(map.tiles[1].textureName, "tilesets/cave.png");
    // A tileset without an image line keeps the one before it.
    EXPECT_EQ(map.tilesetName, "bare");
    EXPECT_EQ(map.tiles[2].textureName, "tilesets/cave.png");
}

TEST_F(MapFileTest, EmptyFilesApplyNothing)
{
    // Were the tileset loaded for the empty name, this would show.
    put("data/defines/tilesets/.txt", "image:wrong.png\n");
    // Whitespace-only lines set nothing, and the texture list still names the empty tileset image
    // as "tilesets/".
    for (const char* text : { "", "\n\n", "  \t\r\n\r\n   \n" }) {
        Map map;
        loadText(map, "empty", text);
        EXPECT_EQ(map.tilesetName, "");
        EXPECT_EQ(map.tilesetImage, "");
        EXPECT_TRUE(map.dream);
        EXPECT_EQ(map.textureNames(), Lines { "tilesets/" });
    }
}

TEST_F(MapFileTest, TileBoundsWidenFromZero)
{
    struct Case {
        std::vector<int> xs;
        int minX, maxX;
    };
    // The bounds start at 0 and widen only over tile x positions. For example, tiles at 48 and 96
    // leave minX at 0 and set maxX to 96.
    const Case cases[] = {
        { { -96, 0, 480 }, -96, 480 },
        { { 48, 96 }, 0, 96 },
        { { 480, -96, 96, -48 }, -96, 480 },
        { { -48, -96 }, -96, 0 },
        { {}, 0, 0 },
    };
    for (const Case& c : cases) {
        std::string text = "prop:-500:0:0:0:1:1\nprop:900:0:0:0:1:1\n"; // props do not count
        for (int x : c.xs)
            text += "tile:" + std::to_string(x) + ":0:0:0:0\n";
        Map map;
        loadText(map, "bounds", text);
        EXPECT_EQ(map.minX, c.minX);
        EXPECT_EQ(map.maxX, c.maxX);
    }
}

TEST_F(MapFileTest, CoveredPassMarksCollidersWithOneDirectlyAbove)
{
    struct Case {
        const char* text;
        std::vector<bool> covered;
    };
    // A collider is marked covered when another sits at the same x exactly 48 above, whichever
    // comes first in the file. A gap of 96, or an x offset of 48, does not count.
    const Case cases[] = {
        { "collider:4:0:0:0\ncollider:4:0:48:0\n", { true, false } },
        { "collider:4:0:48:0\ncollider:4:0:0:0\n", { false, true } },
        { "collider:4:0:0:0\ncollider:0:0:96:0\n", { false, false } },
        { "collider:4:0:0:0\ncollider:0:48:48:0\n", { false, false } },
        { "collider:4:0:0:0\ncollider:4:0:48:0\ncollider:4:0:96:0\n", { true, true, false } },
    };
    for (const Case& c : cases) {
        Map map;
        loadText(map, "covered", c.text);
        std::vector<bool> covered;
        for (const Collider& collider : map.colliders)
            covered.push_back(collider.coveredAbove);
        EXPECT_EQ(covered, c.covered) << c.text;
    }
}

TEST_F(MapFileTest, CarriageReturnsReadLikeLineFeeds)
{
    const std::string lf
        = "tileset:forest\nnot_dream\nbackcolour:0.1:0.2:0.3\nbackground:sky:0.5:0:0:0:1\n"
          "tile:-96:48:144:0:1\ncollider:2:0:0:1\ntransition:0:0:house/main:3:0:0\ncharacter:guard:5:6:1:\n";
    std::string crlf;
    for (char ch : lf)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

    Map fromLf, fromCrlf;
    loadText(fromLf, "lf", lf);
    loadText(fromCrlf, "crlf", crlf);
    EXPECT_EQ(fromLf.readLines().size(), fromCrlf.readLines().size());
    EXPECT_EQ(fromCrlf.readLines()[0], "tileset:forest\r"); // readLines leaves the trimming
    EXPECT_EQ(savedText(fromLf), savedText(fromCrlf));
    // The seventh piece still reads as 0 even though it ends in "\r", so the trimming happens
    // before the flag is compared.
    EXPECT_FALSE(fromCrlf.triggers.at(0)->isAutoActivate());
}

TEST_F(MapFileTest, RoundTripKeepsTheMap)
{
    const std::string text = "image:characters/base.png\n"
                             "tileset:forest\n"
                             "not_dream\n"
                             "backcolour:0.100000:0.200000:0.300000\n"
                             "background:sky:0.500000:1.000000:2.000000:1:0\n"
                             "tile:-96:48:144:0:1.000000\n"
                             "prop:10:20:30:40:50:60\n"
                             "collider:7:0:0:1\n"
                             "transition:0:0:house/main:3:0:1\n"
                             "character:guard:5:6:1:\n";
    Map first;
    loadText(first, "first", text);
    // Every record kind comes back byte for byte, including the order of the lines.
    EXPECT_EQ(savedText(first), text);

    // A hand-written line the writer normalises: six pieces come back with the flag.
    Map loose;
    // The depth 3.75 reads as the integer 3, so it is written back as 3.000000.
    loadText(loose, "loose", "tileset:forest\ntransition:0:0:house/main:3:0\ntile:1:2:3:4:3.75\n");
    EXPECT_EQ(savedText(loose),
        "tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n"
        "tile:1:2:3:4:3.000000\ntransition:0:0:house/main:3:0:1\n");

    // A negative depth wraps to 2^32, which is written but no longer reads as an int.
    Map wrapped;
    loadText(wrapped, "wrapped", "tile:0:0:0:0:-1\n");
    ASSERT_EQ(wrapped.tiles.size(), 1u);
    EXPECT_EQ(wrapped.tiles[0].depth, 4294967296.0f);
    // The file had no tileset line, so the name is set here to make the saved text start like the
    // others.
    wrapped.tilesetName = "forest";
    EXPECT_EQ(savedText(wrapped),
        "tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n"
        "tile:0:0:0:0:4294967296.000000\n");
    // Reading 4294967296 as a 32-bit int fails, so the saved tile is skipped on the next load.
    EXPECT_TRUE(Map("wrapped").tiles.empty());
}

TEST_F(MapFileTest, TextureListNamesTilesetImagesAndBackgrounds)
{
    Map map;
    loadText(map, "textures",
        "image:characters/a.png\n"
        "background:far:0.2:0:0:0:0\n"
        "tileset:forest\n"
        "image:characters/a.png\n"
        "image\n"
        "image:\n"
        "background:near\n");
    EXPECT_TRUE(map.characters.empty());
    // The list starts with the tileset image, then gives the image and background lines in file
    // order. Duplicates are kept, "image:" adds an empty name, and "image" with no colon adds
    // nothing. The short "background:near" is named here even though no background was loaded from
    // it.
    EXPECT_EQ(map.textureNames(),
        (Lines { "tilesets/forest.png", "characters/a.png", "backgrounds/far.png", "characters/a.png", "",
            "backgrounds/near.png" }));
}

TEST_F(MapFileTest, ReadLinesStopsAtTheFirstNul)
{
    Map map;
    map.name = "nul";
    // The 40 bytes include the NUL. Lines before it keep their "\r", and everything after it is
    // ignored.
    put("data/maps/nul.txt", std::string("tileset:forest\r\nnot_dream\0tile:0:0:0:0:0\n", 40));
    EXPECT_EQ(map.readLines(), (Lines { "tileset:forest\r", "not_dream" }));
}

TEST_F(MapFileTest, TilesetDefinitionNamesTheImage)
{
    struct Case {
        const char* definition; // null: no file
        const char* image; // with "before.png" set beforehand
    };
    // Only a lowercase image key counts. Its value is trimmed and cut at the next colon, the last
    // image line wins, and with no image line the earlier value is kept.
    const Case cases[] = {
        { "image:rock.png\n", "rock.png" },
        { "image: \t rock.png \t\n", "rock.png" },
        { "image:rock.png:more\n", "rock.png" },
        { "Image:rock.png\n", "before.png" },
        { "image:first.png\nimage:second.png\n", "second.png" },
        { "prop:0:0:2:2\nprop:x\nprop\n", "before.png" },
        { "image\n", "before.png" },
        { "", "before.png" },
        { nullptr, "before.png" },
    };
    int n = 0;
    for (const Case& c : cases) {
        Map map;
        // Each case gets its own name, so a file written for one case is never read by a later
        // one.
        map.tilesetName = "set" + std::to_string(n++);
        if (c.definition)
            put("data/defines/tilesets/" + map.tilesetName + ".txt", c.definition);
        map.tilesetImage = "before.png";
        // This reads only data/defines/tilesets/<tilesetName>.txt and changes tilesetImage.
        map.loadTileset();
        EXPECT_EQ(map.tilesetImage, c.image) << (c.definition ? c.definition : "<no file>");
    }
}

} // namespace
