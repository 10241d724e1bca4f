#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>

#include "audio/backend.h"
#include "audio/result.h"
#include "audio/soloud.h"
#include "tests/audio/mixing_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The real mixing loop on devices of the tests' own, for a few seconds of real time. What these
// tests assert holds however busy the machine is: a thread that gets no processor for a while
// is late, and that is allowed for, never taken for a fault of the engine.

// What the card saw; the test reads it once the engine has stopped and joined its thread.
struct CardRecord {
    uint64_t taken = 0;
    // Times the buffer ran empty after playing had started: only a thread late by most of the
    // buffer makes it.
    unsigned underruns = 0;
    // Times a write slept to make the mixing thread late.
    unsigned stalls = 0;
    // Times the engine left the card with room for a block and waited by its own clock instead
    // of writing: the one way in which the engine itself, and not a late thread, can let a card
    // run dry.
    unsigned waitsWithRoom = 0;
};

// A sound card with a clock of its own, as ALSA presents one: from the first frame it gets it
// plays at its rate, by the steady clock, out of a buffer of bufferBlocks blocks, and reports
// what is left in it as queued. Like ALSA's non-blocking write, it takes frames only while
// there is a block of room (or room for all it is offered), and otherwise waits until a block
// has played and takes none. A buffer that runs empty stops the card until the next write.
// Twice a second a write that took frames sleeps for `stall` before it returns: the mixing
// thread is late.
class ClockedCard final : public Backend {
public:
    static constexpr unsigned bufferBlocks = 4;

    ClockedCard(CardRecord& record, Clock::duration stall) : record(record), stall(stall) {}

    bool open(unsigned& sampleRate, unsigned& blockFrames, unsigned& bufferFrames, unsigned) override
    {
        rate = sampleRate;
        block = blockFrames;
        bufferFrames = bufferBlocks * block;
        nextStall = Clock::now() + stallEvery;
        return true;
    }

    long write(const int16_t*, size_t count) override
    {
        asked = false;
        const uint64_t capacity = uint64_t(bufferBlocks) * block;
        const uint64_t room = capacity - held(Clock::now());
        if (room < block && count > room) {
            // Rounded up, so that the block of room is there on waking.
            const double frames = double(sinceStart - (capacity - block)) + 1;
            std::this_thread::sleep_until(
                startedAt + std::chrono::duration_cast<Clock::duration>(Seconds(frames / rate)));
            return 0;
        }
        if (!playing) {
            playing = true;
            startedAt = Clock::now();
            sinceStart = 0;
        }
        const uint64_t taken = std::min<uint64_t>(count, room);
        sinceStart += taken;
        record.taken += taken;
        lateAfterWriting();
        return long(taken);
    }

    // The engine asks before it decides whether to mix the next block, and asks again without
    // writing only when it chose to wait.
    long queued() override
    {
        const uint64_t holding = held(Clock::now());
        if (asked && roomWhenAsked >= block)
            ++record.waitsWithRoom;
        asked = true;
        roomWhenAsked = uint64_t(bufferBlocks) * block - holding;
        return long(holding);
    }

    void close() override {}

private:
    static constexpr Clock::duration stallEvery = std::chrono::milliseconds(500);

    // Descheduled right after handing the card its frames, as a thread can be at any point.
    void lateAfterWriting()
    {
        if (Clock::now() < nextStall)
            return;
        std::this_thread::sleep_for(stall);
        nextStall += stallEvery;
        ++record.stalls;
    }

    // Frames in the buffer at `now`; notes an underrun when it has run empty.
    uint64_t held(Clock::time_point now)
    {
        if (!playing)
            return 0;
        const uint64_t played = uint64_t(std::floor(Seconds(now - startedAt).count() * rate));
        if (played < sinceStart)
            return sinceStart - played;
        playing = false;
        ++record.underruns;
        return 0;
    }

    CardRecord& record;
    Clock::duration stall;
    unsigned rate = 0;
    unsigned block = 0;
    Clock::time_point nextStall;
    bool playing = false;
    // When the card last started, and what it has taken since.
    Clock::time_point startedAt;
    uint64_t sinceStart = 0;
    // Whether the last call was queued, and the room the card had then.
    bool asked = false;
    uint64_t roomWhenAsked = 0;
};

