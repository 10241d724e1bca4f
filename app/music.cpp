#include "app/music.h"

Music::Music()
{
    // Failures leave the game silent; there is nothing to report and no one to report it to.
    engine.init(Soloud::CLIP_ROUNDOFF, Soloud::AUTO, Soloud::AUTO, Soloud::AUTO, 2);
    track.load(musicPath);
    unsigned handle = engine.play(track, -1.0f, 0.0f, false, 0);
    engine.setLooping(handle, true);
}

Music::~Music() { engine.deinit(); }
