#pragma once

// Placeholder until the font store lands.
struct Assets {
    void init() {}
    void release() {}
};

extern Assets assets;
