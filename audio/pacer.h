#pragma once

#include <chrono>
#include <cstdint>

// Keeps the mixing thread in step with the clock of the sample rate: it may run at most
// maxLeadBlocks blocks ahead of the time since output started. A device that never blocks
// (ALSA's null plugin, or its file plugin writing into a file) would otherwise take blocks as
// fast as they can be mixed; a real device still paces the thread as well, by blocking.
//
// A sound card's crystal is not the computer's: one that runs a little fast would drain the
// lead and starve every few minutes. A device that holds frames it has not played yet has a
// clock of its own, and when it is about to run dry its clock wins, by at most maxDrift of
// the time played, so that no device can make the mixer race.
class Pacer final {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr unsigned maxLeadBlocks = 2;
    // Ten times what crystals usually differ by.
    static constexpr double maxDrift = 0.001;

    Pacer(unsigned sampleRate, unsigned blockFrames);

    // Output starts: nothing written yet.
    void start(Clock::time_point now);
    // How long to wait before the next block may be mixed; zero when it may be now. The device
    // holds `queued` frames it has not played yet, or -1 when it cannot tell.
    Clock::duration wait(Clock::time_point now, long queued);
    // The block was handed to the device.
    void wrote(unsigned frames);

private:
    // When the clock lets the next block be written.
    Clock::time_point due() const;

    unsigned rate;
    unsigned block;
    Clock::time_point origin;
    uint64_t written = 0;
    // Frames the device's clock has pulled ahead of ours.
    double drift = 0;
    bool deviceHasClock = false;
};
