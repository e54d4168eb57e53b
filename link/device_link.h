#pragma once
// The connection to the amplifier: one HID handle, the write and read paths,
// the frame parser fed by every read, and a command queue drained by the
// worker thread "McuCmdThread".
//
// One exchange at a time: a command's write and its reply's read happen
// under one exchange lock, whether the worker, the GUI thread or a
// background thread sends. Replies are decoded on the thread that read them
// and reach windows only as posted messages.
#include "link/byte_ring.h"
#include "link/command_queue.h"
#include "link/device_state.h"
#include "link/exchange_lock.h"
#include "link/frame.h"
#include "link/frame_parser.h"
#include "link/link_windows.h"
#include "link/reply_decoder.h"
#include "link/reply_watch.h"
#include "platform/hid/hid_device.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kx {

inline constexpr uint16_t kAmplifierVendorId = 0x0483;
inline constexpr uint16_t kAmplifierProductId = 0x5750;
inline constexpr int kReplyTimeoutMs = 10000;   // default wait for a reply
inline constexpr int kWriteWaitMs = 2000;       // a sender waits this long beyond the exchange in progress
inline constexpr int kWorkerPollMs = 5;         // worker's idle poll of the queue
// A queued edit goes out this often at most while the amplifier does not
// answer it; then the user is told.
inline constexpr int kQueuedEditAttempts = 2;

// Where the connection is in its life; one value, changed by compare-and-set:
//   Closed  -> Opening   Open() begins (it holds the exchange lock throughout)
//   Opening -> Open      the handle is ready
//   Opening -> Closed    opening failed
//   Opening -> Closing   a close asked during the open: the open completes, then the close
//   Open    -> Closing   a close asked (CloseHIDDevice, Open over an open link, destruction):
//                        exchanges in flight end at their next read slice, new ones are refused
//   Closing -> Closed    the handle closed, by whoever next holds the exchange lock
// The queue switch and the worker's life are apart from it: the controller
// turns the queue on and off whatever the connection does, and the worker
// runs from the link's construction to its destruction, across connections.
enum class LinkState : uint8_t { Closed, Opening, Open, Closing };
const char *LinkStateName(LinkState state);

struct LinkOptions {
    // Makes the handle Open uses; required.
    HidDeviceFactory deviceFactory;
    // Maps a requested time-out in ms to the one actually waited. Tests
    // shrink the long reply time-outs with it; empty means unchanged.
    std::function<int(int)> timeoutPolicy;
};

class DeviceLink {
public:
    explicit DeviceLink(LinkOptions options);
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    // Opens the amplifier (an open handle is closed first, without a
    // goodbye). On failure the link stays closed and LastOpenError() says
    // why. A close asked while this runs closes the new handle right after.
    [[nodiscard]] bool Open();
    bool IsOpen() const { return lifecycle_.load() == LinkState::Open; }
    LinkState Lifecycle() const { return lifecycle_.load(); }
    HidOpenError LastOpenError() const { return lastOpenError_.load(); }
    // Ends any read in progress, optionally says goodbye (PC_Connect 0),
    // closes; returns once the handle is closed. Asked during an Open, it
    // waits for that open and closes what it opened.
    void CloseHIDDevice(bool sayGoodbye);

    // immediately: write the command and, when timeoutMs > 0, read its reply,
    // on the calling thread under the exchange lock. Reports are read until
    // the reply has come (a frame of the command's type naming the command)
    // or the time is up; what else arrives meanwhile is decoded as usual.
    // True when the write succeeded and (if a read was asked for) the reply
    // came.
    // Otherwise: queue it for the worker; false when the queue is disabled
    // (the command is dropped). The worker waits kReplyTimeoutMs per reply;
    // an edit that could not have the link in time waits for it to be free,
    // one not answered goes out again (kQueuedEditAttempts in all), and one
    // that still did not reach the amplifier, or found the link closed, is
    // posted to the main window as WM_EDIT_NOT_SENT.
    [[nodiscard]] bool SendCtrlCommand(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                                       bool immediately = true, int timeoutMs = kReplyTimeoutMs);
    // Reads one report and feeds it to the parser; a frame left half way
    // is read on to its end within the time. True when bytes arrived.
    [[nodiscard]] bool ReadHIDData(int timeoutMs);

    void EnableQueue() { queueEnabled_.store(true); }
    void DisableQueue() { queueEnabled_.store(false); }
    bool QueueEnabled() const { return queueEnabled_.load(); }
    size_t QueuedCount() const { return queue_.Size(); }
    // Queued commands the worker has exchanged since the link was made: who
    // queued some tells from it when they have all been answered.
    uint64_t WorkerExchanges() const { return workerExchanges_.load(); }
    // Queued edits still waiting or on their way (the worker is busy with one).
    bool EditsPending() const { return delivering_.load() || queue_.Size() > 0; }

