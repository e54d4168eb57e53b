// DSP replies (packet type CMD_DSP).
#include "link/reply_decoder.h"

#include <algorithm>
#include <memory>

#include "link/command_data.h"
#include "link/frame.h"
#include "link/payload_view.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"

namespace kx {
namespace {

// Pairs a reply's view with the main window, so each case can post in one call. It holds a
// reference to the view, so it lives only inside dsp_ack_process.
class DspReply {
public:
    DspReply(const PayloadView &p, WindowHandle main) : p_(p), main_(main) {}

    uint8_t id() const { return p_[0]; }

    bool Need(size_t lastIndex) const { return p_.Need(lastIndex, "dsp_ack_process"); }

    // A scalar travels in the second message parameter with no record. A record travels owned,
    // with that parameter set to 0. Both use the command byte as the first parameter.
    void Scalar(intptr_t value) const { PostMessage(main_, WM_READ_DSP_VALUE, id(), value); }
    void Record(std::unique_ptr<MessageRecord> r) const
    {
        PostMessage(main_, WM_READ_DSP_VALUE, id(), 0, std::move(r));
    }

    // Calls `each(channel, k)` for channels F..T (p[4], p[5]) whose entry of
    // `width` bytes at `first + width * k` the frame carried in full.
    template <typename F>
    void PerChannel(size_t first, size_t width, F each) const
    {
        // Need(5) guarantees that F and T are present. If T is below F, the loop posts nothing.
        if (!Need(5))
            return;
        const int from = p_[4], to = p_[5];
        for (int c = from; c <= to; ++c) {
            // Entries are packed from F. For example, with width 8, F 2 and T 3, channel 2 is read
            // from bytes 6..13 and channel 3 from bytes 14..21.
            const size_t u = first + width * size_t(c - from);
            // Channels before the first incomplete entry are still posted, but none after it.
            if (!p_.Has(u + width - 1)) {
                KX_LOG("dsp_ack_process: cmd(0x%02x) frame ends before channel %d\n", id(), c);
                return;
            }
            each(c, u);
        }
    }

    // Bytes of channels F..T starting at `first`, stored by channel number
    // into a 16-entry array. Returns the last channel stored (from - 1: none).
    template <typename Array>
    int ChannelBytes(int from, int to, size_t first, Array &out) const
    {
        int last = from - 1;
        for (int c = from; c <= to; ++c) {
            const size_t u = first + size_t(c - from);
            // Channel numbers index the array directly, so a channel beyond the array stops the
            // copy just as a byte the frame did not carry does.
            if (c >= int(out.size()) || !p_.Has(u))
                break;
            out[size_t(c)] = static_cast<typename Array::value_type>(p_[u]);
            last = c;
        }
        return last;
    }

