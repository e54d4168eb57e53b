#pragma once
// The main window's layout with the controller behind it, connected to the
// simulated amplifier: what the panel is, minus the menus and dialogs.
// Notifications go through the real router; message boxes are recorded.
#include "app/routing/main_router.h"
#include "control/equalizer_manager.h"
#include "link/command_data.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "ui/window_impl_base.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx::test {

// Loads the panel's own skin archive and its English texts (once per process).
void LoadPanelSkin();

class PanelWnd : public WindowImplBase {
public:
    explicit PanelWnd(EqualizerManager &eq);
    ~PanelWnd() override;
    QString GetWindowClassName() const override { return "MainWnd"; }
    QString GetSkinFile() const override { return "XML_MAIN"; }
    void Notify(TNotifyUI &msg) override;

    struct Seen {
        uint32_t id;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Seen> messages;  // every posted message, in arrival order
    std::vector<QString> tips;   // texts of one-button boxes
    int Count(uint32_t id) const;

protected:
    void InitWindow() override;
    bool HandleCustomMessage(PostedMessage &msg) override;
    QWidget *CreateControl(const QString &className, QWidget *parent) override;

private:
    EqualizerManager &eq_;
    std::unique_ptr<MainActions> actions_;
    std::unique_ptr<MainRouter> router_;
};

// One panel against one simulated amplifier.
struct Panel {
    explicit Panel(sim::FullResponderConfig config = {}, int replyTimeoutMs = 10000);
    ~Panel();

    // Runs the event loop until pred() holds; false on time-out.
    static bool Pump(const std::function<bool()> &pred,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // Connects through the button and waits for the read and its messages.
    [[nodiscard]] bool Connect();
    // From now on the amplifier's plug notices reach the controller on the
    // GUI thread, as the main window passes them on: an unplug closes the
    // connection and tells the user, an arrival connects by itself.
    void FollowPlugNotices();
    // Hex of every report the panel wrote since the capture was last cleared.
    std::vector<std::string> Sent() const;
    void ClearSent() { amp->Capture().Clear(); }
    // What the amplifier received since the capture was last cleared, once
    // `n` reports have arrived (waiting up to `limit`) and a little longer,
    // so that one report too many shows; the capture is cleared.
    std::vector<std::string> TakeSent(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    QWidget *W(const QString &name) const;
    QString TextOf(const QString &name) const;

    // User actions through the real widgets and the router.
    void Type(const QString &edit, const QString &text);  // replaces the text, then Enter
    void Click(const QString &button);
    void Key(const QString &widget, int qtKey);
    void PickItem(const QString &combo, int index);
    // A DSP reply as the link posts it, handed to the controller; the
    // handler must free the record.
    void ReadBack(uint32_t id, std::unique_ptr<MessageRecord> record, intptr_t value = 0);

    std::shared_ptr<sim::FullResponder> responder;
    std::shared_ptr<sim::SimulatedAmplifier> amp;
    std::unique_ptr<EqualizerManager> eq;
    std::unique_ptr<PanelWnd> wnd;
    std::unique_ptr<QObject> notices;  // where the plug notices are queued
};

// The report the panel writes for a command, as the wire capture prints it.
std::string ReportHex(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n);
std::string ReportHex(const CommandData &c);

} // namespace kx::test
