#pragma once
// Stands between the frame parser and whoever receives the frames, and notes
// whether the reply an exchange waits for has come: a frame of the
// command's packet type that names the command. Other frames (a late reply
// of an earlier exchange, a report the amplifier sends on its own) pass on
// just the same but do not answer the exchange. Used under the exchange lock.
#include "link/frame.h"
#include "link/frame_parser.h"

#include <cstdint>

namespace kx {

class ReplyWatch final : public FrameSink {
public:
    explicit ReplyWatch(FrameSink *target) : target_(target) {}
    void SetTarget(FrameSink *target) { target_ = target; }

    void Expect(uint8_t type, uint8_t subcmd)
    {
        type_ = type;
        subcmd_ = subcmd;
        seen_ = false;
    }
    bool Seen() const { return seen_; }

    void OnDspFrame(uint8_t len, const uint8_t *payload) override
    {
        Note(CMD_DSP, len, payload);
        if (target_)
            target_->OnDspFrame(len, payload);
    }
    void OnFlashFrame(uint8_t len, const uint8_t *payload) override
    {
        Note(CMD_FLASH, len, payload);
        if (target_)
            target_->OnFlashFrame(len, payload);
    }
    void OnMcuFrame(uint8_t len, const uint8_t *payload) override
    {
        Note(CMD_MCU, len, payload);
        if (target_)
            target_->OnMcuFrame(len, payload);
    }

private:
    // The cross-source mix has a second reply form under its own id.
    static constexpr uint8_t kCrossSourceMix = 71, kCrossSourceMixSecondForm = 77;

    void Note(uint8_t type, uint8_t len, const uint8_t *payload)
    {
        if (len < 2 || type != type_)
            return;
        const uint8_t id = payload[0];
        if (id == subcmd_ || (subcmd_ == kCrossSourceMix && id == kCrossSourceMixSecondForm))
            seen_ = true;
    }

    FrameSink *target_;
    uint8_t type_ = 0;
    uint8_t subcmd_ = 0;
    bool seen_ = false;
};

} // namespace kx
