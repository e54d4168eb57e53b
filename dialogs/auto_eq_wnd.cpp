/*
 * Runs the auto-EQ dialog for one output. Its settings live in the session's OutputSession:
 * ShowSettings copies them into the controls, and TakeSettings reads them back with clamping.
 * Importing, clearing, changing the target or editing a setting all end in SessionChanged. That
 * drops any pending fit, tells the session, redraws the owner and rebuilds the status text. Fit
 * keeps a successful result, which enables Apply. Apply passes that result to ops_.apply once and
 * then clears it. Closing the dialog clears the preview.
 */
#include "dialogs/auto_eq_wnd.h"

#include "dialogs/dialog_setup.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kx {
namespace {

// Index i of smoothing_combo stands for entry i here, in both directions.
constexpr measure::Smoothing kSmoothings[] = {measure::Smoothing::None, measure::Smoothing::Third,
                                              measure::Smoothing::Sixth, measure::Smoothing::Twelfth};

// The translated token must hold one double conversion, which `a` fills.
QString Format(const char *token, double a)
{
    return QString::asprintf(qPrintable(Tr(QString::fromLatin1(token))), a);
}

// Returns an empty string when the user cancels.
QString FileDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Measurements (*.txt *.frd *.csv *.dat);;All files (*)"));
}

// A number typed into an edit, or `fallback` when it is none.
double Number(const QWidget *edit, double fallback)
{
    bool ok = false;
    // The C locale makes a dot the decimal separator whatever the user's locale. Text that is no
    // number, infinity or NaN all give `fallback`.
    const double v = QLocale::c().toDouble(Text(edit).trimmed(), &ok);
    return ok && std::isfinite(v) ? v : fallback;
}

} // namespace

CAutoEqWnd::CAutoEqWnd(QWidget *owner, AutoEqDialogOps ops) : WindowImplBase(owner), ops_(std::move(ops))
{
    UseDialogFlags(*this);
    // Callers may pass their own chooser; otherwise the file dialog is used.
    if (!ops_.chooseFile)
        ops_.chooseFile = FileDialog;
}

bool CAutoEqWnd::Prepare()
{
    if (!CreateDialog(*this, parentWidget(), QStringLiteral("autoeqwnd")))
        return false;
    // Below the owner's curve, which shows what the dialog does.
    if (QWidget *owner = parentWidget())
        move(owner->mapToGlobal(QPoint((owner->width() - width()) / 2, owner->height() * 2 / 5)));
    return true;
}

int CAutoEqWnd::Open(QWidget *owner, AutoEqDialogOps ops)
{
    CAutoEqWnd dialog(owner, std::move(ops));
    if (!dialog.Prepare())
        return 0;
    return dialog.ShowModal();
}

QWidget *CAutoEqWnd::Ctl(const char *name) const
{
    return const_cast<CAutoEqWnd *>(this)->GetPaintManager().FindControl(QString::fromLatin1(name));
}

// This may be null, and each caller here tests it before use.
measure::OutputSession *CAutoEqWnd::Settings() const { return ops_.session().Output(output_); }

void CAutoEqWnd::InitWindow()
{
    // The output is read once here, and every later step works on it.
    output_ = ops_.currentOutput();
    SetText(Ctl("autoeq_output"), QStringLiteral("CH%1").arg(output_ + 1));
    ShowSettings();
    ShowStatus();
}

void CAutoEqWnd::OnClose()
{
    // The preview goes with the dialog; the measurement stays on the curve.
    ops_.session().ClearPreview();
    ops_.redraw();
}

