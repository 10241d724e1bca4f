#include "audio/pacer.h"

Pacer::Pacer(unsigned sampleRate, unsigned blockFrames, unsigned bufferFrames)
    : rate(sampleRate), block(blockFrames), buffer(bufferFrames)
{
}

void Pacer::start(Clock::time_point now)
{
    origin = now;
    written = 0;
    deviceHasClock = false;
}

Pacer::Clock::duration Pacer::wait(Clock::time_point now, long queued)
{
    if (queued > 0)
        deviceHasClock = true;
    const double lead = double(maxLeadBlocks) * block + (deviceHasClock ? double(buffer) : 0.0);
    // Frames the clock must have reached: all written and the next block, less the lead.
    const double frames = double(written + block) - lead;
    if (frames <= 0)
        return Clock::duration::zero();
    const Clock::time_point due
        = origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / rate));
    return now >= due ? Clock::duration::zero() : due - now;
}

void Pacer::wrote(Clock::time_point now, unsigned frames)
{
    written += frames;
    // A device without a clock is held to ours from the start, whatever it does.
    if (frames > 0 || !deviceHasClock)
        return;
    origin = now;
    written = 0;
}
