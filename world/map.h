#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "graphics/sprite.h"
#include "world/character.h"
#include "world/collider.h"
#include "world/collider_list.h"
#include "world/trigger.h"

// One parallax layer of a map, from a map file's background line.
struct Background {
    std::string name; // image key "backgrounds/" + name + ".png"
    float spareA = 0.0f; // kept and written back; nothing else uses it
    float spareB = 0.0f; // the same
    float parallax = 0.0f; // scroll factor against the camera, and the z of the layer's quads
    bool noScrollX = false;
    bool noScrollY = false;
};

// One room of the world in memory, filled from "data/maps/" + name + ".txt". It owns its
// triggers on the heap, so maps move (Map::operator= takes a dying map's contents) but are
// never copied.
struct Map {
    // Relative to "data/maps/", without ".txt"; may hold '/' (as in "house/main").
    std::string name;
    // False only when the map file holds a "not_dream" line.
    bool dream = true;
    std::vector<Background> backgrounds; // drawn in this order
    glm::vec3 backColour { 0.0f, 0.0f, 0.0f }; // the clear colour while the map is shown
    std::string tilesetName; // "data/defines/tilesets/" + tilesetName + ".txt"
    std::string tilesetImage; // tiles and props use the key "tilesets/" + tilesetImage
    std::vector<Sprite> tiles; // 48 by 48 each, cached
    std::vector<Sprite> props; // any size, cached
    ColliderList colliders; // indexed by position for colliderAt
    std::vector<Trigger*> triggers; // owned
    std::vector<Character> characters; // file order; in a level the player is last
    // The smaller of 0 and the smallest tile x, and the larger of 0 and the largest.
    int32_t minX = 0;
    int32_t maxX = 0;

    // An empty placeholder, as a level holds before it is entered.
    Map();
    // Loads the named map, creating its file when there is none.
    explicit Map(std::string name);
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    // Takes over the contents of a map that is destroyed right after.
    Map& operator=(Map&& source);
    ~Map();

    // Moves every character, then tests the triggers against the player (the last character),
    // unless the player's frame ran as shorter steps and had them tested after each.
    void update();
    // Fires, in list order, every trigger whose area holds the player's foot point and that
    // auto-activates or sees X pressed this frame.
    void testTriggers(Character* player);
    // Sets the clear colour and queues backgrounds, tiles, props and characters.
    void draw();
    void drawBackground(const Background& background) const;
    // The first collider at exactly (x, y), or null.
    Collider* colliderAt(float x, float y);

    // Fills the map from its file, or writes the default map when the file is missing.
    void load();
    // The lines of the map file, untrimmed; none when it cannot be read.
    std::vector<std::string> readLines() const;
    // Every texture key the map needs: the tileset image, the image lines, the backgrounds.
    std::vector<std::string> textureNames() const;
    // Writes the whole map to its file.
    void save() const;
    // The texture key of every character, in list order, duplicates kept.
    std::vector<std::string> characterImages() const;
    // Sets tilesetImage from the tileset definition named by tilesetName.
    void loadTileset();
};
