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
    // device granted them. False, with nothing held open, when there is no usable device.
    virtual bool open(unsigned& sampleRate, unsigned& blockFrames, unsigned channels) = 0;
    // Hands the device frames x channels values, blocking until it has room: this is what
    // paces the mixer. False when the device is gone for good.
    virtual bool write(const int16_t* frames, size_t count) = 0;
    // Lets the device go; nothing after this until the next open.
    virtual void close() = 0;
};