void CAutoEqWnd::ShowSettings()
{
    const measure::OutputSession *s = Settings();
    if (!s)
        return;
    SetText(Ctl("measure_path"), QFileInfo(QString::fromStdString(s->measurementPath)).fileName());
    SetCurSel(Ctl("target_combo"), s->FlatTarget() ? 0 : 1);
    SetText(Ctl("target_path"), QFileInfo(QString::fromStdString(s->targetPath)).fileName());
    SetText(Ctl("range_low"), QString::number(s->lowHz, 'g', 6));
    SetText(Ctl("range_high"), QString::number(s->highHz, 'g', 6));
    const auto smoothing = std::find(std::begin(kSmoothings), std::end(kSmoothings), s->smoothing);
    // A smoothing missing from the table gives index 4, which % 4 turns into 0, the first entry.
    SetCurSel(Ctl("smoothing_combo"), int(smoothing - std::begin(kSmoothings)) % 4);
    SetCurSel(Ctl("mode_combo"), s->mode == measure::FitMode::Parametric ? 1 : 0);
    SetText(Ctl("peq_bands"), QString::number(s->parametricBands));
    SetText(Ctl("max_boost"), QString::number(s->maxBoostDb, 'f', 1));
    // The band count only applies to parametric fits.
    if (QWidget *bands = Ctl("peq_bands"))
        bands->setEnabled(s->mode == measure::FitMode::Parametric);
    // Apply is enabled only while a successful fit is pending.
    if (QWidget *apply = Ctl("apply_btn"))
        apply->setEnabled(fit_.has_value());
}

void CAutoEqWnd::TakeSettings()
{
    measure::OutputSession *s = Settings();
    if (!s)
        return;
    double low = std::clamp(Number(Ctl("range_low"), s->lowHz), double(kMinFrequency), double(kMaxFrequency));
    double high = std::clamp(Number(Ctl("range_high"), s->highHz), double(kMinFrequency), double(kMaxFrequency));
    // An equal or reversed range keeps both old values. For example, low 5000 with high 1000
    // changes nothing.
    if (!(high > low))
        low = s->lowHz, high = s->highHz;  // an empty range is no setting
    s->lowHz = low;
    s->highHz = high;
    const int smoothing = CurSel(Ctl("smoothing_combo"));
    if (smoothing >= 0 && smoothing < 4)
        s->smoothing = kSmoothings[smoothing];
    s->mode = CurSel(Ctl("mode_combo")) == 1 ? measure::FitMode::Parametric : measure::FitMode::Graphic;
    // Raised to at least 1 so that clamp's bounds stay ordered when the output has no bands in
    // use.
    const int inUse = std::max(1, ops_.live().BandCount(output_));
    // For example, typing 7.6 with 5 bands in use rounds to 8 and is then clamped to 5.
    s->parametricBands = std::clamp(int(std::lround(Number(Ctl("peq_bands"), s->parametricBands))), 1, inUse);
    // Rounded to a tenth of a dB, so 3.46 becomes 3.5, and then kept between 0 and kMaxBandGain.
    s->maxBoostDb = std::clamp(std::round(Number(Ctl("max_boost"), s->maxBoostDb) * 10.0) / 10.0, 0.0,
                               double(kMaxBandGain));
}

void CAutoEqWnd::SessionChanged()
{
    // Any change invalidates the fit, so the ShowSettings that follows disables Apply.
    fit_.reset();
    ops_.session().Changed(output_);
    ShowSettings();
    ops_.redraw();
    ShowStatus();
}

void CAutoEqWnd::ShowStatus(const QString &lead)
{
    AutoEqSession &session = ops_.session();
    QStringList lines;
    if (!lead.isEmpty())
        lines << lead;
    // The first case that holds wins: no measurement, then a session problem, then the pending
    // fit's before and after figures, then the live error prediction.
    if (!session.HasMeasurement(output_)) {
        lines << Tr(QStringLiteral("${auto_eq_none}"));
    } else if (const std::string problem = session.Problem(output_); !problem.empty()) {
        lines << Tr(QStringLiteral("${auto_eq_error}")) + QLatin1Char(' ') + QString::fromStdString(problem);
    } else if (fit_) {
        lines << QString::asprintf(qPrintable(Tr(QStringLiteral("${auto_eq_result}"))), fit_->rmsBeforeDb,
                                   fit_->rmsAfterDb);
    } else if (const std::optional<double> now = session.PredictedError(ops_.live(), output_)) {
        lines << Format("${auto_eq_now}", *now);
    }
    // The dip count is added under whichever line was chosen.
    if (session.Prepared(output_) && !session.Dips(output_).empty())
        lines << QString::asprintf(qPrintable(Tr(QStringLiteral("${auto_eq_dips}"))),
                                   int(session.Dips(output_).size()));
    SetText(Ctl("result_text"), lines.join(QLatin1Char('\n')));
}

