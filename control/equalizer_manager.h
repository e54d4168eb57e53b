#pragma once
// The controller behind the main window: owns the live parameter set, the
// ten stored-scene sets and the device link; edits the model from the main
// window's controls, sends every change, keeps the controls in step and
// applies what the amplifier reports.
//
// GUI thread only. Worker threads it starts reach it through messages
// posted to the main window, never by calling into it.
//
// The class is split by concern: each block below has its own source file
// (control/<concern>.cpp) and keeps its state in its own private block.
#include "control/auto_eq_session.h"
#include "control/edits/band_edits.h"
#include "control/edits/edit_result.h"
#include "control/history/edit_history.h"
#include "control/history/tuning_change.h"
#include "control/scene_worker.h"
#include "dialogs/auto_eq_wnd.h"
#include "dialogs/scene_wnd.h"
#include "curve/curve_edit.h"
#include "link/device_link.h"
#include "link/reply_records.h"
#include "model/parameter_set.h"
#include "platform/core/message_bus.h"
#include "profiles/file_dialogs.h"
#include "profiles/scene_name_codec.h"
#include "profiles/scene_names.h"
#include "ui/paint_manager.h"

#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kx {

class EditInput;

class EqualizerManager {
public:
    explicit EqualizerManager(LinkOptions linkOptions);
    ~EqualizerManager();
    EqualizerManager(const EqualizerManager &) = delete;
    EqualizerManager &operator=(const EqualizerManager &) = delete;

    // Binds the main window's controls by name (any may be missing) and makes
    // the window the receiver of the link's replies. Called once, from the
    // main window's init hook.
    void Init(CPaintManagerUI *pm, WindowHandle mainWindow);

    ParameterSet &Live() { return live_; }
    const ParameterSet &Live() const { return live_; }
    // Cached set of stored scene 1..10; nullptr outside that range.
    ParameterSet *SceneSet(int scene);
    // Scene 0 is the live set, 1..10 the cached stored scenes.
    ParameterSet *SetForScene(int scene);
    DeviceLink &Link() { return *link_; }
    CPaintManagerUI *PaintManager() const { return pm_; }
    WindowHandle MainWindow() const { return mainWnd_; }

    // === edits: begin (control/apply_edit.cpp) ===
    // How the amplifier wants values framed, from its handshake.
    edits::WireFormat Wire() const;
    // An edit's commands go out queued, in order; one the link refuses is
    // logged with its name. Returns how many were queued.
    int Send(const edits::EditResult &result);
    // Sends, then shows every view the edit marked from the model. The edit
    // becomes an undo step, unless it shows what the amplifier reported.
    void Apply(const edits::EditResult &result);
    void RefreshViews(const edits::EditResult &result);
    // === edits: end ===

    // === undo, redo, A/B: begin (control/undo_redo.cpp) ===
    // Takes back the last step / makes the step undone last again: the
    // model, the window and the amplifier, which gets through the queue only
    // the commands of what differs. False when there is nothing to do, or a
    // transfer or read talks to the amplifier meanwhile.
    bool Undo();
    bool Redo();
    const history::EditHistory &History() const { return history_; }
    // Slots A (0) and B (1) each hold a whole tuning. Recalling one sends
    // only what differs from the live set, and is an undo step itself.
    static constexpr int kTuningSlots = 2;
    void StoreTuning(int slot);
    bool HasTuning(int slot) const;
    bool RecallTuning(int slot);
    // The last recall: commands sent, and how long until the amplifier had
    // answered them all (the window shows it when done).
    struct TuningSwitch {
        int slot = -1;
        int commands = 0;
        double ms = 0;
        bool done = true;
    };
    const TuningSwitch &LastTuningSwitch() const { return lastSwitch_; }
    // The last recall's commands are still going out (checked on the link now).
    bool TuningSwitchRunning() const;
    // A connection read, scene or profile transfer or factory reset runs.
    bool TransferRunning() const;
    // === undo, redo, A/B: end ===

