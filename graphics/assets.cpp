#include "graphics/assets.h"

Assets assets;
