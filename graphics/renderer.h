#pragma once

#include "graphics/instance.h"

// Placeholder until the renderer lands: the frame loop's view of it.
struct Renderer {
    Instance fadeOverlay;

    void init() {}
    void flush() {}
    void release() {}
};

extern Renderer renderer;
