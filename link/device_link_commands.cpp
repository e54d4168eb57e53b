// The command catalogue as DeviceLink methods: each builds its DATA with the
// pure builders and hands it to SendCtrlCommand with the queueing rule and
// reply time-out of its command.
#include <algorithm>
#include <vector>

#include "link/command_data.h"
#include "link/device_link.h"
#include "link/send_command.h"
#include "platform/log/diag_log.h"

namespace kx {
namespace {

// A null list covers nothing, so its command is refused rather than read.
template <typename T>
std::span<const T> Span(const T *values, size_t count)
{
    // The count is taken as given: a non-null pointer must hold count values, and for range lists
    // the callers pass RangeSize(first, last), so the builder sees exactly as many values as the
    // range names.
    return values ? std::span<const T>(values, count) : std::span<const T>();
}

// Turns a flat byte list into (from, to) pairs; a null list gives an empty vector, which goes to
// the builder as is.
std::vector<ChannelPair> Pairs(const uint8_t *bytes, size_t count)
{
    // More pairs than one frame holds still make the builder refuse.
    constexpr size_t kMoreThanFits = kMaxFrameData / 2;
    std::vector<ChannelPair> pairs;
    // Pair i takes bytes 2i and 2i+1, so count 2 reads bytes 0..3 as (b0, b1), (b2, b3). A larger
    // count is cut to kMoreThanFits, so at most kMaxFrameData bytes are read, and that many pairs
    // is still too many for the builder.
    if (bytes)
        for (size_t i = 0; i < std::min(count, kMoreThanFits); ++i)
            pairs.push_back({bytes[2 * i], bytes[2 * i + 1]});
    return pairs;
}

} // namespace

// Shared by every catalogue method: the builder's flags decide whether the command is written
// only, exchanged at once, or queued. `immediately` counts only for commands the builder marks
// queueable.
bool SendCommand(DeviceLink &link, const CommandData &c, bool immediately)
{
    if (!c.valid)
        return false;  // the builder said why
    // No reply expected: always written at once with time-out 0, so SendCtrlCommand reads nothing
    // and the result is only whether the write went out, even when `immediately` is false.
    if (!c.readReply)
        return link.SendCtrlCommand(c.type, c.subcmd, c.optype, c.data.data(), c.length, true, 0);
    // A non-queueable command goes at once even when `immediately` is false; e.g. queueable with
    // `immediately` false gives queue = true, so SendCtrlCommand gets false and queues it.
    const bool queue = c.queueable && !immediately;
    const bool ok = link.SendCtrlCommand(c.type, c.subcmd, c.optype, c.data.data(), c.length, !queue,
                                         static_cast<int>(c.timeoutMs));
    if (queue) {
        KX_LOG("%s enqueued %s\n", c.name, ok ? "succeed" : "failed");
        // A failed enqueue means the queue was disabled and the command was dropped, as
        // SendCtrlCommand documents.
        if (!ok)
            KX_LOG("%s free\n", c.name);
    }
    // For a queued command, true means it was accepted into the queue; whether the amplifier
    // answered is known only later, through the worker.
    return ok;
}

// Sends `c` at once up to `attempts` times and stops at the first answered try; attempts of 0 or
// less sends nothing and returns false.
bool Request(DeviceLink &link, const CommandData &c, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        if (i > 0) {
            // Checked only before a retry: once the link is no longer Open, later tries could only
            // fail, so asking again stops. With attempts 3 and two unanswered tries, the third
            // goes out only if the link is still open.
            if (!link.IsOpen())
                return false;
            KX_LOG("%s got no reply; asked again\n", c.name);
        }
        if (SendCommand(link, c, true))
            return true;
    }
    return false;
}

// Queues `c` for the worker whether or not the builder marks it queueable; false when the builder
// refused it or the queue is disabled.
bool QueueCommand(DeviceLink &link, const CommandData &c)
{
    if (!c.valid)
        return false;
    // Time-out 0 tells the worker to write without waiting for a reply, matching a command that
    // expects none.
    const bool ok = link.SendCtrlCommand(c.type, c.subcmd, c.optype, c.data.data(), c.length, false,
                                         c.readReply ? static_cast<int>(c.timeoutMs) : 0);
    KX_LOG("%s enqueued %s\n", c.name, ok ? "succeed" : "failed");
    return ok;
}

