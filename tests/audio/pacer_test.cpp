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

// A device as the pacer sees it. One without a clock (speed 0) swallows every block at once and
// holds nothing. One with a clock plays `speed` times as fast as the computer's clock and holds
// what it has not played yet; it starts with its first frame, stops when it runs dry and starts
// again with the next. With a buffer of bufferBlocks blocks (0: no end to it) it takes what it
// is offered only when it has room for a block or for all of it, as ALSA's non-blocking write
// does, and otherwise waits until a block has played and takes none. One that takes half takes
// half of every offer at once (rounded up), full or not. It says at open that it holds
// grantedBlocks blocks at most; a device that cannot tell what it holds answers -1.
struct Device {
    const char* name;
    double speed;
    unsigned bufferBlocks;
    unsigned grantedBlocks;
    bool tellsQueued = true;
    bool takesHalf = false;
};

// What a simulated run saw: how far ahead of the clock the mixer was right after a block, at
// most and at least, in frames; the least a device with a buffer held right after a block once
// it had been full; how often a device with a clock ran dry; the writes and frames written; and
// the frames of the clock when the run ended.
struct Played {
    double aheadMost = -1e9;
    double aheadLeast = 1e9;
    double heldLeast = 1e9;
    unsigned dry = 0;
    uint64_t writes = 0;
    double written = 0;
    double clock = 0;
};

// The mixing thread's loop on a clock of its own: waits as the pacer says, and otherwise offers
// the device a block until it has taken all of it, for `seconds` of that clock, or until it has
// written four times what the device could play in that time. The thread may wake late by
// `lateness`.
Played simulate(const Device& device, double seconds, Clock::duration lateness = Clock::duration::zero())
{
    Pacer pacer(rate, block, device.grantedBlocks * block);
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    Clock::time_point now = start;
    pacer.start(now);
    Played run;
    double played = 0;
    Clock::time_point seen = start;
    // What the device holds at `now`.
    const auto held = [&] {
        if (device.speed == 0)
            return 0.0;
        const double reached = played + framesIn(now - seen) * device.speed;
        if (played < run.written && reached >= run.written)
            ++run.dry;
        played = std::min(reached, run.written);
        seen = now;
        return run.written - played;
    };
    // What the device takes of an offer, waiting first when it has no room.
    bool filled = false;
    const auto take = [&](double offered) {
        if (device.takesHalf)
            return std::ceil(offered / 2);
        const double room = device.bufferBlocks > 0 ? device.bufferBlocks * double(block) - held() : offered;
        if (room >= block || room >= offered)
            return std::min(offered, room);
        // A tick more than it takes to play the frames, so that the room is there.
        now += std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>((block - room) / (rate * device.speed)))
            + Clock::duration(1);
        filled = true;
        return 0.0;
    };
    const double most = 4 * seconds * rate * std::max(device.speed, 1.0);
    while (framesIn(now - start) < seconds * rate && run.written < most) {
        const double holding = held();
        const Clock::duration wait = pacer.wait(now, device.tellsQueued ? long(holding) : -1);
        if (wait > Clock::duration::zero()) {
            now += wait + lateness;
            continue;
        }
        for (double done = 0; done < block;) {
            const double taken = take(block - done);
            pacer.wrote(now, unsigned(taken));
            run.written += taken;
            done += taken;
            ++run.writes;
        }
        const double ahead = run.written - framesIn(now - start);
        run.aheadMost = std::max(run.aheadMost, ahead);
        run.aheadLeast = std::min(run.aheadLeast, ahead);
        if (filled)
            run.heldLeast = std::min(run.heldLeast, held());
    }
    run.clock = framesIn(now - start);
    return run;
}

// A device that holds nothing, or cannot tell what it holds, is paced by the clock alone.
TEST(Pacer, KeepsADeviceWithoutAClockWithinTwoBlocksOfTheClock)
{
    const Device devices[] = {
        {"no clock (a null sink)", 0, 0, 4},
        {"a card that cannot tell what it holds", 1.0, 4, 4, false},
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

// A card plays by its own crystal, which runs a little fast or slow, or is far off: it sets the
// pace, and is kept within a block of full, so that only a thread late by most of its buffer
// could make it run dry. So with the buffer the engine asks for, and with the larger ones a
// device may grant instead (dmix keeps 16 blocks of its own).
TEST(Pacer, ADeviceWithAClockSetsThePaceAndIsKeptFull)
{
    const double seconds = 600;
    for (const unsigned buffer : {4u, 16u, 32u}) {
        for (const double speed : {0.97, 0.999, 1.0, 1.001, 1.03, 1.5}) {
            SCOPED_TRACE(std::to_string(buffer) + " blocks at " + std::to_string(speed));
            const Played run = simulate({"", speed, buffer, buffer}, seconds);
            EXPECT_EQ(run.dry, 0u);
            EXPECT_GE(run.heldLeast, (buffer - 1.0) * block);
            // What it played, and a full buffer.
            EXPECT_NEAR(run.written, speed * run.clock + buffer * block, block);
        }
    }
}

// A device that says it holds frames but never fills does not make the mixer race, whether it
// takes every offer whole or half of each at once: from the start, the mixer stays within the
// device's buffer and two blocks of the clock, and a write is the rest of a block, not a spin.
TEST(Pacer, ADeviceThatHoldsFramesButNeverFillsIsHeldToTheClock)
{
    const double seconds = 60;
    const unsigned granted = 4;
    const Device devices[] = {
        {"takes all", 1.0, 0, granted},
        {"takes all, fast", 1.5, 0, granted},
        {"takes half of each offer", 1.0, 0, granted, true, true},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        const Played run = simulate(device, seconds);
        EXPECT_LE(run.aheadMost, (granted + 2.0) * block + oneFrame);
        EXPECT_GT(run.aheadLeast, 0.0);
        EXPECT_NEAR(run.written, seconds * rate, 0.01 * seconds * rate);
        // Halving a block to its last frame takes 11 writes.
        EXPECT_LE(double(run.writes), 11 * run.written / block + 11);
    }
}

// A thread that wakes late, or stalls for a while, makes up for it at once and then goes on
// at the clock's pace; it never runs further ahead for having been late.
TEST(Pacer, ALateThreadCatchesUpWithoutRunningAhead)
{
    const Played late = simulate({"", 0, 0, 4}, 60, std::chrono::milliseconds(15));
    EXPECT_LE(late.aheadMost, 2.0 * block + oneFrame);
    EXPECT_GT(late.aheadLeast, 0.0);

    Pacer pacer(rate, block, 4 * block);
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    pacer.start(start);
    const Clock::time_point afterStall = start + std::chrono::seconds(1);
    unsigned blocks = 0;
    while (pacer.wait(afterStall, 0) == Clock::duration::zero()) {
        pacer.wrote(afterStall, block);
        ++blocks;
    }
    // A second of frames, and the lead: the whole stall, at once, and no more.
    EXPECT_EQ(blocks, unsigned(std::floor((rate + 2.0 * block) / block)));
    EXPECT_LE(pacer.wait(afterStall, 0), std::chrono::milliseconds(24));
}

}  // namespace
