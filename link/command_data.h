#pragma once
// The DATA of every command the panel sends, built without a device.
//
// One builder per command, named like the DeviceLink method that sends it:
// set commands after the command's log name (DSP_EQ_CH), queries as Get_...
// Each returns the whole exchange description: packet type, command id,
// operation, DATA, reply time-out and whether a reply is read at all.
//
// Range commands take their list as one value per channel F..T (values[0]
// belongs to F). A list shorter than the range, or DATA longer than one
// frame holds, yields a command marked invalid; it is never sent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/frame.h"

namespace kx {

inline constexpr uint32_t kCommandTimeoutMs = 10000;
inline constexpr uint32_t kSceneTimeoutMs = 20000;
inline constexpr uint32_t kFactoryResetTimeoutMs = 30000;

// Command ids (SUBCMD) per packet type.
namespace dsp {
inline constexpr uint8_t SOURCE_SWITCH = 1, VOLUME = 2, SUBWOOFER_VOLUME = 3, MUTE = 4, FILTER = 5,
                         EQ_CH = 6, DELAY_CH = 7, TRIM_CH = 8, MUTE_CH = 9, PHASE_CH = 10, MIX_CH = 11,
                         CH_TYPE = 13, CH_LINK = 14, CH_LOCK = 15, EQ_RESET = 17, EQ_BYPASS = 18,
                         INPUT_CH_PHASE = 34, INPUT_MIX_CH_TRIM = 36, CH_SOLO = 52, SPK_CH_CONFIG = 53,
                         HPF_Q_FACT_MODE = 55, LPF_Q_FACT_MODE = 56, FAC_PRESET = 57, SETUP_MODE = 58,
                         AMP_MUTE = 63, MEM_DATA = 66, REM_OUT = 69, DSP_STATUS = 70,
                         CROSS_SOURCE_MIX = 71, SPK_OHM = 75, OUPUT_BRIDGE = 76,
                         CROSS_SOURCE_MIX_CS47048 = 77;
}
namespace flash {
inline constexpr uint8_t SAVE_SCENE = 8, READ_SCENE = 9, DELETE_SCENE = 10, SCENE_NAME = 11,
                         SCENE_ID = 14, SCENE_VALID = 15;
}
namespace mcu {
inline constexpr uint8_t HANDSHAKE = 8, PC_CONNECT = 31, FACTORY_RESET = 144, ACC = 146;
}

// Filter selector of the filter command.
inline constexpr uint8_t kLowPassFilter = 1;
inline constexpr uint8_t kHighPassFilter = 2;

struct CommandData {
    const char *name = "";
    uint8_t type = 0;
    uint8_t subcmd = 0;
    uint8_t optype = 0;
    std::array<uint8_t, kMaxFrameData> data{};
    size_t length = 0;
    uint32_t timeoutMs = kCommandTimeoutMs;
    bool readReply = true;
    // DSP writes and the ACC setter follow the caller's `immediately` flag;
    // every other command always exchanges at once.
    bool queueable = false;
    bool valid = true;

