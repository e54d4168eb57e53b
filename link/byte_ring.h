#pragma once
// Received bytes not yet parsed: 1024 bytes with a read and a write index.
// Used only under the link's exchange lock.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kx {

class ByteRing {
public:
    static constexpr size_t kCapacity = 1024;

    void Put(uint8_t byte)
    {
        bytes_[write_] = byte;
        write_ = (write_ + 1) % kCapacity;
    }
    bool Empty() const { return read_ == write_; }
    void Clear() { read_ = write_ = 0; }
    uint8_t Take()
    {
        const uint8_t byte = bytes_[read_];
        read_ = (read_ + 1) % kCapacity;
        return byte;
    }

private:
    std::array<uint8_t, kCapacity> bytes_{};
    size_t read_ = 0;
    size_t write_ = 0;
};

} // namespace kx
