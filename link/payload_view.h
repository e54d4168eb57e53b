#pragma once
// Bounds-checked view of a reply's payload (SUBCMD, OPTYPE, DATA...).
// The parser's buffer keeps bytes of earlier, longer frames behind the
// current one; nothing past `size` belongs to this reply.
#include <cstddef>
#include <cstdint>

#include "platform/log/diag_log.h"

namespace kx {

class PayloadView {
public:
    PayloadView(uint8_t len, const uint8_t *bytes)
        : bytes_(bytes), size_(bytes && len > 0 ? size_t(len) - 1 : 0) {}

    size_t size() const { return size_; }
    // True when byte i and every byte before it were carried.
    bool Has(size_t i) const { return i < size_; }
    // Has(lastIndex), logging for `who` when the reply stops short of it.
    bool Need(size_t lastIndex, const char *who) const
    {
        if (Has(lastIndex))
            return true;
        KX_LOG("%s: cmd(0x%02x) frame too short (%zu bytes)\n", who, (*this)[0], size_);
        return false;
    }
    uint8_t operator[](size_t i) const { return i < size_ ? bytes_[i] : 0; }
    int8_t Signed(size_t i) const { return static_cast<int8_t>((*this)[i]); }
    uint16_t U16(size_t i) const { return uint16_t((*this)[i] << 8 | (*this)[i + 1]); }
    uint32_t U32LE(size_t i) const
    {
        return uint32_t((*this)[i]) | uint32_t((*this)[i + 1]) << 8 | uint32_t((*this)[i + 2]) << 16 |
               uint32_t((*this)[i + 3]) << 24;
    }

private:
    const uint8_t *bytes_;
    size_t size_;
};

} // namespace kx
