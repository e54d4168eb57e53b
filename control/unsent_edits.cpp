// Edits the link could not bring to the amplifier (WM_EDIT_NOT_SENT): the
// user is told which settings they were. One action often sends several
// commands, and an unplug fails every queued edit at once, so the names go
// into one box once the queue has nothing more on its way (or after a while).
#include "control/equalizer_manager.h"

#include "control/setting_names.h"
#include "platform/log/diag_log.h"
#include "ui/language_manager.h"

#include <QTimer>

namespace kx {
namespace {

constexpr int kGatherMs = 100;
constexpr std::chrono::seconds kGatherAtMost{30};

} // namespace

void EqualizerManager::EditNotSent(PostedMessage &msg)
{
    const auto *edit = dynamic_cast<const UnsentEdit *>(msg.record.get());
    if (!edit) {
        KX_LOG("WM_EDIT_NOT_SENT without its record\n");
        return;
    }
    const QString name = SettingName(edit->command);
    msg.record.reset();
    KX_LOG("not sent to the amplifier: %s\n", qUtf8Printable(name));
    if (!unsent_.contains(name))
        unsent_ << name;
    if (unsent_.size() == 1)
        unsentSince_ = std::chrono::steady_clock::now();
    if (!unsentTimer_) {
        unsentTimer_ = std::make_unique<QTimer>();
        unsentTimer_->setSingleShot(true);
        QObject::connect(unsentTimer_.get(), &QTimer::timeout, [this] {
            if (link_->EditsPending() && std::chrono::steady_clock::now() - unsentSince_ < kGatherAtMost) {
                unsentTimer_->start(kGatherMs);   // more may follow: one box for them all
                return;
            }
            const QString text = Tr(QStringLiteral("${edit_not_sent_tips}")) + QLatin1Char('\n') + unsent_.join('\n');
            unsent_.clear();
            ShowTips(text);
        });
    }
    if (!unsentTimer_->isActive())
        unsentTimer_->start(kGatherMs);
}

} // namespace kx
