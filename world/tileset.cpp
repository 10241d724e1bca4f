#include "world/map.h"

#include <memory>

#include "core/text_file.h"

void Map::loadTileset()
{
    // The name comes from a map file; one that would lead out of the tileset folder reads nothing.
    if (!staysInFolder(tilesetName))
        return;
    std::string path = "data/defines/tilesets/" + tilesetName + ".txt";
    std::unique_ptr<char[]> text(readFile(path.c_str()));
    // A missing definition keeps the image the map had.
    if (!text)
        return;
    for (const std::string& line : split(text.get(), '\n')) {
        std::vector<std::string> pieces = split(trim(line), ':');
        // "prop" lines describe rectangles the game never uses; an "image" without ':' names
        // nothing.
        if (pieces[0] == "image" && pieces.size() >= 2)
            tilesetImage = trim(pieces[1]);
    }
}
