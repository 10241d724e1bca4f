#pragma once

#include <cstddef>
#include <vector>

// The game's one music track, synthesised: a calm piece in A minor at 70 beats a minute, 12
// bars of 4 beats, played by a soft pad, a round bass and a bell, in a small room.
//
// The track is rendered as a ring: a note that rings past the end goes on at the start, and
// the echo and the room run twice round the ring, so that the last sample leads into the first
// exactly as any sample leads into the next. Played looping, it has no seam.
constexpr int sampleRate = 44100;
constexpr int beatLength = 37800; // samples: 60 / 70 s, exact at 44100 Hz
constexpr int beatsPerBar = 4;
constexpr int bars = 12;
constexpr size_t trackLength = size_t(beatLength) * beatsPerBar * bars; // about 41 s

struct Stereo {
    std::vector<float> left, right;
};

// The whole track, both channels trackLength samples long, peaks at about -3 dB.
Stereo renderTrack();
