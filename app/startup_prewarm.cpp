/*
 * Runs Qt font lookups on a thread started by the constructor, filling the process-wide font
 * caches before the first widget needs them; the destructor joins that thread.
 */
#include "app/startup_prewarm.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <QString>
#include <pthread.h>

namespace kx {

StartupPrewarm::StartupPrewarm()
{
    thread_ = std::thread([] {
        (void)QFontDatabase::families();
        // The families the skin's layouts name.
        for (const char *family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
            const QFont font(QString::fromLatin1(family), 8);
            (void)QFontMetrics(font).horizontalAdvance(QStringLiteral("0 dB Hz"));
        }
    });
    pthread_setname_np(thread_.native_handle(), "StartupPrewarm");
}

StartupPrewarm::~StartupPrewarm()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace kx