    const PayloadView &p_;
    WindowHandle main_;
};

// Used by the one-byte-per-channel commands. Each channel in F..T becomes its own record, holding
// the scene from p[2] and the channel's byte taken from index 6 onward.
void PerChannelValue(const DspReply &r)
{
    const PayloadView &p = r.p_;
    r.PerChannel(6, 1, [&](int c, size_t u) {
        auto rec = std::make_unique<ChannelValueReply>();
        rec->scene = p[2];
        rec->channel = c;
        rec->value = p[u];
        r.Record(std::move(rec));
    });
}

} // namespace

// Decodes one DSP reply by its command byte. Most commands post only on OP_UPDATE. VOLUME and
// CH_TYPE log OP_ACK, and EQ_RESET and DSP_STATUS log any operation.
void ReplyDecoder::dsp_ack_process(uint8_t len, const uint8_t *payload)
{
    const PayloadView p(len, payload);
    if (!p.Has(1)) {
        KX_LOG("dsp_ack_process: frame without command and operation\n");
        return;
    }
    KX_LOG("dsp_ack_process: cmd(0x%08x)\n", static_cast<unsigned>(p[0]));
    // The main window is loaded once, so every post made for this reply goes to the same window
    // even if the handle changes in the meantime.
    const DspReply r(p, windows_.main.load());
    const uint8_t op = p[1];
    const bool update = op == OP_UPDATE;

    switch (p[0]) {
    case dsp::SOURCE_SWITCH:
    case dsp::MUTE:
    case dsp::AMP_MUTE:
    case dsp::SPK_OHM:
        // These four commands post one unsigned byte. VOLUME and SUBWOOFER_VOLUME below
        // sign-extend theirs instead, so 0xF6 posts -10.
        if (update && r.Need(2))
            r.Scalar(p[2]);
        break;
    case dsp::VOLUME:
        if (op == OP_ACK) {
            KX_LOG("DSP_VOLUME OP_ACK\n");
        } else if (update && r.Need(2)) {
            KX_LOG("DSP_VOLUME OP_UPDATE, MVol = %d\n", p.Signed(2));
            r.Scalar(p.Signed(2));
        }
        break;
    case dsp::SUBWOOFER_VOLUME:
        if (update && r.Need(2))
            r.Scalar(p.Signed(2));
        break;
    case dsp::FILTER:
        if (update)
            r.PerChannel(6, 8, [&](int c, size_t u) {
                auto rec = std::make_unique<FilterReply>();
                rec->scene = p[2];
                rec->channel = c;
                rec->hpType = p[u];
                rec->hpFreq = p.U16(u + 1);
                rec->hpSlope = p[u + 3];
                rec->lpType = p[u + 4];
                rec->lpFreq = p.U16(u + 5);
                rec->lpSlope = p[u + 7];
                r.Record(std::move(rec));
            });
        break;
    case dsp::EQ_CH:
        if (update && r.Need(6)) {
            // One channel (p[4]) with bands p[5]..p[6], each band six bytes, starting at index 7.
            const int first = p[5], last = p[6];
            for (int b = first; b <= last; ++b) {
                const size_t u = 7 + 6 * size_t(b - first);
                if (!p.Has(u + 5)) {
                    KX_LOG("dsp_ack_process: DSP_EQ_CH frame ends before band %d\n", b);
                    break;
                }
                auto rec = std::make_unique<EqBandReply>();
                rec->scene = p[2];
                rec->channel = p[4];
                rec->band = b;
                rec->freq = p.U16(u);
                // Q is a whole part plus hundredths, and gain is a whole part plus tenths minus an
                // 18 dB offset. For example, bytes 01 32 give Q 1.5, and bytes 12 05 give a gain
                // of 0.5 dB.
                rec->q = static_cast<float>(p[u + 2] + p[u + 3] / 100.0);
                rec->gain = static_cast<float>(p[u + 4] + p[u + 5] / 10.0 - 18.0);
                r.Record(std::move(rec));
            }
        }
        break;
    case dsp::DELAY_CH:
        if (update)
            r.PerChannel(6, 3, [&](int c, size_t u) {
                auto rec = std::make_unique<ChannelFloatReply>();
                rec->scene = p[2];
                rec->channel = c;
                // Delay is a whole part plus a big-endian thousandths word. For example, bytes 02
                // 01 F4 give 2.5.
                rec->value = static_cast<float>(p[u] + p.U16(u + 1) / 1000.0);
                r.Record(std::move(rec));
            });
        break;
    case dsp::TRIM_CH:
        if (update) {
            // The trim width is read once per reply, so every channel in the reply is decoded the
            // same way. Two-byte trims carry only a magnitude and are negated, so 03 32 gives
            // -3.5. One-byte trims are signed.
            const bool twoByte = state_.trim_two_byte.load();
            r.PerChannel(6, twoByte ? 2 : 1, [&](int c, size_t u) {
                auto rec = std::make_unique<ChannelFloatReply>();
                rec->scene = p[2];
                rec->channel = c;
                rec->value = twoByte ? static_cast<float>(-(p[u] + p[u + 1] / 100.0))
                                     : static_cast<float>(p.Signed(u));
                r.Record(std::move(rec));
            });
        }
        break;
    case dsp::CH_TYPE:
        if (op == OP_ACK)
            KX_LOG("DSP_CH_TYPE OP_ACK\n");
        else if (update)
            PerChannelValue(r);
        break;
    case dsp::MUTE_CH:
    case dsp::PHASE_CH:
    case dsp::EQ_BYPASS:
    case dsp::CH_SOLO:
        if (update)
            PerChannelValue(r);
        break;
    case dsp::MIX_CH:
        if (update) {
            // The mix format is also read once per reply. From 9 upward, each input mask is a
            // big-endian two-byte word; below 9 it is one byte.
            const bool wide = state_.mix_format.load() >= 9;
            r.PerChannel(6, wide ? 2 : 1, [&](int c, size_t u) {
                auto rec = std::make_unique<MixReply>();
                rec->scene = p[2];
                rec->source = p[3];
                rec->channel = c;
                rec->inputMask = wide ? p.U16(u) : p[u];
                r.Record(std::move(rec));
            });
        }
        break;
    case dsp::CH_LINK:
        if (update && r.Need(3)) {
            // The pair count is half the device's output channel count, clamped to
            // kReplyLinkPairs. For example, 8 outputs need pair bytes at 4..7. If the reply does
            // not carry all of them, nothing is posted.
            const int count = std::clamp(state_.output_channel_count.load() / 2, 0, kReplyLinkPairs);
            if (count > 0 && !r.Need(4 + size_t(count) - 1))
                break;
            KX_LOG("scene(%d), link(%d)\n", p[2], p[3]);
            auto rec = std::make_unique<LinkReply>();
            rec->scene = p[2];
            rec->link = p[3];
            for (int i = 0; i < count; ++i)
                rec->pairs[size_t(i)] = p[4 + size_t(i)];
            r.Record(std::move(rec));
        }
        break;
    case dsp::CH_LOCK:
        if (update && r.Need(3)) {
            KX_LOG("scene(%d), lock(%d)\n", p[2], p[3]);
            auto rec = std::make_unique<LockReply>();
            rec->scene = p[2];
            rec->lock = p[3];
            r.Record(std::move(rec));
        }
        break;
    case dsp::EQ_RESET:
        // Logged only. p[2] reads as 0 when the frame is too short to carry it.
        KX_LOG("DSP_EQ_RESET OP=0x%x, scene =%d, \n", op, p[2]);
        break;
    case dsp::INPUT_CH_PHASE:
        if (update && r.Need(5)) {
            auto rec = std::make_unique<InputChannelsReply>();
            rec->scene = p[2];
            rec->source = p[3];
            rec->fromChannel = p[4];
            // A short frame narrows toChannel to the last channel actually stored.
            rec->toChannel = r.ChannelBytes(p[4], p[5], 6, rec->values);
            r.Record(std::move(rec));
        }
        break;
    case dsp::INPUT_MIX_CH_TRIM:
        if (update && r.Need(6)) {
            auto rec = std::make_unique<InputMixTrimReply>();
            rec->scene = p[2];
            rec->source = p[3];
            rec->inChannel = p[4];
            rec->fromOut = p[5];
            // Indexed from fromOut: shift so ChannelBytes stores at k = o - fromOut.
            rec->toOut = p[5] + r.ChannelBytes(0, p[6] - p[5], 7, rec->trims);
            r.Record(std::move(rec));
        }
        break;
    case dsp::SPK_CH_CONFIG:
        if (update && r.Need(2)) {
            KX_LOG("DSP_SPK_CH_CONFIG spk_cfg(0x%02x)\n", p[2]);
            r.Record(std::make_unique<IntReply>(p[2]));
        }
        break;
    case dsp::HPF_Q_FACT_MODE:
    case dsp::LPF_Q_FACT_MODE:
        if (update && r.Need(5)) {
            auto rec = std::make_unique<QFactorModeReply>();
            rec->scene = p[2];
            rec->source = p[3];
            rec->fromChannel = p[4];
            // The range is held in bytes: an empty range from channel 0 would
            // end at "channel -1", read as 255, so it is not posted.
            const int last = r.ChannelBytes(p[4], p[5], 6, rec->modes);
            if (last < 0) {
                KX_LOG("dsp_ack_process: cmd(0x%02x) carries no mode\n", p[0]);
                break;
            }
            rec->toChannel = static_cast<uint8_t>(last);
            r.Record(std::move(rec));
        }
        break;
    case dsp::FAC_PRESET:
    case dsp::SETUP_MODE:
        if (update && r.Need(2)) {
            KX_LOG(p[0] == dsp::FAC_PRESET ? "fac_preset mode = %d\n" : "setup_mode mode = %d\n", p[2]);
            r.Scalar(p[2]);
        }
        break;
    case dsp::MEM_DATA:
        // The address and word are little-endian four-byte values at 2..5 and 6..9. For example,
        // bytes 00 10 00 00 give address 0x1000. This reply goes to the memory window, not the
        // main one.
        if (update && r.Need(9)) {
            auto rec = std::make_unique<MemDataReply>();
            rec->address = p.U32LE(2);
            rec->word = p.U32LE(6);
            KX_LOG("DSP_MEM_DATA: addr(0x%08x), data(0x%08x)\n", rec->address, rec->word);
            PostMessage(windows_.memory.load(), WM_READ_MEM_VALUE, dsp::MEM_DATA, 0, std::move(rec));
        }
        break;
    case dsp::REM_OUT:
        if (update && r.Need(3))
            r.Record(std::make_unique<RemOutReply>(std::array<uint8_t, 2>{p[2], p[3]}));
        break;
    case dsp::DSP_STATUS:
        // Logged for any operation once p[2] is present, but posted only on OP_UPDATE.
        if (r.Need(2)) {
            KX_LOG("DSP_DSP_STATUS OP=0x%x, on_off = 0x%x\n", op, p[2]);
            if (update)
                r.Scalar(p[2]);
        }
        break;
    case dsp::CROSS_SOURCE_MIX:
        if (update && r.Need(7)) {
            auto rec = std::make_unique<CrossMixReply>();
            rec->scene = p[2];
            rec->source = p[3];
            rec->channel = p[4];
            rec->viceSource = p[5];
            rec->viceChannel = p[6];
            rec->viceGain = p[7];
            r.Record(std::move(rec));
        }
        break;
    // Uses the same record type as CROSS_SOURCE_MIX, but the vice source and vice channel come
    // before the channel, and no gain byte is read.
    case dsp::CROSS_SOURCE_MIX_CS47048:
        if (update && r.Need(6)) {
            auto rec = std::make_unique<CrossMixReply>();
            rec->scene = p[2];
            rec->source = p[3];
            rec->viceSource = p[4];
            rec->viceChannel = p[5];
            rec->channel = p[6];
            r.Record(std::move(rec));
        }
        break;
    case dsp::OUPUT_BRIDGE:
        if (update && r.Need(4)) {
            auto rec = std::make_unique<OutputBridgeReply>();
            rec->scene = p[2];
            rec->source = p[3];
            // The count byte p[4] is capped at kReplyBridgeBytes and again at the bytes the frame
            // actually carried. For example, a count of 6 with only two bytes after it stores 2.
            const size_t want = std::min<size_t>(p[4], kReplyBridgeBytes);
            size_t stored = 0;
            while (stored < want && p.Has(5 + stored)) {
                rec->bridges[stored] = p[5 + stored];
                ++stored;
            }
            rec->count = static_cast<uint8_t>(stored);
            r.Record(std::move(rec));
        }
        break;
    default:
        KX_LOG("!!! NOT SUPPORT MSG\n");
        break;
    }
}

} // namespace kx
