/*
 * Reassembles frames from incoming bytes and dispatches each one whose checksum matches to the
 * sink by packet type. index_, len_, type_ and payload_ persist across Feed calls, so a frame may
 * arrive split over several reads. An index_ of 0 means the parser is hunting for the header.
 */
#include "link/frame_parser.h"

#include "link/frame.h"
#include "platform/log/diag_log.h"

namespace kx {

void packet_process(uint8_t len, uint8_t type, const uint8_t *payload, FrameSink *sink)
{
    const char *name = PacketTypeName(type);
    if (!name)
        return;
    KX_LOG("packet_process: packet_type(%s)\n", name);
    if (!sink)
        return;
    switch (type) {
    case CMD_DSP: sink->OnDspFrame(len, payload); break;
    case CMD_FLASH: sink->OnFlashFrame(len, payload); break;
    case CMD_MCU: sink->OnMcuFrame(len, payload); break;
    default: break;  // CMD_DSP_DWRITE, CMD_KTV: accepted and logged only
    }
}

void FrameParser::Feed(uint8_t byte)
{
    switch (index_) {
    case 0:
        if (byte == kHeader1)
            index_ = 1;
        return;
    case 1:
        // Keeps waiting for 0x55; a stray byte does not drop back to 0xAA.
        if (byte == kHeader2)
            index_ = 2;
        return;
    case 2:
        len_ = byte;
        index_ = 3;
        return;
    case 3:
        type_ = byte;
        index_ = 4;
        return;
    default:
        break;
    }

    // The checksum sits at index LEN + 3. For example, LEN 5 puts SUBCMD through DATA at indexes
    // 4..7 and the checksum at 8.
    const int frameEnd = static_cast<int>(len_) + 3;
    KX_LOG("packet_process: temp_index(0x%08x), packet_length(0x%08x), packet_byte(0x%08x)\n",
           static_cast<unsigned>(index_), static_cast<unsigned>(frameEnd), static_cast<unsigned>(byte));
    if (index_ == frameEnd) {
        if (byte == packet_checksum(len_, type_, payload_.data()))
            packet_process(len_, type_, payload_.data(), sink_);
        // A frame with a bad checksum is dropped silently, and the parser goes back to hunting for
        // 0xAA.
        index_ = 0;
        return;
    }
    // A LEN above 60, or a LEN of 0, never meets its checksum index; for example, LEN 0xFF would
    // end at 258. Abandoning the frame at 64 also keeps index_ - 4 inside the 60-byte payload
    // buffer.
    if (index_ >= kAbandonIndex) {
        index_ = 0;
        return;
    }
    payload_[static_cast<size_t>(index_ - 4)] = byte;
    ++index_;
}

void FrameParser::Feed(const uint8_t *bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Feed(bytes[i]);
}

} // namespace kx
