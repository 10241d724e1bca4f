#include "world/map.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/text_file.h"
#include "world/transition.h"

// The map file: one record per line, "key:field:field...", read with the shared line grammar.
// A line whose number fields do not read, or that has fewer pieces than its key needs, is
// skipped whole and the rest of the file still loads.

namespace
{

using Pieces = std::vector<std::string>;

std::string mapPath(const std::string& name)
{
    return "data/maps/" + name + ".txt";
}

// As strtol reads it in base 10: leading white space and a sign allowed, reading stops at the
// first non-digit. False unless a digit starts it and the value fits 32 bits.
bool readInt(const std::string& piece, int32_t& value)
{
    const char* start = piece.c_str();
    char* stop = nullptr;
    errno = 0;
    long read = std::strtol(start, &stop, 10);
    if (stop == start || errno == ERANGE || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = int32_t(read);
    return true;
}

// As strtof reads it; false when nothing converts or strtof reports the value out of range.
bool readFloat(const std::string& piece, float& value)
{
    const char* start = piece.c_str();
    char* stop = nullptr;
    errno = 0;
    float read = std::strtof(start, &stop);
    if (stop == start || errno == ERANGE)
        return false;
    value = read;
    return true;
}

bool readFlag(const std::string& piece)
{
    return piece == "1";
}

// Reads pieces[first], pieces[first + 1], ... into the given ints; false if any fails.
template <typename... Ints> bool readInts(const Pieces& pieces, size_t first, Ints&... values)
{
    size_t at = first;
    return (readInt(pieces[at++], values) && ...);
}

template <typename... Floats> bool readFloats(const Pieces& pieces, size_t first, Floats&... values)
{
    size_t at = first;
    return (readFloat(pieces[at++], values) && ...);
}

// The writer's int form of a float field: truncated toward zero, and held to the int range so
// that an object far out (or not a number) still writes a line the reader takes.
int truncated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int(value);
}

// Floats in fixed notation with six decimals, as "%f" writes a double.
std::string floatText(float value)
{
    return std::to_string(double(value));
}

std::string intText(float value)
{
    return std::to_string(truncated(value));
}

std::string flagText(bool value)
{
    return value ? "1" : "0";
}

// The whole file text of the map, as the writer lays it out.
std::string mapText(const Map& map)
{
    std::string text;
    for (const std::string& key : map.characterImages())
        text += "image:" + key + "\n";
    text += "tileset:" + map.tilesetName + "\n";
    if (!map.dream)
        text += "not_dream\n";
    text += "backcolour:" + floatText(map.backColour.r) + ":" + floatText(map.backColour.g) + ":"
        + floatText(map.backColour.b) + "\n";
    for (const Background& b : map.backgrounds) {
        text += "background:" + b.name + ":" + floatText(b.parallax) + ":" + floatText(b.spareA) + ":"
            + floatText(b.spareB) + ":" + flagText(b.noScrollX) + ":" + flagText(b.noScrollY) + "\n";
    }
    for (const Sprite& tile : map.tiles) {
        glm::vec4 src = tile.getSrc();
        text += "tile:" + intText(tile.position.x) + ":" + intText(tile.position.y) + ":" + intText(src.x)
            + ":" + intText(src.y) + ":" + floatText(tile.depth) + "\n";
    }
    for (const Sprite& prop : map.props) {
        glm::vec4 src = prop.getSrc();
        text += "prop:" + intText(prop.position.x) + ":" + intText(prop.position.y) + ":" + intText(src.x)
            + ":" + intText(src.y) + ":" + intText(src.z) + ":" + intText(src.w) + "\n";
    }
    for (const Collider& collider : map.colliders) {
        glm::vec2 at = collider.getPosition();
        text += "collider:" + std::to_string(collider.getType()) + ":" + intText(at.x) + ":" + intText(at.y)
            + ":" + flagText(collider.isMirrored()) + "\n";
    }
    for (const Trigger* trigger : map.triggers) {
        auto* transition = dynamic_cast<const Transition*>(trigger);
        if (!transition)
            continue;
        glm::vec2 at = transition->getPosition();
        glm::vec2 spawn = transition->getSpawnTile();
        text += "transition:" + intText(at.x) + ":" + intText(at.y) + ":" + transition->getTarget() + ":"
            + intText(spawn.x) + ":" + intText(spawn.y) + ":" + flagText(transition->isAutoActivate()) + "\n";
    }
    for (const Character& character : map.characters) {
        glm::vec2 at = character.getPosition();
        text += "character:" + character.getName() + ":" + intText(at.x) + ":" + intText(at.y) + ":"
            + flagText(character.isFacingLeft()) + ":" + character.getExtra() + "\n";
    }
    return text;
}

} // namespace

