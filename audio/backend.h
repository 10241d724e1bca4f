#pragma once

#include <cstddef>
#include <cstdint>

// A sound device as the engine sees it: opened once for a format, then fed interleaved
// signed 16-bit frames from the engine's mixing thread until closed. Another system gets
// another implementation of this and nothing else changes.
class Backend {
public:
    virtual ~Backend() = default;

    // Opens the device, asking for the rate and the frames per write; both come back as the
    // device granted them, and bufferFrames as the most frames it holds unplayed (the buffer
    // it granted, whatever was asked). False, with nothing held open, when there is no usable
    // device.
    virtual bool open(unsigned& sampleRate, unsigned& blockFrames, unsigned& bufferFrames,
                      unsigned channels) = 0;
    // Offers the device up to count frames (count x channels values) and returns how many it
    // took. It may take part of an offer at once, which says nothing of how full it is. When it
    // has no room it waits for some, but not for much longer than a block, and may then take
    // none: a write that takes nothing says the device is full. A device with a clock paces the
    // mixer so, and the bound keeps a stalled device from holding up the engine's stop. -1 when
    // the device is gone for good.
    virtual long write(const int16_t* frames, size_t count) = 0;
    // Frames written that the device has not played yet; -1 when it cannot tell. A device that
    // plays by a clock of its own holds some after a write; one that swallows everything at
    // once (a null sink) holds none.
    virtual long queued() = 0;
    // Lets the device go; nothing after this until the next open.
    virtual void close() = 0;
};