// The real mixing loop on a card with a 4096-frame buffer at 44.1 kHz (93 ms), its thread late
// by 50 ms twice a second: the engine never waits by its own clock while the card has room for
// a block, so it keeps the card full, and whatever runs the card dry is a thread that did not
// run, not one that chose to sleep.
TEST(ClockedDevice, ALateMixingThreadLeavesTheCardFull)
{
    const auto stall = std::chrono::milliseconds(50);
    const auto playTime = std::chrono::seconds(5);

    CardRecord record;
    Soloud engine;
    ASSERT_EQ(engine.init(std::make_unique<ClockedCard>(record, stall)), AUDIO_OK);
    ASSERT_EQ(engine.sampleRate(), 44100u);
    ASSERT_EQ(engine.bufferSize() * ClockedCard::bufferBlocks, 4096u);
    std::this_thread::sleep_for(playTime);
    engine.deinit();

    EXPECT_GE(record.stalls, 1u);
    EXPECT_GT(record.taken, 0u);
    EXPECT_EQ(record.waitsWithRoom, 0u);
}

// What a device that holds frames but takes part of every offer at once saw.
struct EagerRecord {
    uint64_t taken = 0;
    uint64_t writes = 0;
};

// A device that plays by a clock of its own and holds what it has not played, but has no end
// to its room: it takes half of every offer (rounded up) at once, never waiting, so it is never
// full, whatever it said of its buffer at open.
class HalfTaker final : public Backend {
public:
    static constexpr unsigned grantedBlocks = 4;

    explicit HalfTaker(EagerRecord& record) : record(record) {}

    bool open(unsigned& sampleRate, unsigned& blockFrames, unsigned& bufferFrames, unsigned) override
    {
        rate = sampleRate;
        bufferFrames = grantedBlocks * blockFrames;
        startedAt = Clock::now();
        return true;
    }

    long write(const int16_t*, size_t count) override
    {
        const uint64_t taken = (count + 1) / 2;
        record.taken += taken;
        ++record.writes;
        return long(taken);
    }

    long queued() override
    {
        const double played = Seconds(Clock::now() - startedAt).count() * rate;
        return long(std::max(0.0, double(record.taken) - played));
    }

    void close() override {}

private:
    EagerRecord& record;
    unsigned rate = 0;
    Clock::time_point startedAt;
};

// Taking part of an offer does not say a device is full: the engine holds such a device to the
// clock of the sample rate, a lead of its buffer and two blocks ahead, and does not spin on it.
// Short blocks make that lead (35 ms) a small part of the time played.
TEST(ClockedDevice, ADeviceThatTakesPartOfEachOfferIsHeldToTheClock)
{
    const unsigned block = 256;
    const double playSeconds = 5;

    EagerRecord record;
    Soloud engine;
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(engine.init(std::make_unique<HalfTaker>(record), Soloud::CLIP_ROUNDOFF, 44100, block), AUDIO_OK);
    const Clock::time_point running = Clock::now();
    ASSERT_EQ(engine.bufferSize(), block);
    const double rate = engine.sampleRate();
    std::this_thread::sleep_for(Seconds(playSeconds));
    const Clock::time_point stopping = Clock::now();
    const double late = mixingThreadRunDelaySeconds();
    const double cpu = mixingThreadCpuSeconds();
    engine.deinit();
    const Clock::time_point stopped = Clock::now();

    const double lead = (HalfTaker::grantedBlocks + 2.0) * block;
    EXPECT_LT(lead, 0.01 * playSeconds * rate);
    // Never ahead by more than the lead, nor behind the clock but for the time the thread
    // waited for a processor.
    EXPECT_LE(double(record.taken), Seconds(stopped - started).count() * rate + lead);
    if (late >= 0) {
        EXPECT_GE(double(record.taken), (Seconds(stopping - running).count() - late) * rate);
    }
    EXPECT_LT(cpu, 0.05 * Seconds(stopping - started).count());
    // Halving a block down to its last frame takes nine writes at most.
    EXPECT_LE(double(record.writes), 9.0 * (double(record.taken) / block + 1));
}

}  // namespace
