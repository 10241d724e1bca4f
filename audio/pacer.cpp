#include "audio/pacer.h"

#include <algorithm>

namespace {

using Seconds = std::chrono::duration<double>;

Pacer::Clock::duration toDuration(double seconds)
{
    return std::chrono::duration_cast<Pacer::Clock::duration>(Seconds(seconds));
}

}  // namespace

Pacer::Pacer(unsigned sampleRate, unsigned blockFrames) : rate(sampleRate), block(blockFrames) {}

void Pacer::start(Clock::time_point now)
{
    origin = now;
    written = 0;
    drift = 0;
    deviceHasClock = false;
}

Pacer::Clock::time_point Pacer::due() const
{
    // Frames the clock must have reached: all written and the next block, less the lead.
    const double frames = double(written + block) - double(maxLeadBlocks) * block - drift;
    if (frames <= 0)
        return origin;
    return origin + toDuration(frames / rate);
}

Pacer::Clock::duration Pacer::wait(Clock::time_point now, long queued)
{
    if (queued > 0)
        deviceHasClock = true;
    const bool clocked = deviceHasClock && queued >= 0;
    const long low = long(block / 2);
    // Less than half a block left in the device, though the clock says the mixer is ahead:
    // the device plays faster than the clock runs.
    if (now < due() && clocked && queued < low) {
        const double ahead = Seconds(due() - now).count() * rate;
        const double played = Seconds(now - origin).count() * rate;
        drift = std::min(drift + ahead, played * maxDrift);
    }
    if (now >= due())
        return Clock::duration::zero();
    Clock::duration wait = due() - now;
    // A device with a clock is looked at again before it gets that low.
    if (clocked && queued >= low)
        wait = std::min(wait, toDuration(double(queued - low + 1) / rate));
    return wait;
}

void Pacer::wrote(unsigned frames) { written += frames; }
