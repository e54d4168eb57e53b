#pragma once
// What the command line says on standard error: progress of the step in
// hand, notices, and the one line that explains a failure. Texts may be
// language tokens; they are translated and put on one line.
#include <QString>
#include <ostream>
#include <string>

namespace kx::cli {

// A text of the panel (a token or plain text) as one line of plain text.
std::string OneLine(const QString &text);

class Reporter {
public:
    // `overwrite`: the stream is a terminal, so progress rewrites its line
    // instead of adding one per tenth.
    Reporter(std::ostream &err, bool overwrite) : err_(err), overwrite_(overwrite) {}
    ~Reporter() { EndProgress(); }

    // Names what the progress that follows is about.
    void Step(const std::string &label);
    void Progress(int done, int total);
    // A wait of `all` seconds with `left` to go; a step of its own.
    void Countdown(int left, int all);
    // "kx-dsp-audio: <text>" on its own line.
    void Line(const QString &text);

private:
    void EndProgress();
    std::ostream &err_;
    bool overwrite_;
    std::string label_;
    int shownTenth_ = -1;    // without a terminal: a line per tenth
    int shownPercent_ = -1;
    bool counting_ = false;  // the step in hand is a countdown
    bool open_ = false;  // a rewritable progress line is on screen
};

} // namespace kx::cli
