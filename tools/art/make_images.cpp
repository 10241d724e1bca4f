// Draws every image of the game's data tree into the folder given as the only argument (the
// build's data/images): the character sheets, the forest tileset, the parallax backgrounds,
// the menu cursor, the collider marker and the two start-up images.
#include <filesystem>
#include <string>

#include "tools/art/figure.h"
#include "tools/art/scenery.h"
#include "tools/art/tileset.h"

namespace
{

// The default character's colours, all opaque.
Outfit wanderer()
{
    Outfit o;
    o.outline = hex(0x1d1623);
    o.skin = hex(0xe8b48e);
    o.hair = hex(0x7a3b22);
    o.tunic = hex(0x3f7f72);
    o.trousers = hex(0x3a3f5c);
    o.boots = hex(0x6b4630);
    o.belt = hex(0x4a2f22);
    o.scarf = hex(0xc9553d);
    return o;
}

Outfit elder()
{
    // Keeps the wanderer's outline and belt; hood makes drawHead paint the scarf colour over the
    // head instead of hair.
    Outfit o = wanderer();
    o.skin = hex(0xd9a07c);
    o.hair = hex(0xd8d4cc);
    o.tunic = hex(0x6b5a8e);
    o.trousers = hex(0x4a4038);
    o.boots = hex(0x3c2c22);
    o.scarf = hex(0x8f7a48);
    o.hood = true;
    o.beard = true;
    return o;
}

Outfit ghost()
{
    // Every part is translucent and glow is set, so paintCharacterSheet adds a halo to each cell.
    Outfit o;
    o.outline = hex(0x5b6fa8, 170);
    o.skin = hex(0xdff2ff, 190);
    o.hair = hex(0xb8d8f5, 180);
    o.tunic = hex(0xa9c8ee, 160);
    o.trousers = hex(0x8fa9d8, 140);
    o.boots = hex(0x7f95c8, 130);
    o.belt = hex(0x9ab4e0, 150);
    o.scarf = hex(0xf0fbff, 200);
    o.glow = true;
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 for a wrong argument count, 1 when any image failed to save, 0 otherwise.
    if (argc != 2)
        return 2;
    namespace fs = std::filesystem;
    const std::string root = argv[1];
    // The subfolders are created first, since the PNG writer opens the file directly and does not
    // create folders.
    for (const char* folder : { "characters", "tilesets", "backgrounds", "gui" })
        fs::create_directories(fs::path(root) / folder);

    bool ok = true;
    // save is evaluated before ok, so one failure does not stop the later images from being
    // written.
    auto save = [&](const Canvas& c, const std::string& key) { ok = c.save(root + "/" + key) && ok; };
    save(paintCharacterSheet(wanderer()), "characters/base.png");
    save(paintCharacterSheet(elder()), "characters/elder.png");
    save(paintCharacterSheet(ghost()), "characters/ghost.png");
    save(paintForestTileset(), "tilesets/forest.png");
    for (const Background& b : paintBackgrounds())
        save(b.image, "backgrounds/" + b.name + ".png");
    save(paintWhite(), "white.png");
    save(paintBlocks(), "blocks.png");
    save(paintMenuCursor(), "gui/cursor_mainmenu.png");
    save(paintColliderMarker(), "gui/colliders.png");
    return ok ? 0 : 1;
}