// A map name from a data file (a transition's target) that would lead out of data/maps/ is
// built in memory as the default map; its file is neither read nor written.
void Map::load()
{
    const std::string path = mapPath(name);
    const bool inMapFolder = staysInFolder(name);
    if (!inMapFolder || !fileExists(path.c_str())) {
        tilesetName = "forest";
        loadTileset();
        // The default file is created only where no file of any kind has the name, and never
        // through a link, so a map that is there but cannot be read (no read permission, a FIFO,
        // a folder, a dangling link) keeps every byte it has on disk.
        if (inMapFolder)
            createFile(path.c_str(), mapText(*this).c_str());
        return;
    }

    for (const std::string& line : readLines()) {
        Pieces pieces = split(trim(line), ':');
        const std::string& key = pieces[0];
        size_t count = pieces.size();

        if (key == "not_dream") {
            dream = false;
        } else if (key == "tileset" && count >= 2) {
            tilesetName = pieces[1];
            loadTileset();
        } else if (key == "backcolour" && count >= 4) {
            glm::vec3 colour;
            if (readFloats(pieces, 1, colour.r, colour.g, colour.b))
                backColour = colour;
        } else if (key == "background" && count >= 7) {
            Background background;
            background.name = pieces[1];
            if (readFloats(pieces, 2, background.parallax, background.spareA, background.spareB)) {
                background.noScrollX = readFlag(pieces[5]);
                background.noScrollY = readFlag(pieces[6]);
                backgrounds.push_back(background);
            }
        } else if (key == "tile" && count >= 6) {
            int32_t x, y, srcX, srcY, depth;
            if (readInts(pieces, 1, x, y, srcX, srcY, depth)) {
                // The depth travels as an unsigned number: a negative one wraps around.
                tiles.emplace_back(glm::vec4(float(srcX), float(srcY), float(tileSize), float(tileSize)),
                    glm::vec2(float(x), float(y)), uint32_t(depth), "tilesets/" + tilesetImage);
                if (float(x) < float(minX))
                    minX = x;
                else if (float(x) > float(maxX))
                    maxX = x;
            }
        } else if (key == "prop" && count >= 7) {
            int32_t x, y, srcX, srcY, srcW, srcH;
            if (readInts(pieces, 1, x, y, srcX, srcY, srcW, srcH))
                props.emplace_back(glm::vec4(float(srcX), float(srcY), float(srcW), float(srcH)),
                    glm::vec2(float(x), float(y)), 2u, "tilesets/" + tilesetImage);
        } else if (key == "collider" && count >= 5) {
            int32_t type, x, y;
            if (readInts(pieces, 1, type, x, y))
                colliders.emplace_back(type, readFlag(pieces[4]), float(x), float(y));
        } else if (key == "transition" && count >= 6) {
            int32_t x, y, spawnX, spawnY;
            if (readInts(pieces, 1, x, y) && readInts(pieces, 4, spawnX, spawnY)) {
                auto* transition = new Transition(
                    glm::vec2(float(x), float(y)), glm::vec2(float(spawnX), float(spawnY)), pieces[3]);
                // The flag counts only on a line of exactly seven pieces; a trailing ':' makes
                // eight and leaves the transition firing on contact.
                if (count == 7)
                    transition->autoActivate = readFlag(pieces[6]);
                triggers.push_back(transition);
            }
        } else if (key == "character" && count >= 5) {
            int32_t x, y;
            if (readInts(pieces, 2, x, y)) {
                Character character(this, pieces[1]);
                character.position = glm::vec2(float(x), float(y));
                character.sprite.position = character.position;
                character.facingLeft = readFlag(pieces[4]);
                characters.push_back(character);
            }
        }
    }

    // A covered ladder cell cannot be landed on.
    for (Collider& collider : colliders) {
        if (colliderAt(collider.position.x, collider.position.y + float(tileSize)))
            collider.coveredAbove = true;
    }
}

std::vector<std::string> Map::readLines() const
{
    if (!staysInFolder(name))
        return {};
    std::unique_ptr<char[]> text(readFile(mapPath(name).c_str()));
    if (!text)
        return {};
    // The text ends at its first NUL byte.
    return split(std::string(text.get()), '\n');
}

std::vector<std::string> Map::textureNames() const
{
    std::vector<std::string> keys { "tilesets/" + tilesetImage };
    for (const std::string& line : readLines()) {
        Pieces pieces = split(trim(line), ':');
        if (pieces.size() < 2)
            continue;
        if (pieces[0] == "image")
            keys.push_back(pieces[1]);
        else if (pieces[0] == "background")
            keys.push_back("backgrounds/" + pieces[1] + ".png");
    }
    return keys;
}

void Map::save() const
{
    if (!staysInFolder(name))
        return;
    writeFile(mapPath(name).c_str(), mapText(*this).c_str());
}

std::vector<std::string> Map::characterImages() const
{
    std::vector<std::string> keys;
    for (const Character& character : characters)
        keys.push_back(character.getTextureName());
    return keys;
}
