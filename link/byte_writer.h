#pragma once
// Appends the DATA bytes of one command into a fixed buffer.
//
// Values are written big-endian unless the method says otherwise. Writing
// past the capacity sets the overflow flag instead of touching memory, so a
// builder that got too many list entries produces a command that is refused
// rather than a truncated one.
#include <array>
#include <cstddef>
#include <cstdint>

#include "link/frame.h"

namespace kx {

class ByteWriter {
public:
    static constexpr size_t kCapacity = kMaxFrameData;

    void U8(uint8_t v) { Put(v); }
    void I8(int8_t v) { Put(static_cast<uint8_t>(v)); }
    void U16(uint16_t v)
    {
        Put(static_cast<uint8_t>(v >> 8));
        Put(static_cast<uint8_t>(v));
    }
    void U32LE(uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            Put(static_cast<uint8_t>(v >> shift));
    }

    const uint8_t *data() const { return bytes_.data(); }
    size_t size() const { return size_; }
    bool overflow() const { return overflow_; }

private:
    void Put(uint8_t v)
    {
        if (size_ >= kCapacity) {
            overflow_ = true;
            return;
        }
        bytes_[size_++] = v;
    }

    std::array<uint8_t, kCapacity> bytes_{};
    size_t size_ = 0;
    bool overflow_ = false;
};

} // namespace kx
