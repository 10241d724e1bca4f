#pragma once

#include <chrono>
#include <cstdint>

// Keeps the mixing thread from writing faster than the sound is played. A device without a
// clock of its own (ALSA's null plugin, or its file plugin writing into a file) swallows
// every block at once and would take blocks as fast as they can be mixed: the thread may run
// at most maxLeadBlocks blocks ahead of the time since output started.
//
// A device that has ever said it holds frames it has not played has a clock (a sound card):
// a write waits while it is full, which paces the thread and keeps the device full, so that
// only a thread late by most of the device's buffer makes it run dry. Our clock would only
// get in the way, since the card's crystal runs a little fast or slow and drains or overfills
// any lead counted from the start. It is kept for a device that says it holds frames but never
// fills, so that the thread does not race there either: counted from the last time the device
// was full, with a lead of the device's whole buffer and maxLeadBlocks more. A card that fills
// therefore always gets the chance to: the thread offers it more than it can hold, it waits
// and takes nothing, and the count starts again.
class Pacer final {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr unsigned maxLeadBlocks = 2;

    // bufferFrames: the most the device holds unplayed, as it granted them.
    Pacer(unsigned sampleRate, unsigned blockFrames, unsigned bufferFrames);

    // Output starts: nothing written yet.
    void start(Clock::time_point now);
    // How long to wait before the next block may be mixed; zero when it may be now. The device
    // holds `queued` frames it has not played yet, or -1 when it cannot tell; one that has
    // ever held some has a clock.
    Clock::duration wait(Clock::time_point now, long queued);
    // A write has returned, the device having taken these frames of what it was offered. None
    // means it waited for room and found none: it is full. A write that takes part of its offer
    // says nothing of that.
    void wrote(Clock::time_point now, unsigned frames);

private:
    unsigned rate;
    unsigned block;
    unsigned buffer;
    // Since when the lead is counted, and the frames written since.
    Clock::time_point origin;
    uint64_t written = 0;
    bool deviceHasClock = false;
};