QString CAutoEqWnd::ResultText() const { return Text(Ctl("result_text")); }

void CAutoEqWnd::Import(bool target)
{
    const QString path = ops_.chooseFile(this);
    if (path.isEmpty())
        return;
    AutoEqSession &session = ops_.session();
    // The path is converted to the file system's encoding for the session's std::string API.
    const std::string file = QFile::encodeName(path).toStdString();
    const std::string error = target ? session.ImportTarget(output_, file) : session.ImportMeasurement(output_, file);
    KX_LOG("auto eq: %s %s: %s\n", target ? "target" : "measurement", file.c_str(),
           error.empty() ? "read" : error.c_str());
    // On error the session is not marked changed, so a pending fit survives and the error heads
    // the status.
    if (!error.empty()) {
        ShowSettings();
        ShowStatus(Tr(QStringLiteral("${auto_eq_error}")) + QLatin1Char(' ') + QString::fromStdString(error));
        return;
    }
    SessionChanged();
}

void CAutoEqWnd::Fit()
{
    // The controls are read first, so the fit uses values that were typed but never confirmed with
    // Return or a focus change.
    TakeSettings();
    ops_.session().Changed(output_);
    measure::FitResult r = ops_.fit();
    KX_LOG("auto eq: fit of output %d: %s %.2f -> %.2f dB RMS, %zu dips\n", output_,
           r.Ok() ? "done" : r.error.c_str(), r.rmsBeforeDb, r.rmsAfterDb, r.dips.size());
    if (r.Ok())
        fit_ = std::move(r);
    else
        fit_.reset();
    ShowSettings();
    ops_.redraw();
    ShowStatus();
}

void CAutoEqWnd::Apply()
{
    if (!fit_)
        return;
    // The fit is taken out and cleared before applying, so a second click finds nothing to apply.
    const measure::FitResult fit = std::move(*fit_);
    fit_.reset();
    ops_.apply(fit);
    ShowSettings();
    ShowStatus(Tr(QStringLiteral("${auto_eq_applied}")));
}

void CAutoEqWnd::Notify(TNotifyUI &msg)
{
    // With no sender the name is empty, and no named branch matches.
    const QString name = msg.pSender ? msg.pSender->objectName() : QString();
    if (msg.sType == QLatin1String(DUI_MSGTYPE_CLICK)) {
        if (name == QLatin1String("import_btn")) {
            Import(false);
        } else if (name == QLatin1String("clear_btn")) {
            ops_.session().Clear(output_);
            SessionChanged();
        } else if (name == QLatin1String("target_btn")) {
            Import(true);
        } else if (name == QLatin1String("fit_btn")) {
            Fit();
        } else if (name == QLatin1String("apply_btn")) {
            Apply();
        } else if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn")) {
            Close(0);
        }
        return;
    }
    if (msg.sType == QLatin1String(DUI_MSGTYPE_ITEMSELECT) && name == QLatin1String("target_combo")) {
        // Index 0 sets a flat target. Picking the other entry while the target is still flat opens
        // the import. Either way SessionChanged then resyncs the combo with the session.
        if (CurSel(msg.pSender) == 0)
            ops_.session().FlatTarget(output_);
        else if (Settings() && Settings()->FlatTarget())
            Import(true);
        SessionChanged();
        return;
    }
    const bool settingEdit = name == QLatin1String("range_low") || name == QLatin1String("range_high") ||
                             name == QLatin1String("peq_bands") || name == QLatin1String("max_boost");
    // A selection in any other combo, or Return or a focus change in one of the four setting
    // edits, stores the settings.
    if ((msg.sType == QLatin1String(DUI_MSGTYPE_ITEMSELECT) && name.endsWith(QLatin1String("_combo"))) ||
        ((msg.sType == QLatin1String(DUI_MSGTYPE_RETURN) || msg.sType == QLatin1String(DUI_MSGTYPE_KILLFOCUS)) &&
         settingEdit)) {
        TakeSettings();
        SessionChanged();
    }
}

} // namespace kx