    // === connection: begin (control/connection.cpp) ===
    // What the connection needs from the windows around it; each may be unset.
    struct ConnectionHooks {
        // A one-button "${tips}" box with this text (a token or plain text).
        std::function<void(const QString &text)> showTips;
        // End the mixer dialog / the manual firmware-update window with 1 when open.
        std::function<void()> closeMixer;
        std::function<void()> closeUpdateWindow;
        // True while the forced-update window exists.
        std::function<bool()> forceUpdateWindowExists;
        // The amplifier came back while the forced-update window is open.
        std::function<void()> continueForcedUpdate;
        // Stop the main window's main-volume poll (a volume reply arrived).
        std::function<void()> stopVolumePoll;
        // Start it (the source was switched on a connected amplifier).
        std::function<void()> startVolumePoll;
    };
    void SetConnectionHooks(ConnectionHooks hooks) { hooks_ = std::move(hooks); }
    // The read thread's pause before its firmware check (ms).
    void SetReadSettleMs(int ms) { readSettleMs_ = ms; }

    void ConnectDevice(bool reportFailure);
    // Reads the connected amplifier from its handshake on (queue off, busy
    // window shown by the caller); also after a forced update.
    void StartInitialRead();
    // "noForceUpdate.ini" in the current directory: no firmware is offered.
    static bool NoForceUpdateMarker();
    void DisconnectDevice();
    void FinishConnection();
    // WM_READ_DONE and WM_DISCONNECT of a read thread carry the number of its
    // connection; one still queued from an earlier connection is stale and
    // must not finish or close the current one.
    bool IsCurrentRead(uintptr_t readNumber) const { return readNumber == readNumber_; }
    void DevicePlugin();
    void DevicePlugOut();
    void ReadMcuValueCallback(PostedMessage &msg);
    // The handshake and the initial read, on the read thread; -1 when the
    // handshake got no answer. Progress goes to the main window.
    // Part of a longer transfer, the busy window's progress goes on from
    // `progressFrom` of `progressTotal` instead of counting the read alone.
    int PC_UI_Status_Init(int progressFrom = 0, int progressTotal = 0);
    // Requests of the initial read after the handshake, for these band counts.
    static int InitialReadRequests(const std::array<int, kOutputCount> &bandCounts);
    bool ReadThreadRunning() const { return readThread_.running.load(); }
    // Requests of the last initial read (PC_UI_Status_Init) that got no reply.
    int LastReadUnanswered() const { return readUnanswered_.load(); }
    enum class ButtonState { Disconnected, Connecting, Connected };
    void SetConnectButton(ButtonState state);
    // True while the connect button shows a connected amplifier.
    bool Connected() const { return connected_; }
    // Set while the firmware-update window is open / a forced update runs.
    void SetUpdateWindowOpen(bool open) { updateWindowOpen_ = open; }
    void SetForceUpdateRunning(bool running) { forceUpdateRunning_ = running; }
    // === connection: end ===

    // === output channel controls: begin (control/channels.cpp) ===
    void SetMainVolumeSlider();
    void SetMainVolumeEdit();
    void SetMainVolumeUp(bool up);
    void ToggleMainMute(bool on);
    void SetAccSlider();
    void SetAccEdit();
    void SetAccUp(bool up);
    void ToggleAmp();
    void ToggleRemOut1();
    void ToggleRemOut2();
    void ToggleSpkOhm();
    void SetCurChannelChange(int channel);
    void ToggleChannelMute(int channel, bool on);
    void ToggleChannelPhase(int channel, bool on);
    void ToggleChannelSynchronize(int channel, bool on);
    void SetChVolumeSlider(int channel);
    void SetChVolumeEdit(int channel);
    void SetChVolumeUp(int channel, bool up);
    void SetChDelaySlider(int channel);
    void SetChDelayEdit(int channel);
    void SetChDelayUp(int channel, bool up);
    void ShowChannelDelaySlider(int channel);
    void SelectOutputFromControl(int channel);
    void SetDelayUnit();
    void SetSpeakerFocus(int position);
    void SetSpeakerDelayEdit(int position);
    void SetSpeakerDelayUp(int position, bool up);
    void FocusSpeakerDelay(int position);
    void StepRoleDelay(bool up);
    void UpdateAllVolumeEdit();
    // Controls' ranges and the speaker picture; from Init.
    void InitChannelControls();
    // Setters shared with the read-back; they store, show and (send) send.
    void SetMainMute(bool on, bool send);
    void SetAmpOn(bool on, bool send);
    void SetRemOut1OnOffButton(bool on, bool send);
    void SetRemOut2OnOffButton(bool on, bool send);
    void SetSpkOhmButton(bool on, bool send);
    void SetChannelMute(int channel, bool on);
    void SetChannelPhase(int channel, bool on);
    // Gain of `channel` in tenths of a dB, with propagation to the group,
    // the partner and the subwoofer pair.
    void SetChannelGain(int channel, int tenths, bool unmute, bool force);
    void SetChannelDelay(int channel, float ms, bool propagate);
    void ShowChannelGain(int channel);
    void ShowChannelDelay(int channel);
    void UpdateSpeakerPicture(int channel);
    void RebuildSpeakerPicture();
    // Partner of `channel`: in link mode its link partner when it has one (an
    // out-of-range partner counts as none), else its bridged pair; -1 none.
    int PartnerOf(int channel) const;
    // === output channel controls: end ===

