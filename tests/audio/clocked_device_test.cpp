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

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// What the card saw; the test reads it once the engine has stopped and joined its thread.
struct CardRecord {
    uint64_t taken = 0;
    // Times the buffer ran empty after playing had started.
    unsigned underruns = 0;
    // Times a write slept to make the mixing thread late.
    unsigned stalls = 0;
};

// A sound card with a clock of its own, as ALSA presents one: from the first frame it gets it
// plays at its rate, by the steady clock, out of a buffer of bufferBlocks blocks, and reports
// what is left in it as queued. Like ALSA's non-blocking write, it takes frames only while
// there is a block of room (or room for all it is offered), and otherwise waits until a block
// has played and takes none. A buffer that runs empty stops the card until the next write.
// Once a second a write that took frames sleeps for `stall` before it returns: the mixing
// thread is late.
class ClockedCard final : public Backend {
public:
    static constexpr unsigned bufferBlocks = 4;

    ClockedCard(CardRecord& record, Clock::duration stall) : record(record), stall(stall) {}

    bool open(unsigned& sampleRate, unsigned& blockFrames, unsigned) override
    {
        rate = sampleRate;
        block = blockFrames;
        nextStall = Clock::now() + std::chrono::seconds(1);
        return true;
    }

    long write(const int16_t*, size_t count) override
    {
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

    long queued() override { return long(held(Clock::now())); }
    void close() override {}

private:
    // Descheduled right after handing the card its frames, as a thread can be at any point;
    // here the stall leaves the card no more to play than the thread has left in it, at worst
    // less than a block short of full.
    void lateAfterWriting()
    {
        if (Clock::now() < nextStall)
            return;
        std::this_thread::sleep_for(stall);
        nextStall += std::chrono::seconds(1);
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
};

// The real mixing loop on a card with a 4096-frame buffer at 44.1 kHz (93 ms), its thread late
// by 50 ms once a second: kept full, the card never runs dry, and it takes frames at its own
// rate, neither starved nor raced.
TEST(ClockedDevice, ALateMixingThreadLeavesTheCardFullAndTheCardSetsThePace)
{
    const auto stall = std::chrono::milliseconds(50);
    const auto playTime = std::chrono::seconds(20);

    CardRecord record;
    Soloud engine;
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(engine.init(std::make_unique<ClockedCard>(record, stall)), AUDIO_OK);
    const double rate = engine.sampleRate();
    ASSERT_EQ(engine.sampleRate(), 44100u);
    ASSERT_EQ(engine.bufferSize() * ClockedCard::bufferBlocks, 4096u);
    std::this_thread::sleep_for(playTime);
    const Clock::time_point stopping = Clock::now();
    engine.deinit();

    EXPECT_GE(record.stalls, 19u);
    EXPECT_EQ(record.underruns, 0u);
    const double expected = Seconds(stopping - started).count() * rate;
    EXPECT_NEAR(double(record.taken), expected, 0.01 * expected);
}

}  // namespace
