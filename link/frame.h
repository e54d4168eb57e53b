#pragma once
// Frame layout of the amplifier's wire protocol and the report encoder.
//
//   AA 55 LEN TYPE SUBCMD OPTYPE DATA... CHK
//
// LEN counts the bytes after TYPE, checksum included (data length + 3).
// SUBCMD, OPTYPE and DATA together are the frame's payload (LEN - 1 bytes).
#include <array>
#include <cstddef>
#include <cstdint>

namespace kx {

enum PacketType : uint8_t {
    CMD_DSP = 1,
    CMD_FLASH = 2,
    CMD_MCU = 3,
    CMD_DSP_DWRITE = 4,
    CMD_KTV = 7,
};

enum OpType : uint8_t {
    OP_SET = 0xBB,
    OP_GET = 0x66,
    OP_UPDATE = 0xDD,
    OP_ACK = 0xEE,
};

inline constexpr uint8_t ACK_READY = 0x0A;
inline constexpr uint8_t ACK_NOT_READY = 0x60;
inline constexpr uint8_t HANDSHAKE_REFUSED = 0xF0;

inline constexpr uint8_t kHeader1 = 0xAA;
inline constexpr uint8_t kHeader2 = 0x55;

inline constexpr size_t kReportSize = 65;     // report id + 64 bytes
inline constexpr size_t kInputReportSize = 64;
inline constexpr size_t kMaxFrameData = 57;   // the checksum then sits in the report's last byte

using Report = std::array<uint8_t, kReportSize>;

// Checksum over LEN, TYPE and the LEN - 1 payload bytes: the low byte of the
// two's complement of their sum. Logs the negated sum.
uint8_t packet_checksum(uint8_t len, uint8_t type, const uint8_t *payload);

// Builds the 65-byte output report (report id 0, frame, zero padding).
// Returns false, leaving `out` untouched, when n exceeds kMaxFrameData.
[[nodiscard]] bool EncodeFrame(uint8_t type, uint8_t subcmd, uint8_t optype,
                               const uint8_t *data, size_t n, Report &out);

const char *PacketTypeName(uint8_t type);  // "CMD_DSP", ... or nullptr

} // namespace kx
