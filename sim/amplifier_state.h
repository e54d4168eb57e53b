#pragma once
// Everything the simulated amplifier remembers: the live settings (scene 0),
// ten stored scenes with their names, and the device-wide values.
//
// Values are kept in the units they travel in, so what the panel writes is
// exactly what it reads back: EQ Q in hundredths, gain + 18 dB in tenths,
// delays in microseconds, trims as hundredths of a dB of attenuation.
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace kx::sim {

inline constexpr int kOutputs = 8;
inline constexpr int kBands = 31;
inline constexpr int kSources = 9;
inline constexpr int kInputRows = 6;
inline constexpr int kStoredScenes = 10;
inline constexpr int kBridgeSlots = 20;
inline constexpr int kLinkPairs = kOutputs / 2;
inline constexpr int kNameBytes = 16;

struct SimBand {
    uint16_t freq = 1000;
    uint16_t q100 = 580;     // Q x 100
    uint16_t gain10 = 180;   // (gain + 18 dB) x 10
};

struct SimFilter {
    uint8_t type = 1;
    uint16_t freq = 20;
    uint8_t slope = 0;
};

struct SimOutput {
    std::array<SimBand, kBands> bands{};
    SimFilter hp{}, lp{};
    uint32_t delayUs = 0;    // ms x 1000
    uint16_t trim100 = 0;    // attenuation, dB x 100
    uint8_t mute = 0, phase = 0, role = 0, eqBypass = 1, solo = 0;
};

struct SimCrossMix {
    uint8_t viceSource = 9, viceChannel = 0, viceGain = 32;  // gain + 32 dB
};

// What one scene byte addresses.
struct SceneSettings {
    std::array<SimOutput, kOutputs> outputs{};
    uint8_t link = 0, lock = 0;
    std::array<uint8_t, kLinkPairs> linkPairs{};  // (from << 4) | to per pair, 0 when unused
    std::array<std::array<uint16_t, kOutputs>, kSources> routing{};
    std::array<std::array<std::array<uint8_t, kOutputs>, kInputRows>, kSources> mixLevel{};
    std::array<std::array<uint8_t, kInputRows>, kSources> inputPhase{};
    std::array<std::array<SimCrossMix, kOutputs>, kSources> crossMix{};
    std::array<uint8_t, kBridgeSlots> bridges{};

    static SceneSettings Defaults();
};

struct DeviceSettings {
    uint8_t sourceCode = 0x51;
    int8_t volume = -5;       // dB, -60..+6 (the panel writes 6 - volume)
    int8_t subVolume = 0;
    uint8_t mute = 0, ampMute = 0, remOut1 = 1, remOut2 = 1, spkOhm = 1, spkConfig = 0;
    int8_t acc = 0;
    uint8_t currentScene = 0;
    uint16_t validScenes = 0;  // bit n-1: scene n holds stored settings
};

struct AmplifierState {
    DeviceSettings device{};
    std::array<SceneSettings, kStoredScenes + 1> scenes{};  // [0] live, [n] stored scene n
    std::array<std::array<uint8_t, kNameBytes>, kStoredScenes> names{};  // erased: 0xFF
    std::map<uint32_t, uint32_t> memory;                    // DSP memory words by address

    static AmplifierState Defaults();

    // JSON state file. Load keeps the defaults for anything missing or
    // malformed and says so in `error`; both return false on failure.
    [[nodiscard]] bool SaveFile(const std::string &path, std::string &error) const;
    [[nodiscard]] bool LoadFile(const std::string &path, std::string &error);
    std::string ToJson() const;
    [[nodiscard]] bool FromJson(const std::string &text, std::string &error);
};

} // namespace kx::sim
