#pragma once
// Byte-wise receive state machine: finds frames in the incoming byte stream
// and hands each one with a good checksum to packet_process.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kx {

// Receivers of dispatched frames, one hook per packet type that carries
// replies. `len` is the frame's LEN; the payload holds LEN - 1 valid bytes
// (payload[0] = SUBCMD, payload[1] = OPTYPE, payload[2..] = DATA).
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void OnDspFrame(uint8_t len, const uint8_t *payload) = 0;
    virtual void OnFlashFrame(uint8_t len, const uint8_t *payload) = 0;
    virtual void OnMcuFrame(uint8_t len, const uint8_t *payload) = 0;
};

// Logs the packet type and dispatches by TYPE. CMD_DSP_DWRITE and CMD_KTV
// are only logged; unknown types are ignored. A null sink only logs.
void packet_process(uint8_t len, uint8_t type, const uint8_t *payload, FrameSink *sink);

class FrameParser {
public:
    // Payload bytes are stored for indexes 4..63, so 60 bytes always suffice.
    static constexpr size_t kPayloadCapacity = 60;
    static constexpr int kAbandonIndex = 64;

    explicit FrameParser(FrameSink *sink = nullptr) : sink_(sink) {}

    void SetSink(FrameSink *sink) { sink_ = sink; }
    void Feed(uint8_t byte);
    void Feed(const uint8_t *bytes, size_t count);

    // Forgets a frame begun but not finished: its rest will never come.
    void Reset() { index_ = 0; }

    int index() const { return index_; }

private:
    FrameSink *sink_;
    int index_ = 0;
    uint8_t len_ = 0;
    uint8_t type_ = 0;
    std::array<uint8_t, kPayloadCapacity> payload_{};
};

} // namespace kx
