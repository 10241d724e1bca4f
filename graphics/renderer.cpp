#include "graphics/renderer.h"

Renderer renderer;