    DeviceState &State() { return state_; }
    const DeviceState &State() const { return state_; }
    LinkWindows &Windows() { return windows_; }
    ReplyDecoder &Decoder() { return decoder_; }
    // Diverts the parsed frames from the reply decoder (tests watch them so);
    // null gives them back to the decoder.
    void SetFrameSink(FrameSink *sink);

    int LastReadLength() const { return lastReadLength_.load(); }

    // --- command catalogue ---
    // One method per command, named after it (queries as Get_...). Writes
    // with `immediately` false are queued for the worker (dropped while the
    // queue is disabled); all others exchange at once with the command's
    // reply time-out. False: not sent, or no reply arrived.
    // Lists of a range hold one value per channel first..last; `pairs`
    // holds pairCount (from, to) byte pairs.
    // --- DSP (type 1) ---
    [[nodiscard]] bool DSP_SOURCE_SWITCH(uint8_t sourceCode, bool immediately);
    [[nodiscard]] bool Get_Source();
    [[nodiscard]] bool DSP_VOLUME(int gainDb, bool immediately);
    [[nodiscard]] bool Get_Volume();
    [[nodiscard]] bool Get_SubVolume();
    [[nodiscard]] bool DSP_MUTE(uint8_t mute, bool immediately);
    [[nodiscard]] bool Get_Mute();
    [[nodiscard]] bool DSP_FILTER(uint8_t scene, uint8_t source, uint8_t channel, uint8_t filter,
                                  uint8_t type, uint16_t frequency, uint8_t slope, bool immediately);
    [[nodiscard]] bool Get_Filter(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool DSP_EQ_CH(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band,
                                 uint16_t frequency, float q, float gainDb, bool immediately);
    [[nodiscard]] bool Get_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t firstBand,
                              uint8_t lastBand);
    [[nodiscard]] bool DSP_DELAY_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                    const float *delaysMs, bool immediately);
    [[nodiscard]] bool Get_Delay(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    // `attenuationDb` is m = -trim; the hundredths byte follows State().trim_two_byte.
    [[nodiscard]] bool DSP_TRIM_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                   const float *attenuationDb, bool immediately);
    [[nodiscard]] bool Get_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool DSP_MUTE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                   const uint8_t *mutes, bool immediately);
    [[nodiscard]] bool Get_Mute_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool DSP_PHASE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                    const uint8_t *phases, bool immediately);
    [[nodiscard]] bool Get_Phase(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    // Mask width follows State().mix_format.
    [[nodiscard]] bool DSP_MIX_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                  const uint16_t *inputMasks, bool immediately);
    [[nodiscard]] bool Get_Mix_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool DSP_CH_TYPE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                   const uint8_t *roles, bool immediately);
    [[nodiscard]] bool Get_CH_Type(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool DSP_CH_LINK(uint8_t scene, uint8_t link, const uint8_t *pairs, size_t pairCount,
                                   bool immediately);
    [[nodiscard]] bool Get_CH_Link(uint8_t scene);
    [[nodiscard]] bool DSP_CH_LOCK(uint8_t scene, uint8_t lock, bool immediately);
    [[nodiscard]] bool Get_CH_Lock(uint8_t scene);
    [[nodiscard]] bool DSP_EQ_RESET(uint8_t scene, uint8_t source, const uint8_t *channels, size_t count,
                                    bool immediately);
    [[nodiscard]] bool DSP_EQ_BYPASS(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                     const uint8_t *bypass, bool immediately);
    [[nodiscard]] bool Get_PEQ_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool INPUT_CH_PHASE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                      const uint8_t *phases, bool immediately);
    [[nodiscard]] bool DSP_INPUT_MIX_CH_TRIM(uint8_t scene, uint8_t source, uint8_t inChannel,
                                             uint8_t firstOut, uint8_t lastOut, const uint8_t *levels,
                                             bool immediately);
    [[nodiscard]] bool Get_Input_Mix_CH_Trim(uint8_t scene, uint8_t source, uint8_t inChannel,
                                             uint8_t firstOut, uint8_t lastOut);
    [[nodiscard]] bool Get_Ch_Solo(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
    [[nodiscard]] bool Get_Spk_Config();
    [[nodiscard]] bool DSP_AMP_MUTE(uint8_t mute, bool immediately);
    [[nodiscard]] bool Get_Amp_Mute();
    [[nodiscard]] bool DSP_MEM_DATA(uint32_t address, uint32_t word, bool immediately);
    [[nodiscard]] bool Get_Mem_Data(uint32_t address);
    [[nodiscard]] bool DSP_REM_OUT(uint8_t remOut1, uint8_t remOut2, bool immediately);
    [[nodiscard]] bool Get_Rem_Out();
    [[nodiscard]] bool DSP_CROSS_SOURCE_MIX(uint8_t scene, uint8_t source, uint8_t channel,
                                            uint8_t viceSource, uint8_t viceChannel, uint8_t viceGain,
                                            bool immediately);
    [[nodiscard]] bool Get_Cross_Source_Mix(uint8_t scene, uint8_t source, uint8_t channel);
    [[nodiscard]] bool DSP_SPK_OHM(uint8_t selector, bool immediately);
    [[nodiscard]] bool Get_Spk_Ohm();
    [[nodiscard]] bool DSP_OUPUT_BRIDGE(uint8_t scene, uint8_t source, const uint8_t *bridges, size_t count,
                                        bool immediately);
    [[nodiscard]] bool Get_Output_Bridge(uint8_t scene, uint8_t source, uint8_t count);

    // --- stored scenes (type 2), scene numbers 1..10 ---
    [[nodiscard]] bool SaveScene(uint8_t scene, uint8_t immediately);
    [[nodiscard]] bool ReadScene(uint8_t fromScene, uint8_t toScene);
    [[nodiscard]] bool DeleteScene(uint8_t scene);
    [[nodiscard]] bool SetSceneName(uint8_t scene, const uint8_t *name, size_t length);
    [[nodiscard]] bool Get_Scene_Name(uint8_t scene);
    [[nodiscard]] bool Get_Scene_Id();
    [[nodiscard]] bool Get_Valid_Scenes();

    // --- MCU (type 3) ---
    [[nodiscard]] bool Hand_Connect();
    [[nodiscard]] bool PC_Connect(uint8_t on);
    [[nodiscard]] bool Factory_Reset();
    [[nodiscard]] bool Set_Acc(int delay, bool immediately);
    [[nodiscard]] bool Get_Acc();

    // --- end of command catalogue ---

private:
    // What became of one exchange.
    enum class Outcome {
        Answered,     // written, and its reply came (or none was asked for)
        NoReply,      // written, but no reply came in time
        Busy,         // another exchange kept the link past its time
        Gone,         // the link is closed or closing
        WriteFailed,  // the device refused the report
    };

    // Waits for the exchange lock on behalf of a write and a read of up to
    // readMs; gives up when the link closes.
    [[nodiscard]] ExchangeLock::Result AcquireExchange(int readMs);
    // Both expect the exchange lock held. A write goes out only while the
    // link is Open, except the close's own goodbye (`goodbye`, while Closing).
    [[nodiscard]] bool WriteLocked(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                                   bool goodbye = false);
    // Reads until the expected reply came (forReply) or no frame is left
    // half way; true when that happened (forReply) or bytes arrived.
    [[nodiscard]] bool ReadLocked(int timeoutMs, bool forReply);
    // Feeds one report's bytes to the parser.
    void TakeLocked(size_t count);
    // Takes in what arrived after its exchange gave up, so it is never read
    // as the answer to the next command (the reply watch drops it).
    void DrainLocked();
    [[nodiscard]] Outcome Exchange(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                                   int timeoutMs);
    // The worker's way with one queued edit.
    void Deliver(CommandRecord record);
    // The only writer of lifecycle_; false when the state was not `From`.
    template <LinkState From, LinkState To>
    bool Transit();
    // Open or Opening becomes Closing; false when there is nothing to close.
    bool RequestClose();
    // With the exchange lock held: finishes a pending close (Closing -> Closed).
    void CloseLocked(bool sayGoodbye);
    void WorkerLoop();
    int Effective(int timeoutMs) const;

    LinkOptions options_;
    DeviceState state_;
    LinkWindows windows_;
    ReplyDecoder decoder_{state_, windows_};

    std::atomic<LinkState> lifecycle_{LinkState::Closed};
    std::atomic<bool> queueEnabled_{false};
    std::atomic<bool> workerRunning_{true};   // false once the link is being destroyed
    std::atomic<uint64_t> workerExchanges_{0};
    std::atomic<bool> delivering_{false};     // the worker is busy with a queued edit
    std::atomic<HidOpenError> lastOpenError_{HidOpenError::None};
    std::atomic<int> lastReadLength_{0};

    CommandQueue queue_;
    ExchangeLock exchange_;
    // Guarded by exchange_:
    std::unique_ptr<HidDevice> device_;
    ByteRing ring_;
    std::array<uint8_t, kReportSize> receiveBuffer_{};
    ReplyWatch watch_{&decoder_};
    FrameParser parser_;

    std::thread worker_;
};

} // namespace kx
