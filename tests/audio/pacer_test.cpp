#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "audio/pacer.h"

namespace {

using Clock = Pacer::Clock;

constexpr unsigned rate = 44100;
constexpr unsigned block = 1024;

// What rounding the clock to its tick may add to the lead.
constexpr double oneFrame = 1;

double framesIn(Clock::duration d) { return std::chrono::duration<double>(d).count() * rate; }

// A device as the pacer sees it: one without a clock swallows every block at once and holds
// nothing; one with a clock plays `speed` times as fast as the computer's clock from its first
// frame on, and holds what it has not played yet.
struct Device {
    const char* name;
    bool hasClock;
    double speed;
};

// What a simulated run saw: how far ahead of the clock the mixer was right after a write, at
// most and at least, in frames; how often a device with a clock had nothing left to play; and
// the frames written.
struct Played {
    double aheadMost = -1e9;
    double aheadLeast = 1e9;
    unsigned dry = 0;
    double written = 0;
};

// The mixing thread's loop on a clock of its own: waits as the pacer says, and otherwise writes
// a block, for `seconds` of that clock. The thread may wake late by `lateness`.
Played simulate(const Device& device, double seconds, Clock::duration lateness = Clock::duration::zero())
{
    Pacer pacer(rate, block);
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    Clock::time_point now = start;
    pacer.start(now);
    Played run;
    double played = 0;
    while (framesIn(now - start) < seconds * rate) {
        if (device.hasClock) {
            played = std::min(run.written, framesIn(now - start) * device.speed);
            if (run.written > 0 && run.written - played <= 0)
                ++run.dry;
        }
        const long queued = device.hasClock ? long(run.written - played) : 0;
        const Clock::duration wait = pacer.wait(now, queued);
        if (wait > Clock::duration::zero()) {
            now += wait + lateness;
            continue;
        }
        pacer.wrote(block);
        run.written += block;
        const double ahead = run.written - framesIn(now - start);
        run.aheadMost = std::max(run.aheadMost, ahead);
        run.aheadLeast = std::min(run.aheadLeast, ahead);
    }
    return run;
}

TEST(Pacer, KeepsTheMixerWithinTwoBlocksOfTheClock)
{
    const Device devices[] = {
        {"no clock (a null sink)", false, 0},
        {"a clock as fast as ours", true, 1.0},
        {"a clock slower than ours", true, 0.999},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        const Played run = simulate(device, 60);
        EXPECT_LE(run.aheadMost, 2.0 * block + oneFrame);
        // Each block is written as soon as the clock allows, never a block late.
        EXPECT_GT(run.aheadLeast, 1.0 * block - 1);
        EXPECT_EQ(run.dry, 0u);
    }
}

// A device whose clock runs fast pulls the mixer along and never runs dry, up to a drift of
// Pacer::maxDrift; beyond that the clock still holds the mixer back.
TEST(Pacer, ADeviceThatPlaysFastPullsTheMixerUpToABound)
{
    const double seconds = 600;
    const double bound = 2.0 * block + seconds * rate * Pacer::maxDrift + oneFrame;
    const Played slightlyFast = simulate({"", true, 1.0002}, seconds);
    EXPECT_EQ(slightlyFast.dry, 0u);
    EXPECT_GT(slightlyFast.aheadMost, 2.0 * block);
    EXPECT_LE(slightlyFast.aheadMost, bound);

    const Played racing = simulate({"", true, 1.5}, seconds);
    EXPECT_LE(racing.aheadMost, bound + block);
    EXPECT_GT(racing.dry, 0u);
}

// A thread that wakes late, or stalls for a while, makes up for it at once and then goes on
// at the clock's pace; it never runs further ahead for having been late.
TEST(Pacer, ALateThreadCatchesUpWithoutRunningAhead)
{
    const Played late = simulate({"", false, 0}, 60, std::chrono::milliseconds(15));
    EXPECT_LE(late.aheadMost, 2.0 * block + oneFrame);
    EXPECT_GT(late.aheadLeast, 0.0);

    Pacer pacer(rate, block);
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    pacer.start(start);
    const Clock::time_point afterStall = start + std::chrono::seconds(1);
    unsigned blocks = 0;
    while (pacer.wait(afterStall, 0) == Clock::duration::zero()) {
        pacer.wrote(block);
        ++blocks;
    }
    // A second of frames, and the lead: the whole stall, at once, and no more.
    EXPECT_EQ(blocks, unsigned(std::floor((rate + 2.0 * block) / block)));
    EXPECT_LE(pacer.wait(afterStall, 0), std::chrono::milliseconds(24));
}

}  // namespace
