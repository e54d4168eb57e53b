/*
 * A test window that loads a chosen skin and records, in public vectors, each notification's type
 * and sender name and each custom message posted to it, so tests can compare them with what they
 * expect. Notify records and then hands the notification on to the base class; HandleCustomMessage
 * keeps the message's record, notes whether it ran on the window's own thread, and reports every
 * message as handled.
 */
#pragma once
// A window of the fixture skin that records what reaches its hooks.
#include "controls/control_factory.h"
#include "ui/window_impl_base.h"

#include <QThread>
#include <vector>

namespace kx::test {

struct Seen {
    QString type, name;
    bool operator==(const Seen &o) const { return type == o.type && name == o.name; }
};
inline std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << s.type.toStdString() << ":" << s.name.toStdString();
}

struct SeenMessage {
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
    std::unique_ptr<MessageRecord> record;
    bool onGuiThread;
};

class TestWnd : public WindowImplBase {
public:
    explicit TestWnd(QString skin = "XML_CONTROLS") : skin_(std::move(skin)) {}
    QString GetWindowClassName() const override { return "TestWnd"; }
    QString GetSkinFile() const override { return skin_; }

    void Notify(TNotifyUI &msg) override
    {
        // A notification without a sender is recorded with an empty name.
        seen.push_back({msg.sType, msg.pSender ? msg.pSender->objectName() : QString()});
        WindowImplBase::Notify(msg);
    }
    // Without focus traffic, which depends on the order of events.
    std::vector<Seen> SeenNoFocus() const
    {
        std::vector<Seen> out;
        for (const Seen &s : seen)
            if (s.type != "setfocus" && s.type != "killfocus" && s.type != "windowsize")
                out.push_back(s);
        return out;
    }

    std::vector<Seen> seen;
    std::vector<SeenMessage> messages;

protected:
    bool HandleCustomMessage(PostedMessage &msg) override
    {
        // The record is moved out of the posted message, so the test owns it after the hook
        // returns.
        messages.push_back({msg.id, msg.wParam, msg.lParam, std::move(msg.record),
                            QThread::currentThread() == thread()});
        return true;
    }
    QWidget *CreateControl(const QString &cls, QWidget *parent) override { return CreateCustomControl(cls, parent); }

private:
    QString skin_;
};

} // namespace kx::test