// With `immediately` false the command is queued only if its builder marks it queueable; otherwise
// SendCommand exchanges it at once.
bool DeviceLink::DSP_SOURCE_SWITCH(uint8_t sourceCode, bool immediately)
{
    return SendCommand(*this, cmd::DSP_SOURCE_SWITCH(sourceCode), immediately);
}

bool DeviceLink::Get_Source()
{
    // Queries pass true: their reply carries the asked-for values, so they always exchange on the
    // calling thread and never wait in the queue.
    return SendCommand(*this, cmd::Get_Source(), true);
}

bool DeviceLink::DSP_VOLUME(int gainDb, bool immediately)
{
    return SendCommand(*this, cmd::DSP_VOLUME(gainDb), immediately);
}

bool DeviceLink::Get_Volume()
{
    return SendCommand(*this, cmd::Get_Volume(), true);
}

bool DeviceLink::Get_SubVolume()
{
    return SendCommand(*this, cmd::Get_SubVolume(), true);
}

bool DeviceLink::DSP_MUTE(uint8_t mute, bool immediately)
{
    return SendCommand(*this, cmd::DSP_MUTE(mute), immediately);
}

bool DeviceLink::Get_Mute()
{
    return SendCommand(*this, cmd::Get_Mute(), true);
}

bool DeviceLink::DSP_FILTER(uint8_t scene, uint8_t source, uint8_t channel, uint8_t filter, uint8_t type,
                            uint16_t frequency, uint8_t slope, bool immediately)
{
    return SendCommand(*this, cmd::DSP_FILTER(scene, source, channel, filter, type, frequency, slope),
                    immediately);
}

bool DeviceLink::Get_Filter(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Filter(scene, source, first, last), true);
}

bool DeviceLink::DSP_EQ_CH(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t frequency,
                           float q, float gainDb, bool immediately)
{
    return SendCommand(*this, cmd::DSP_EQ_CH(scene, source, channel, band, frequency, q, gainDb), immediately);
}

bool DeviceLink::Get_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t firstBand, uint8_t lastBand)
{
    return SendCommand(*this, cmd::Get_EQ(scene, source, channel, firstBand, lastBand), true);
}

bool DeviceLink::DSP_DELAY_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                              const float *delaysMs, bool immediately)
{
    // delaysMs must hold last - first + 1 values in channel order; a null pointer becomes an empty
    // span and the command is not sent.
    return SendCommand(*this,
                    cmd::DSP_DELAY_CH(scene, source, first, last, Span(delaysMs, RangeSize(first, last))),
                    immediately);
}

bool DeviceLink::Get_Delay(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Delay(scene, source, first, last), true);
}

bool DeviceLink::DSP_TRIM_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                             const float *attenuationDb, bool immediately)
{
    // The trim format is read when the frame is built, so a queued edit keeps the byte layout in
    // force at queueing time even if State().trim_two_byte changes before the worker sends it.
    return SendCommand(*this,
                    cmd::DSP_TRIM_CH(scene, source, first, last, Span(attenuationDb, RangeSize(first, last)),
                                     state_.trim_two_byte.load()),
                    immediately);
}

bool DeviceLink::Get_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Trim(scene, source, first, last), true);
}

bool DeviceLink::DSP_MUTE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, const uint8_t *mutes,
                             bool immediately)
{
    return SendCommand(*this, cmd::DSP_MUTE_CH(scene, source, first, last, Span(mutes, RangeSize(first, last))),
                    immediately);
}

bool DeviceLink::Get_Mute_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Mute_Ch(scene, source, first, last), true);
}

bool DeviceLink::DSP_PHASE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                              const uint8_t *phases, bool immediately)
{
    return SendCommand(*this,
                    cmd::DSP_PHASE_CH(scene, source, first, last, Span(phases, RangeSize(first, last))),
                    immediately);
}

bool DeviceLink::Get_Phase(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Phase(scene, source, first, last), true);
}

bool DeviceLink::DSP_MIX_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                            const uint16_t *inputMasks, bool immediately)
{
    // As with trim, the mask width follows State().mix_format when the data is built, not when a
    // queued edit is finally written.
    return SendCommand(*this,
                    cmd::DSP_MIX_CH(scene, source, first, last, Span(inputMasks, RangeSize(first, last)),
                                    state_.mix_format.load()),
                    immediately);
}