    // === crossover and equaliser: begin (control/crossover_eq.cpp) ===
    void SetHpFreqEdit();
    void SetLpFreqEdit();
    void SetHpFreqUp(bool up);
    void SetLpFreqUp(bool up);
    void SetHpType();
    void SetLpType();
    void SetHpSlope();
    void SetLpSlope();
    // Crossover controls show the current output's filters.
    void SetFreqDivider();
    void SetEqFreqUp(int band, bool up);
    void SetEqQUp(int band, bool up);
    void SetEqGainUp(int band, bool up);
    void SetEqSlider(int band);
    void SetChEqEdit(int band);
    // The focus entered a band's edits: that band becomes the curve's selected one.
    void HighlightBand(int band);
    void OnEqEnable(int band);
    void EqualizerCallback(const CurveEdit &edit);
    void ShowOutputCurve(int channel, bool shown);
    // The window was resized: redraw with band 0 selected.
    void RefreshCurve();
    void SetOutputEqReset();
    void SetOutputBypass();
    void SwitchEqMode();
    bool PeqMode() const { return peqMode_; }
    // The 31 band rows show the current output's bands.
    void RefreshBandEditors();
    // Recomputes the current output's response (and its partner's) and gives
    // the curve everything it draws; `band` is the band being edited, -1 none.
    void UpdateEqualizer(int band);
    // Asks a yes/no question titled "${tips}"; only 1 counts as yes. Unset,
    // every question is declined (nothing changes).
    void SetEqQuestion(std::function<int(const QString &text)> ask) { askEq_ = std::move(ask); }
    // Read-back of filters (5), EQ bands (6) and EQ bypass (18); frees the record.
    void ReadDspEqValue(PostedMessage &msg);
    // === crossover and equaliser: end ===

    // === link, lock, copy, reset, roles: begin (control/link_roles.cpp) ===
    // What link, lock, the output reset and the factory reset ask, each in a
    // box titled "${tips}". Unset, every question counts as declined.
    struct Questions {
        // Yes or no; only 1 is yes.
        std::function<int(const QString &text)> ask;
        // Two exclusive choices: 1 the first, 2 the second, 0 cancelled.
        std::function<int(const QString &text, const QString &first, const QString &second)> choose;
        // Three buttons: 1 the first, 0 the second, 2 the third (or closed).
        std::function<int(const QString &text, const std::array<QString, 3> &buttons)> askThree;
    };
    void SetQuestions(Questions questions) { questions_ = std::move(questions); }
    void SetOutputReset();
    void SetOutpuLock();
    void SetOutputLink();
    void SetOutputValue(int channel, const std::string &itemName);
    // The link and lock buttons as the model holds them, with what they leave
    // enabled: the synchronise options only while unlinked, the role buttons
    // only while unlocked.
    void ShowLinkLock();
    void ShowBridges();
    // Read-back of roles (13), link (14), lock (15) and bridges (76); frees the record.
    void ReadDspRoleValue(PostedMessage &msg);
    // === link, lock, copy, reset, roles: end ===

    // === factory reset: begin (control/factory_reset.cpp) ===
    // Asks, then resets the amplifier on a worker behind the busy window; the
    // main window hears WM_DEVICE_REBOOT when the amplifier has answered.
    void ResetMcuFactoryDefault();
    bool FactoryResetRunning() const { return factoryThread_.running.load(); }
    // === factory reset: end ===

