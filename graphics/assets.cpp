#include "graphics/assets.h"

Assets assets;

// Placeholders until the font store lands.
void Assets::init() {}
void Assets::release() {}
