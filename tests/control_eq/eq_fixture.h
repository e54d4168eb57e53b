#pragma once
// The main layout with a controller of its own, its link on a simulated
// amplifier without latency and with the queue on; what the amplifier
// received is read back from the wire capture.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "control/equalizer_manager.h"
#include "curve/equalizer_widget.h"
#include "link/command_data.h"
#include "sim/sim_amplifier.h"
#include "ui/window_impl_base.h"

namespace kx::test {

// The main layout; curve notifications go to the controller as the main
// window routes them.
class EqWnd : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return "MainWnd"; }
    QString GetSkinFile() const override { return "XML_MAIN"; }
    void Notify(TNotifyUI &msg) override;
    EqualizerManager *manager = nullptr;

protected:
    QWidget *CreateControl(const QString &cls, QWidget *parent) override;
};

// One command as it left the panel: type, command id, operation, DATA.
struct Sent {
    uint8_t type = 0, subcmd = 0, optype = 0;
    std::vector<uint8_t> data;
    bool operator==(const Sent &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Sent &s);
Sent Expect(const CommandData &c);

class EqFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits for the queue to be sent and returns what went out since the last call.
    std::vector<Sent> Drain();
    QWidget *Ctl(const QString &name) const;
    QWidget *Ctl(const char *prefix, int index) const { return Ctl(QString(prefix) + QString::number(index)); }
    QString TextOf(const QString &name) const;
    UIEqualizer *Curve() const;
    ParameterSet &Live() { return manager->Live(); }
    // Shows the live set in the window as an output change would.
    void ShowLive();

    std::shared_ptr<sim::SimulatedAmplifier> amp;
    std::unique_ptr<EqualizerManager> manager;
    std::unique_ptr<EqWnd> wnd;
    std::vector<QString> asked;
    int answer = 1;
};

} // namespace kx::test