    // === input source and routing: begin (control/input_routing.cpp) ===
    void SetInputSource();
    void SetInputIn(int input, int output);
    void ToggleOutputBridge(int channel);
    // Bridges pair p (outputs 2p and 2p + 1) or not, then sends the four
    // bridge flags; the main window's option and the mixer's both end here.
    void SetOutputBridge(int pair, bool on);
    // One main-volume read, through the worker; the reply arrives posted.
    void PollMainVolume();
    // Source list and routing options; from Init.
    void InitInputControls();
    void ShowSource();
    void ShowRouting();
    // === input source and routing: end ===

    // === read-back: begin (control/read_back.cpp) ===
    void ReadDspValueCallback(PostedMessage &msg);
    // Cross-source mix (71) and its second form (77), live or stored scene.
    void StoreCrossMix(const CrossMixReply &reply, bool cs47048);
    // === read-back: end ===

    // === measurements and automatic EQ: begin (control/auto_eq.cpp) ===
    AutoEqSession &AutoEq() { return autoEq_; }
    // The session's lines for the current output onto the curve; part of UpdateEqualizer.
    void ShowMeasureTraces();
    // Fits the current output; the fit shows as a preview on the curve.
    measure::FitResult PreviewAutoEq();
    // Takes a fit of the current output in as one edit, sent band by band.
    void ApplyAutoEq(const measure::FitResult &fit);
    // The session file beside a profile just saved or opened.
    void SaveMeasureSidecar(const std::string &profilePath);
    void LoadMeasureSidecar(const std::string &profilePath);
    // What the dialog needs of the controller.
    AutoEqDialogOps AutoEqOps();
    void OpenAutoEqDialog();
    // Runs the dialog; tests give their own. Unset: CAutoEqWnd, modal.
    void SetAutoEqDialogRunner(std::function<void(AutoEqDialogOps)> run) { runAutoEq_ = std::move(run); }
    // === measurements and automatic EQ: end ===

    // === scenes and profiles: begin (control/scenes.cpp) ===
    void ReadSenceValueCallback(PostedMessage &msg);
    void LoadSenceConfigFromDSP();
    void SaveSenceConfigToDSP();
    void DeleteDSPSenceConfig();
    void LoadSenceConfigFromFile();
    void SaveSenceConfigToFile();
    void LoadWholeConfigFromFile();
    void SaveWholeConfigToFile();
    // The profile items' file choosers; tests give their own.
    void SetProfileDialogs(profiles::ProfileFileDialogs dialogs) { profileDialogs_ = std::move(dialogs); }
    // Name slots of stored scenes 1..10.
    profiles::SceneNameSlots &SceneNames() { return sceneNames_; }
    // A profile named on the command line (".wpf": whole configuration, else
    // scene profile), loaded once a connection's initial read is over.
    void OpenProfileFile(const std::string &path);
    // The scene dialog's actions (control/scene_threads.cpp); true when the
    // action was accepted and its work started.
    bool RecallScene(int scene, SceneDialogView &view);
    bool StoreScene(int scene, SceneDialogView &view);
    void DeleteStoredScene(int scene, SceneDialogView &view);
    // What a scene dialog needs of the controller.
    SceneDialogOps SceneOps();
    // Runs a scene dialog; tests give their own. Unset: CSceneWnd, modal.
    void SetSceneDialogRunner(std::function<void(SceneMode)> run) { runSceneDialog_ = std::move(run); }
    int SceneId() const { return sceneId_; }
    QString SceneNameText(int scene) const;
    // Code page of the names stored in the amplifier; empty: the setting
    // "scene_codepage" of the settings file, GBK when it has none.
    void SetSceneCodePage(std::string page) { codePage_ = std::move(page); }
    std::string SceneCodePage() const;
    bool SceneWorkRunning() const { return sceneWorker_.Running(); }
    // How the last transfer went (a profile sent, the stored scenes read, a
    // scene recalled): the panel only logs it, a caller without a window
    // reports it. Valid once SceneWorkRunning() is false.
    struct TransferReport {
        int unanswered = 0;     // exchanges that got no reply
        bool complete = false;  // the link stayed open to the end
    };
    TransferReport LastTransfer() const { return lastTransfer_; }
    // Reads the ten stored scenes, their names and then the live state into
    // the controller's sets, on the scene worker behind the main window's
    // busy window; `done` runs on the GUI thread once every reply is in,
    // with false when the amplifier went away. False (nothing started)
    // while another transfer or the connection read runs.
    bool ReadWholeConfigFromDevice(std::function<void(bool complete)> done);
    // The wait after a whole configuration went out (the amplifier writes
    // its flash meanwhile); 20 s unless a test shortens it.
    void SetWholeSettleMs(int ms) { wholeSettleMs_ = ms; }
    // === scenes and profiles: end ===

