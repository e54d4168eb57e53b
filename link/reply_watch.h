#pragma once
// Stands between the frame parser and whoever receives the frames, and
// decides what each frame is:
//  - the reply the exchange in progress waits for: a frame of the command's
//    packet type naming the command; passed on, and the exchange has its
//    answer;
//  - a late value, the answer to a query whose exchange gave up waiting
//    for it: dropped, for it tells of the amplifier as it was then and would
//    overwrite what the user changed since (an acknowledgement, which tells
//    nothing of the kind, passes);
//  - anything else (a report the amplifier sends on its own, a further frame
//    of an answer): passed on.
// A query still owed its value when another of its kind is asked takes the
// first value to come as its answer; one whose value was lost on the way
// leaves a debt no later frame of that kind can be told apart from, so the
// count is kept per query and settled one frame at a time.
// Used under the exchange lock.
#include "link/command_data.h"
#include "link/frame.h"
#include "link/frame_parser.h"
#include "platform/log/diag_log.h"

#include <cstdint>
#include <map>

namespace kx {

class ReplyWatch final : public FrameSink {
public:
    explicit ReplyWatch(FrameSink *target) : target_(target) {}
    void SetTarget(FrameSink *target) { target_ = target; }

    // A command that is answered went out: a query is owed its value.
    void Sent(uint8_t type, uint8_t subcmd, uint8_t optype)
    {
        if (optype == OP_GET)
            ++owed_[Key(type, subcmd)];
    }
    // The exchange in progress waits for the reply to this command.
    void Expect(uint8_t type, uint8_t subcmd, uint8_t optype)
    {
        expected_ = Key(type, subcmd);
        expectedQuery_ = optype == OP_GET;
        seen_ = false;
    }
    // The exchange is over, answered or not.
    void Done() { expected_ = kNone; }
    bool Seen() const { return seen_; }
    // A new connection owes nothing.
    void Forget()
    {
        owed_.clear();
        expected_ = kNone;
    }

    void OnDspFrame(uint8_t len, const uint8_t *payload) override
    {
        if (Pass(CMD_DSP, len, payload) && target_)
            target_->OnDspFrame(len, payload);
    }
    void OnFlashFrame(uint8_t len, const uint8_t *payload) override
    {
        if (Pass(CMD_FLASH, len, payload) && target_)
            target_->OnFlashFrame(len, payload);
    }
    void OnMcuFrame(uint8_t len, const uint8_t *payload) override
    {
        if (Pass(CMD_MCU, len, payload) && target_)
            target_->OnMcuFrame(len, payload);
    }

private:
    static constexpr int kNone = -1;
    // The cross-source mix has a second reply form under its own id.
    static int Key(uint8_t type, uint8_t subcmd)
    {
        return type << 8 | (subcmd == dsp::CROSS_SOURCE_MIX_CS47048 ? dsp::CROSS_SOURCE_MIX : subcmd);
    }

    bool Pass(uint8_t type, uint8_t len, const uint8_t *payload)
    {
        if (len < 3)
            return true;
        const int key = Key(type, payload[0]);
        if (payload[1] == OP_UPDATE) {
            const auto owed = owed_.find(key);
            if (owed != owed_.end() && owed->second > 0) {
                --owed->second;
                if (key == expected_ && expectedQuery_) {
                    seen_ = true;
                    return true;
                }
                KX_LOG("late value type %u subcmd 0x%02x dropped: its query gave up waiting\n", unsigned(type),
                       unsigned(payload[0]));
                return false;
            }
        }
        if (key == expected_)
            seen_ = true;
        return true;
    }

    FrameSink *target_;
    std::map<int, int> owed_;   // replies owed per command, oldest first
    int expected_ = kNone;
    bool expectedQuery_ = false;
    bool seen_ = false;
};

} // namespace kx