    std::span<const uint8_t> bytes() const { return {data.data(), length}; }
};

// Channels in the range F..T; none when T is below F.
inline size_t RangeSize(uint8_t first, uint8_t last) { return last >= first ? size_t(last - first) + 1 : 0; }

struct ChannelPair {
    uint8_t from = 0;
    uint8_t to = 0;
};

// Decimal scaling. The model keeps floats, so 0.7 is held as 0.699999988:
// truncating that after scaling sends 0.6. The scaled value is first snapped
// to the nearest integer when it lies within float precision of it (a
// relative 1e-6, about eight float ulps), and only then truncated toward
// zero; any value the user can actually see keeps its decimal digits.
// Infinities and values beyond the long range saturate; NaN gives 0.
[[nodiscard]] long ScaleDecimal(double value, long scale);

namespace cmd {

// --- DSP (type 1) ---
CommandData DSP_SOURCE_SWITCH(uint8_t sourceCode);
CommandData Get_Source();
CommandData DSP_VOLUME(int gainDb);
CommandData Get_Volume();
CommandData Get_SubVolume();
CommandData DSP_MUTE(uint8_t mute);
CommandData Get_Mute();
CommandData DSP_FILTER(uint8_t scene, uint8_t source, uint8_t channel, uint8_t filter, uint8_t type,
                       uint16_t frequency, uint8_t slope);
CommandData Get_Filter(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData DSP_EQ_CH(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t frequency,
                      float q, float gainDb);
CommandData Get_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t firstBand, uint8_t lastBand);
CommandData DSP_DELAY_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                         std::span<const float> delaysMs);
CommandData Get_Delay(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
// `attenuationDb` is m = -trim (trims are 0 dB or below).
CommandData DSP_TRIM_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                        std::span<const float> attenuationDb, bool twoByte);
CommandData Get_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData DSP_MUTE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                        std::span<const uint8_t> mutes);
CommandData Get_Mute_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData DSP_PHASE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                         std::span<const uint8_t> phases);
CommandData Get_Phase(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData DSP_MIX_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                       std::span<const uint16_t> inputMasks, int mixFormat);
CommandData Get_Mix_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData DSP_CH_TYPE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                        std::span<const uint8_t> roles);
CommandData Get_CH_Type(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData DSP_CH_LINK(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs);
CommandData Get_CH_Link(uint8_t scene);
CommandData DSP_CH_LOCK(uint8_t scene, uint8_t lock);
CommandData Get_CH_Lock(uint8_t scene);
CommandData DSP_EQ_RESET(uint8_t scene, uint8_t source, std::span<const uint8_t> channels);
CommandData DSP_EQ_BYPASS(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                          std::span<const uint8_t> bypass);
CommandData Get_PEQ_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData INPUT_CH_PHASE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                           std::span<const uint8_t> phases);
CommandData DSP_INPUT_MIX_CH_TRIM(uint8_t scene, uint8_t source, uint8_t inChannel, uint8_t firstOut,
                                  uint8_t lastOut, std::span<const uint8_t> levels);
CommandData Get_Input_Mix_CH_Trim(uint8_t scene, uint8_t source, uint8_t inChannel, uint8_t firstOut,
                                  uint8_t lastOut);
CommandData Get_Ch_Solo(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
CommandData Get_Spk_Config();
CommandData DSP_AMP_MUTE(uint8_t mute);
CommandData Get_Amp_Mute();
CommandData DSP_MEM_DATA(uint32_t address, uint32_t word);
CommandData Get_Mem_Data(uint32_t address);
CommandData DSP_REM_OUT(uint8_t remOut1, uint8_t remOut2);
CommandData Get_Rem_Out();
CommandData DSP_CROSS_SOURCE_MIX(uint8_t scene, uint8_t source, uint8_t channel, uint8_t viceSource,
                                 uint8_t viceChannel, uint8_t viceGain);
CommandData Get_Cross_Source_Mix(uint8_t scene, uint8_t source, uint8_t channel);
CommandData DSP_SPK_OHM(uint8_t selector);
CommandData Get_Spk_Ohm();
CommandData DSP_OUPUT_BRIDGE(uint8_t scene, uint8_t source, std::span<const uint8_t> bridges);
CommandData Get_Output_Bridge(uint8_t scene, uint8_t source, uint8_t count);

// --- stored scenes (type 2), scene numbers 1..10 ---
CommandData SaveScene(uint8_t scene, uint8_t immediately);
CommandData ReadScene(uint8_t fromScene, uint8_t toScene);
CommandData DeleteScene(uint8_t scene);
CommandData SetSceneName(uint8_t scene, std::span<const uint8_t> name);
CommandData Get_Scene_Name(uint8_t scene);
CommandData Get_Scene_Id();
CommandData Get_Valid_Scenes();

// --- MCU (type 3) ---
CommandData Hand_Connect();
CommandData PC_Connect(uint8_t on);
CommandData Factory_Reset();
CommandData Set_Acc(int delay);
CommandData Get_Acc();

} // namespace cmd
} // namespace kx
