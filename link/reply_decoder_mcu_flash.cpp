// MCU replies (CMD_MCU) and stored-scene replies (CMD_FLASH).
#include <algorithm>
#include <memory>

#include "link/command_data.h"
#include "link/frame.h"
#include "link/payload_view.h"
#include "link/reply_decoder.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"

namespace kx {

// Decodes MCU replies. Only HANDSHAKE and ACC act, and only on OP_UPDATE.
void ReplyDecoder::mcu_ack_process(uint8_t len, const uint8_t *payload)
{
    const PayloadView p(len, payload);
    if (!p.Need(1, "mcu_ack_process"))
        return;
    const uint8_t op = p[1];
    switch (p[0]) {
    case mcu::HANDSHAKE:
        KX_LOG("MCU_HANDSHAKE\n");
        if (op != OP_UPDATE || !p.Need(2, "mcu_ack_process"))
            break;
        // A refusal needs only p[2]. It clears the normal-mode flag and notifies the main window
        // without a record. An accepted handshake also needs the model and both versions at 3..5.
        if (p[2] == HANDSHAKE_REFUSED) {
            state_.mcu_is_normal_mode.store(false);
            PostMessage(windows_.main.load(), WM_HANDSHAKE_REFUSED, 0, 0);
            break;
        }
        if (!p.Need(5, "mcu_ack_process"))
            break;
        {
            auto rec = std::make_unique<HandshakeReply>();
            rec->model = p[3];
            rec->mainVersion = p[4];
            rec->slaveVersion = p[5];
            // The atomics are stored before the record is posted. For example, bytes 05 01 29 give
            // model 5, main version 1 and slave version 41, that is, 1.41.
            state_.model.store(rec->model);
            state_.main_version.store(rec->mainVersion);
            state_.slave_version.store(rec->slaveVersion);
            state_.mcu_is_normal_mode.store(true);
            KX_LOG("model = %d, master verion = %d, slave verion = %d\n", rec->model, rec->mainVersion,
                   rec->slaveVersion);
            PostMessage(windows_.main.load(), WM_READ_MCU_VALUE, mcu::HANDSHAKE, 0, std::move(rec));
        }
        break;
    case mcu::ACC:
        if (op == OP_UPDATE && p.Need(2, "mcu_ack_process")) {
            // The ACC byte is signed, so 0xFB posts -5.
            KX_LOG("MCU_ACC OP=0x%x, delay = %d\n", op, p.Signed(2));
            PostMessage(windows_.main.load(), WM_READ_MCU_VALUE, mcu::ACC, p.Signed(2));
        }
        break;
    default:
        break;
    }
}

// Decodes stored-scene replies. Save and delete confirmations and the current scene id go to the
// scene window. Scene names and the valid-scene mask go to the main window.
void ReplyDecoder::flash_ack_process(uint8_t len, const uint8_t *payload)
{
    const PayloadView p(len, payload);
    if (!p.Need(1, "flash_ack_process"))
        return;
    const uint8_t op = p[1];
    switch (p[0]) {
    case flash::SAVE_SCENE:
    case flash::DELETE_SCENE:
        // Only a ready acknowledgement that carries a scene byte posts. p[3] is the scene, and the
        // message id tells a save from a delete.
        if (op == OP_ACK && p.Need(2, "flash_ack_process") && p[2] == ACK_READY &&
            p.Need(3, "flash_ack_process")) {
            const uint32_t id = p[0] == flash::SAVE_SCENE ? WM_READ_SENCE_VALUE : WM_SENCE_DELETED;
            PostMessage(windows_.scene.load(), id, p[3], 0);
        }
        break;
    case flash::SCENE_NAME:
        if (op == OP_UPDATE && p.Need(2 + kSceneNameBytes, "flash_ack_process")) {
            auto rec = std::make_unique<SceneNameReply>();
            // The wire index is one-based and the record's index is zero-based, so slot 1 arrives
            // as 0.
            rec->index = p[2] - 1;
            bool erased = true;
            for (size_t i = 0; i < rec->name.size(); ++i) {
                rec->name[i] = p[3 + i];
                // erased stays true only while every byte so far has its low bit set, so an
                // all-0xFF name, like any all-odd name, is cleared.
                erased = erased && (rec->name[i] & 1);
            }
            // Erased flash reads 0xFF: such a slot has no name.
            if (erased)
                rec->name.fill(0);
            // The whole line is built first and written once, so all the name bytes land on one
            // log line.
            diaglog::Line line;
            line.Add("scene_name->index(%d), name -->> ", rec->index);
            for (uint8_t c : rec->name)
                line.Add("%02x ", c);
            line.Add("\n");
            line.Write();
            PostMessage(windows_.main.load(), WM_READ_SENCE_VALUE, flash::SCENE_NAME, 0, std::move(rec));
        }
        break;
    case flash::SCENE_ID:
        if (op == OP_UPDATE && p.Need(2, "flash_ack_process")) {
            KX_LOG("FLASH_SCENE_ID current scene id = %d\n", p[2]);
            PostMessage(windows_.scene.load(), WM_SENCE_ID, flash::SCENE_ID, p[2]);
        }
        break;
    case flash::SCENE_VALID:
        if (op == OP_UPDATE && p.Need(3, "flash_ack_process")) {
            // Two bytes, big-endian. For example, 01 02 gives mask 258.
            const int32_t mask = p[2] * 256 + p[3];
            KX_LOG("FLASH_SCENE_VALID valid scene = %d\n", mask);
            PostMessage(windows_.main.load(), WM_READ_SENCE_VALUE, flash::SCENE_VALID, 0,
                        std::make_unique<IntReply>(mask));
        }
        break;
    default:
        break;
    }
}

} // namespace kx
