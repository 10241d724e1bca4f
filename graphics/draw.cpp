#include "graphics/draw.h"

uint32_t imageDrawCount = 0;