    // === edits that did not reach the amplifier: begin (control/unsent_edits.cpp) ===
    // WM_EDIT_NOT_SENT: the setting is named to the user, in one box with
    // any others that failed at the same moment; frees the record.
    void EditNotSent(PostedMessage &msg);
    // === edits that did not reach the amplifier: end ===

private:
    CPaintManagerUI *pm_ = nullptr;
    WindowHandle mainWnd_ = kNoWindow;
    ParameterSet live_;
    std::array<ParameterSet, kSceneCount> scenes_;
    std::unique_ptr<DeviceLink> link_;

    // === connection state: begin ===
    void ShowTips(const QString &text);
    void ReadThreadMain(uintptr_t readNumber);
    // The read thread; joined (after closing the link) when the controller goes.
    struct ReadThread {
        std::thread thread;
        std::atomic<bool> running{false};
        DeviceLink *link = nullptr;
        ~ReadThread();
        void Join();
    };
    ConnectionHooks hooks_;
    int readSettleMs_ = 1000;
    uintptr_t readNumber_ = 0;  // counts connections read since start; GUI thread
    // Where the read's progress goes: the main window unless a scene dialog
    // runs the read (a recall).
    std::atomic<WindowHandle> readProgressTo_{kNoWindow};
    std::atomic<int> readUnanswered_{0};  // of the last read, kept for the command line
    // Read-back requests of the last read that got no value; the user is
    // told on the GUI thread once the read is over.
    std::atomic<int> unreadValues_{0};
    void TellUnreadValues();
    bool permissionShown_ = false;  // the no-permission tip, shown unasked once
    bool connected_ = false;        // as the connect button shows it
    // Band counts copied on the GUI thread for the read thread.
    std::array<int, kOutputCount> readBandCounts_{};
    std::atomic<bool> updateWindowOpen_{false};
    std::atomic<bool> forceUpdateRunning_{false};
    ReadThread readThread_;  // declared after the link, so it ends before the link goes
    // === connection state: end ===

    // === output channel controls state: begin ===
    QWidget *Ctl(const QString &name) const;
    QWidget *Ctl(const char *pattern, int index) const;
    // The output's own control `<base>_<channel>`, else the layout's single
    // `<base>` while it shows that output (the current one); nullptr if neither.
    QWidget *OutputCtl(const char *base, int channel) const;
    QWidget *GainSlider(int channel) const;
    QWidget *GainEdit(int channel) const;
    int DelayUnitIndex() const;
    void SetMainVolumeRelatedAfterDecidedValue(double value);
    void SetMainVolumeEditText(int value);
    void SetAccRelatedAfterDecidedValue(int value);
    void ShowMainMute();
    void ShowAcc();
    void ShowSwitches();
    void ShowChannelMute(int channel);
    void ShowChannelPhase(int channel);
    // Stores and (send) sends one on/off switch; a switch whose button the
    // layout lacks counts as on.
    void SetSwitch(const char *button, bool on, bool send, edits::EditResult (*edit)(ParameterSet &, bool));
    // Shows an on/off button's state; returns the state that counts, which is
    // on when the layout has no such button.
    bool ShowOnOff(const char *name, bool on, const char *onText, const char *offText);
    // The state a click left the button in; on when it is missing.
    bool ClickedOn(const char *name) const;
    // A delay set from the speaker picture's box at `position` for the output
    // `target` that plays it: shown, propagated, sent.
    void SetSpeakerDelay(int position, int target, float ms);
    // === output channel controls state: end ===

    // === link, lock, copy, reset, roles state: begin ===
    int Ask(const char *token);
    // Role labels and picture, bridges, link and lock, and the selection an
    // edit left stale; part of RefreshViews.
    void RefreshRoleViews(const edits::EditResult &result);
    Questions questions_;
    // The factory reset's worker; ends before the link goes, like the read thread.
    ReadThread factoryThread_;
    // === link, lock, copy, reset, roles state: end ===

