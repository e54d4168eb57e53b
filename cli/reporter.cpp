/*
 * Writes progress and notices to the error stream. Step starts a new label and resets what was
 * shown, Progress shows only rising percentages, and Countdown becomes a step of its own on its
 * first call. Line and Step close any open rewritten line first, so no text lands after a "\r"
 * line.
 */
#include "cli/reporter.h"

#include "ui/language_manager.h"

#include <algorithm>

namespace kx::cli {

std::string OneLine(const QString &text)
{
    // Translated, split on newlines with empty parts dropped, joined by spaces and simplified:
    // "a\n\nb  c" becomes "a b c".
    return Tr(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified().toStdString();
}

void Reporter::Step(const std::string &label)
{
    EndProgress();
    label_ = label;
    shownTenth_ = -1;
    shownPercent_ = -1;
    counting_ = false;
}

void Reporter::Progress(int done, int total)
{
    if (total <= 0)
        return;
    // A step made of several reads may count again from the start; what
    // was shown stays shown.
    const int percent = std::clamp(done * 100 / total, 0, 100);
    if (percent <= shownPercent_)
        return;
    shownPercent_ = percent;
    if (overwrite_) {
        err_ << "\r" << label_ << ": " << percent << "%" << std::flush;
        open_ = true;
        // At 100% the line is closed, so the next output starts on a fresh line.
        if (percent == 100)
            EndProgress();
        return;
    }
    // Without a terminal, 5%, 12% and 19% print lines at 5 and 12 only, since 19 is in the tenth
    // already shown.
    if (percent / 10 == shownTenth_)
        return;
    shownTenth_ = percent / 10;
    err_ << label_ << ": " << percent << "%\n" << std::flush;
}

void Reporter::Countdown(int left, int all)
{
    // The first tick after another step starts a fresh countdown step; without a terminal only the
    // total is printed.
    if (!counting_) {
        Step("waiting for the amplifier to write its flash");
        counting_ = true;
        if (!overwrite_)
            err_ << label_ << ": " << all << " s\n" << std::flush;
    }
    if (overwrite_) {
        err_ << "\r" << label_ << ": " << left << " s  " << std::flush;
        open_ = true;
    }
}

void Reporter::Line(const QString &text)
{
    EndProgress();
    err_ << "kx-dsp-audio: " << OneLine(text) << "\n" << std::flush;
}

void Reporter::EndProgress()
{
    if (!open_)
        return;
    err_ << "\n" << std::flush;
    open_ = false;
}

} // namespace kx::cli
