#pragma once
// What the panel knows about the amplifier it talks to.
//
// Written by the reply decoders on whichever thread read the reply, read by
// the connection logic and the encoders on others: every field is atomic.
// The three format fields are set by the controller right after start-up
// and describe how wide some values are on the wire.
#include <atomic>
#include <cstdint>

namespace kx {

struct DeviceState {
    // True once a handshake reply says the MCU runs its normal firmware and
    // accepted the connection; a refusal clears it again.
    std::atomic<bool> mcu_is_normal_mode{false};
    // Model byte of the last handshake reply; -1 until the first one.
    std::atomic<int> model{-1};
    // Firmware version of the last handshake reply (main.slave, e.g. 1.41).
    std::atomic<int> main_version{0};
    std::atomic<int> slave_version{0};

    // Output channels of the amplifier; link replies carry half as many pair bytes.
    std::atomic<int> output_channel_count{8};
    // Below 9: routing masks and mix levels are one byte; 9 or more: two bytes.
    std::atomic<int> mix_format{4};
    // Output trims carry a hundredths byte after the whole dB.
    std::atomic<bool> trim_two_byte{true};
};

} // namespace kx