bool DeviceLink::Get_Mix_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Mix_Ch(scene, source, first, last), true);
}

bool DeviceLink::DSP_CH_TYPE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, const uint8_t *roles,
                             bool immediately)
{
    return SendCommand(*this, cmd::DSP_CH_TYPE(scene, source, first, last, Span(roles, RangeSize(first, last))),
                    immediately);
}

bool DeviceLink::Get_CH_Type(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_CH_Type(scene, source, first, last), true);
}

bool DeviceLink::DSP_CH_LINK(uint8_t scene, uint8_t link, const uint8_t *pairs, size_t pairCount,
                             bool immediately)
{
    // pairCount counts pairs, not bytes: `pairs` must hold 2 * pairCount bytes, read by Pairs.
    return SendCommand(*this, cmd::DSP_CH_LINK(scene, link, Pairs(pairs, pairCount)), immediately);
}

bool DeviceLink::Get_CH_Link(uint8_t scene)
{
    return SendCommand(*this, cmd::Get_CH_Link(scene), true);
}

bool DeviceLink::DSP_CH_LOCK(uint8_t scene, uint8_t lock, bool immediately)
{
    return SendCommand(*this, cmd::DSP_CH_LOCK(scene, lock), immediately);
}

bool DeviceLink::Get_CH_Lock(uint8_t scene)
{
    return SendCommand(*this, cmd::Get_CH_Lock(scene), true);
}

bool DeviceLink::DSP_EQ_RESET(uint8_t scene, uint8_t source, const uint8_t *channels, size_t count,
                              bool immediately)
{
    // Channels come as an explicit list of `count` entries rather than a first..last range, so
    // gaps are allowed.
    return SendCommand(*this, cmd::DSP_EQ_RESET(scene, source, Span(channels, count)), immediately);
}

bool DeviceLink::DSP_EQ_BYPASS(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                               const uint8_t *bypass, bool immediately)
{
    return SendCommand(*this,
                    cmd::DSP_EQ_BYPASS(scene, source, first, last, Span(bypass, RangeSize(first, last))),
                    immediately);
}

bool DeviceLink::Get_PEQ_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_PEQ_Bypass(scene, source, first, last), true);
}

bool DeviceLink::INPUT_CH_PHASE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                const uint8_t *phases, bool immediately)
{
    return SendCommand(*this,
                    cmd::INPUT_CH_PHASE(scene, source, first, last, Span(phases, RangeSize(first, last))),
                    immediately);
}

bool DeviceLink::DSP_INPUT_MIX_CH_TRIM(uint8_t scene, uint8_t source, uint8_t inChannel, uint8_t firstOut,
                                       uint8_t lastOut, const uint8_t *levels, bool immediately)
{
    return SendCommand(*this,
                    cmd::DSP_INPUT_MIX_CH_TRIM(scene, source, inChannel, firstOut, lastOut,
                                               Span(levels, RangeSize(firstOut, lastOut))),
                    immediately);
}

bool DeviceLink::Get_Input_Mix_CH_Trim(uint8_t scene, uint8_t source, uint8_t inChannel, uint8_t firstOut,
                                       uint8_t lastOut)
{
    return SendCommand(*this, cmd::Get_Input_Mix_CH_Trim(scene, source, inChannel, firstOut, lastOut), true);
}

bool DeviceLink::Get_Ch_Solo(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return SendCommand(*this, cmd::Get_Ch_Solo(scene, source, first, last), true);
}

bool DeviceLink::Get_Spk_Config()
{
    return SendCommand(*this, cmd::Get_Spk_Config(), true);
}

bool DeviceLink::DSP_AMP_MUTE(uint8_t mute, bool immediately)
{
    return SendCommand(*this, cmd::DSP_AMP_MUTE(mute), immediately);
}

bool DeviceLink::Get_Amp_Mute()
{
    return SendCommand(*this, cmd::Get_Amp_Mute(), true);
}

bool DeviceLink::DSP_MEM_DATA(uint32_t address, uint32_t word, bool immediately)
{
    return SendCommand(*this, cmd::DSP_MEM_DATA(address, word), immediately);
}

