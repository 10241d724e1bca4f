#pragma once

#include "audio/soloud.h"
#include "audio/wav.h"

// The one music track, looping from start-up to shutdown whatever the game state. Nothing
// changes it while it plays. Without a device or without a readable file the game is silent.
class Music final {
public:
    Music();
    // Stops the engine before the track goes: the members are destroyed after the body, the
    // track before the engine.
    ~Music();

    Soloud engine;
    Wav track;
};

// Relative to the working directory, like the rest of the data tree.
constexpr const char* musicPath = "data/audio/Tolvenar_-_10_-_Ghost_Light.ogg";