    // === crossover and equaliser state: begin ===
    struct EqControls;
    struct EqControlsDeleter {
        void operator()(EqControls *c) const;
    };
    EqControls &Eq();
    int EqPartner() const;
    [[nodiscard]] bool AskEq(const char *token);
    void SetBypassText(bool bypassed);
    // `btn_bypass` offers to bypass while any band's option would show on,
    // otherwise to restore.
    void ShowBypassFromOptions();
    // One band row of the current output, from the model.
    void ShowBandRow(int band);
    // Runs a band edit; a refused one just shows the row as stored again.
    void CommitBandEdit(int band, const EqBand &value, edits::BandEditFrom from);
    void StepBandRow(int band, int freq, float q, float gain);
    // Crossover controls of the current output, from the model.
    void ShowCrossover();
    void ApplyFilterEdit(const edits::EditResult &result);
    void SetFilterFrequency(bool highPass, int hz);
    void SetFilterFreqFromEdit(bool highPass);
    void StepFilterFreq(bool highPass, bool up);
    void SetFilterSlope(bool highPass);
    void SetFilterType(bool highPass);
    void ReadFilterReply(PostedMessage &msg);
    void ReadBandReply(PostedMessage &msg);
    void ReadEqBypassReply(PostedMessage &msg);
    std::unique_ptr<EqControls, EqControlsDeleter> eqControls_;
    CPaintManagerUI *eqControlsPm_ = nullptr;
    std::function<int(const QString &text)> askEq_;
    bool peqMode_ = false;  // window state: GEQ at start, never stored
    // === crossover and equaliser state: end ===

    // === measurements and automatic EQ state: begin ===
    AutoEqSession autoEq_;
    std::function<void(AutoEqDialogOps)> runAutoEq_;
    // === measurements and automatic EQ state: end ===

    // === undo, redo, A/B state: begin ===
    // The edit just applied becomes a step (or joins its gesture's step).
    void RecordEdit();
    // The history starts again from the live set as it is (a new connection,
    // a recalled scene, a loaded profile).
    void ResetHistory();
    // The live set takes `target`'s tuning: model, amplifier, window.
    // Returns the commands queued.
    int MoveTuning(const ParameterValues &target, history::Packing packing);
    // Undo (back) or redo one step.
    bool StepHistory(bool back);
    // Waits (polling the link) until switch `number` is out, then shows it.
    void FinishTuningSwitch(uint64_t number);
    void ShowTuningSwitch();
    history::EditHistory history_;
    std::unique_ptr<EditInput> editInput_;
    // While set, Apply shows what the amplifier reported: no undo step.
    bool applyingReport_ = false;
    std::array<std::optional<ParameterValues>, kTuningSlots> tuningSlots_;
    TuningSwitch lastSwitch_;
    uint64_t switchUntil_ = 0;  // the link's worker exchanges when the recall is out
    uint64_t switchNumber_ = 0;
    std::chrono::steady_clock::time_point switchStart_{};
    // === undo, redo, A/B state: end ===

    // === scenes and profiles state: begin ===
    void LoadProfile(const std::string &path, profiles::ProfileKind kind);
    void RefreshWindowFromModel();
    // Sends a profile just loaded into the model on to the amplifier.
    void SendLoadedProfileToDevice(profiles::ProfileKind kind);
    profiles::ProfileFileDialogs profileDialogs_;
    profiles::SceneNameSlots sceneNames_{};
    void OpenSceneDialog(SceneMode mode);
    // Starts a scene thread; false (logged) while another runs or the
    // connection is being read.
    bool StartSceneWork(const char *name, std::function<void()> job);
    int sceneId_ = 0;  // the scene the last scene operation addressed
    int wholeSettleMs_ = 20000;
    // Written by the scene worker before it ends, read after (SceneWorker's
    // running flag orders the two).
    TransferReport lastTransfer_;
    std::string codePage_;
    std::function<void(SceneMode)> runSceneDialog_;
    GuiCalls guiCalls_;                // outlives the worker: its calls are never cut off half way
    SceneWorker sceneWorker_{*link_};  // after the link: it ends before the link goes
    // === scenes and profiles state: end ===

    // === edits that did not reach the amplifier state: begin ===
    QStringList unsent_;                  // names waiting for their box
    std::chrono::steady_clock::time_point unsentSince_;   // when the first of them came
    std::unique_ptr<QTimer> unsentTimer_;
    // === edits that did not reach the amplifier state: end ===
};

} // namespace kx