bool DeviceLink::Get_Mem_Data(uint32_t address)
{
    return SendCommand(*this, cmd::Get_Mem_Data(address), true);
}

bool DeviceLink::DSP_REM_OUT(uint8_t remOut1, uint8_t remOut2, bool immediately)
{
    return SendCommand(*this, cmd::DSP_REM_OUT(remOut1, remOut2), immediately);
}

bool DeviceLink::Get_Rem_Out()
{
    return SendCommand(*this, cmd::Get_Rem_Out(), true);
}

bool DeviceLink::DSP_CROSS_SOURCE_MIX(uint8_t scene, uint8_t source, uint8_t channel, uint8_t viceSource,
                                      uint8_t viceChannel, uint8_t viceGain, bool immediately)
{
    return SendCommand(*this,
                    cmd::DSP_CROSS_SOURCE_MIX(scene, source, channel, viceSource, viceChannel, viceGain),
                    immediately);
}

bool DeviceLink::Get_Cross_Source_Mix(uint8_t scene, uint8_t source, uint8_t channel)
{
    return SendCommand(*this, cmd::Get_Cross_Source_Mix(scene, source, channel), true);
}

bool DeviceLink::DSP_SPK_OHM(uint8_t selector, bool immediately)
{
    return SendCommand(*this, cmd::DSP_SPK_OHM(selector), immediately);
}

bool DeviceLink::Get_Spk_Ohm()
{
    return SendCommand(*this, cmd::Get_Spk_Ohm(), true);
}

bool DeviceLink::DSP_OUPUT_BRIDGE(uint8_t scene, uint8_t source, const uint8_t *bridges, size_t count,
                                  bool immediately)
{
    // `count` bridge values are read from `bridges`; unlike the range commands the length is given
    // directly.
    return SendCommand(*this, cmd::DSP_OUPUT_BRIDGE(scene, source, Span(bridges, count)), immediately);
}

bool DeviceLink::Get_Output_Bridge(uint8_t scene, uint8_t source, uint8_t count)
{
    return SendCommand(*this, cmd::Get_Output_Bridge(scene, source, count), true);
}

bool DeviceLink::SaveScene(uint8_t scene, uint8_t immediately)
{
    // Its `immediately` argument is passed to the builder as command data; it does not decide
    // queueing, since the send is always at once.
    return SendCommand(*this, cmd::SaveScene(scene, immediately), true);
}

bool DeviceLink::ReadScene(uint8_t fromScene, uint8_t toScene)
{
    return SendCommand(*this, cmd::ReadScene(fromScene, toScene), true);
}

bool DeviceLink::DeleteScene(uint8_t scene)
{
    return SendCommand(*this, cmd::DeleteScene(scene), true);
}

bool DeviceLink::SetSceneName(uint8_t scene, const uint8_t *name, size_t length)
{
    // `name` must hold `length` bytes; a null name becomes an empty span, whatever `length` says.
    return SendCommand(*this, cmd::SetSceneName(scene, Span(name, length)), true);
}

bool DeviceLink::Get_Scene_Name(uint8_t scene)
{
    return SendCommand(*this, cmd::Get_Scene_Name(scene), true);
}

bool DeviceLink::Get_Scene_Id()
{
    return SendCommand(*this, cmd::Get_Scene_Id(), true);
}

bool DeviceLink::Get_Valid_Scenes()
{
    return SendCommand(*this, cmd::Get_Valid_Scenes(), true);
}

bool DeviceLink::Hand_Connect()
{
    return SendCommand(*this, cmd::Hand_Connect(), true);
}

bool DeviceLink::PC_Connect(uint8_t on)
{
    // Always exchanged at once; 0 is the goodbye that CloseHIDDevice may send before closing.
    return SendCommand(*this, cmd::PC_Connect(on), true);
}

bool DeviceLink::Factory_Reset()
{
    return SendCommand(*this, cmd::Factory_Reset(), true);
}

bool DeviceLink::Set_Acc(int delay, bool immediately)
{
    // Like the DSP edits, `immediately` matters only if the builder marks this command queueable.
    return SendCommand(*this, cmd::Set_Acc(delay), immediately);
}

bool DeviceLink::Get_Acc()
{
    return SendCommand(*this, cmd::Get_Acc(), true);
}

} // namespace kx
