// Crossover filters of the current output: the corner frequency edits and
// their arrow keys, the slope and type lists, and the controls' display.
// Every change reaches the synchronise group and the partner too.
#include "control/eq_controls.h"

#include "control/edits/crossover_edits.h"
#include "control/eq_values.h"
#include "link/command_data.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <QComboBox>
#include <QListView>
#include <QStandardItemModel>
#include <algorithm>

namespace kx {

void EqualizerManager::EqControlsDeleter::operator()(EqControls *c) const
{
    delete c;
}

// Looks up the controls once for each value of pm_ and caches them. If pm_ changes, the cache is
// rebuilt. If pm_ is null, a fresh EqControls is returned without any lookups.
EqualizerManager::EqControls &EqualizerManager::Eq()
{
    if (eqControls_ && eqControlsPm_ == pm_)
        return *eqControls_;
    eqControls_.reset(new EqControls);
    eqControlsPm_ = pm_;
    EqControls &c = *eqControls_;
    if (!pm_)
        return c;
    auto find = [this](const QString &name) { return pm_->FindControl(name); };
    c.hpType = find("hp_type");
    c.lpType = find("lp_type");
    c.hpSlope = find("hp_slop");
    c.lpSlope = find("lp_slop");
    c.hpFreq = find("hp_freq");
    c.lpFreq = find("lp_freq");
    // Band controls are found by index suffix, so band 0 uses "eq_freq_0", "eq_q_0" and so on, up
    // to kMaxBands - 1.
    for (int i = 0; i < kMaxBands; ++i) {
        const size_t k = size_t(i);
        c.freq[k] = find(QStringLiteral("eq_freq_%1").arg(i));
        c.q[k] = find(QStringLiteral("eq_q_%1").arg(i));
        c.gain[k] = find(QStringLiteral("eq_gain_%1").arg(i));
        c.slider[k] = find(QStringLiteral("eq_slider_%1").arg(i));
        c.enable[k] = find(QStringLiteral("pt_enable_%1").arg(i));
    }
    c.bypass = find("btn_bypass");
    c.mode = find("btn_arg_eq");
    c.curve = pm_->FindControl<UIEqualizer>("equalizer");
    // The curve's mode is set from peqMode_ only when the cache is rebuilt, not on every call.
    if (c.curve)
        c.curve->SetMode(peqMode_ ? UIEqualizer::kPeq : UIEqualizer::kGeq);
    return c;
}

int EqualizerManager::EqPartner() const
{
    return PartnerOf(live_.currOutChannel);
}

namespace {

// Takes the high-pass or low-pass filter of one output's crossover. The output is used as an index
// without checking, so callers test IsValidOutput first.
const CrossoverFilter &Side(const ParameterSet &set, int output, bool highPass)
{
    const Crossover &x = set.channels[size_t(output)].crossover;
    return highPass ? x.hp : x.lp;
}

QString HzText(int hz)
{
    // For example, 120 becomes "120Hz".
    return QString::asprintf("%dHz", hz);
}

// Type 2 (Linkwitz-Riley) comes in even orders only: its odd slopes are hidden.
void ShowOddSlopes(QWidget *slopeList, bool shown)
{
    auto *combo = qobject_cast<QComboBox *>(slopeList);
    if (!combo)
        return;
    auto *view = qobject_cast<QListView *>(combo->view());
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    // Stops at the list's count, so a list with fewer than eight rows only touches the rows it
    // has. Each row is both hidden in the popup and disabled in the model.
    for (int i : {1, 3, 5, 7}) {
        if (i >= combo->count())
            break;
        if (view)
            view->setRowHidden(i, !shown);
        if (model && model->item(i))
            model->item(i)->setEnabled(shown);
    }
}

QString ItemText(QWidget *list, int index)
{
    auto *combo = qobject_cast<QComboBox *>(list);
    // An index outside the list, such as -1, gives an empty string, so the log line still prints.
    return combo && index >= 0 && index < combo->count() ? combo->itemText(index) : QString();
}

} // namespace

void EqualizerManager::ApplyFilterEdit(const edits::EditResult &result)
{
    // An empty result means the edit changed nothing, so nothing is applied and the equaliser is
    // not refreshed.
    if (result.Empty())
        return;
    Apply(result);
    UpdateEqualizer(-1);
}

void EqualizerManager::SetFilterFrequency(bool highPass, int hz)
{
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    // The value is limited before logging and editing, so the log shows the same number the edit
    // receives.
    hz = edits::LimitFilterFrequency(live_, highPass, hz);
    KX_LOG(highPass ? "set hp freq to %d \n" : "set lp freq to %d \n", hz);
    ApplyFilterEdit(edits::SetFilterFrequency(live_, highPass, hz));
    // Rewritten even when nothing changed: 40000 typed shows the limit it met.
    EqControls &ui = Eq();
    // The text comes from the stored corner frequency, not from hz, so it shows whatever value the
    // edit actually kept.
    SetText(highPass ? ui.hpFreq : ui.lpFreq, HzText(Side(live_, c, highPass).fs()));
}

void EqualizerManager::SetFilterFreqFromEdit(bool highPass)
{
    EqControls &ui = Eq();
    // Whatever ParseFrequencyText returns still goes through LimitFilterFrequency inside
    // SetFilterFrequency.
    SetFilterFrequency(highPass, ParseFrequencyText(Text(highPass ? ui.hpFreq : ui.lpFreq).toStdString()));
}

void EqualizerManager::SetHpFreqEdit() { SetFilterFreqFromEdit(true); }
void EqualizerManager::SetLpFreqEdit() { SetFilterFreqFromEdit(false); }

void EqualizerManager::StepFilterFreq(bool highPass, bool up)
{
    KX_LOG(highPass ? "SetHpFreqUp up(%d)\n" : "SetLpFreqUp up(%d)\n", up ? 1 : 0);
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    const Crossover &x = live_.channels[size_t(c)].crossover;
    const int hz = highPass ? x.hp.fs() : x.lp.fs();
    // At either end of the range, a step further out returns early. For example, pressing up at
    // kMaxFrequency makes no edit and does not rewrite the text.
    if ((hz == kMaxFrequency && up) || (hz == kMinFrequency && !up))
        return;
    // The stepped value is limited again inside SetFilterFrequency, so a step past the range ends
    // at the limit.
    SetFilterFrequency(highPass, StepFrequencyLog(hz, up));
}

void EqualizerManager::SetHpFreqUp(bool up) { StepFilterFreq(true, up); }
void EqualizerManager::SetLpFreqUp(bool up) { StepFilterFreq(false, up); }

void EqualizerManager::SetFilterSlope(bool highPass)
{
    EqControls &ui = Eq();
    const int c = live_.currOutChannel;
    QWidget *list = highPass ? ui.hpSlope : ui.lpSlope;
    // The selection is read and logged before the output is checked, so the log line appears even
    // when no edit follows.
    const int slope = CurSel(list);
    KX_LOG(highPass ? "set hp slop to %s index %d\n" : "set lp slop to %s index %d\n",
           qUtf8Printable(ItemText(list, slope)), slope);
    if (!IsValidOutput(c))
        return;
    // The list index is passed on unchanged as the slope, so the rows must stay in slope order.
    ApplyFilterEdit(edits::SetFilterSlope(live_, highPass, slope));
}

void EqualizerManager::SetHpSlope() { SetFilterSlope(true); }
void EqualizerManager::SetLpSlope() { SetFilterSlope(false); }

void EqualizerManager::SetFilterType(bool highPass)
{
    EqControls &ui = Eq();
    const int c = live_.currOutChannel;
    QWidget *list = highPass ? ui.hpType : ui.lpType;
    // As with the slopes, the list index itself is the filter type.
    const int type = CurSel(list);
    KX_LOG(highPass ? "set hp type to %s index %d\n" : "set lp type to %s index %d\n",
           qUtf8Printable(ItemText(list, type)), type);
    if (!IsValidOutput(c))
        return;
    ApplyFilterEdit(edits::SetFilterType(live_, highPass, type));
}

void EqualizerManager::SetHpType() { SetFilterType(true); }
void EqualizerManager::SetLpType() { SetFilterType(false); }

void EqualizerManager::SetFreqDivider()
{
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    const Crossover &x = live_.channels[size_t(c)].crossover;
    // These lines only log the current crossover; the display is then refreshed from the same
    // values.
    KX_LOG("on SetFreqDivider getHPType %d\n", x.hp.type());
    KX_LOG("on SetFreqDivider getLPType %d\n", x.lp.type());
    KX_LOG("on SetFreqDivider getHPFreq %d\n", x.hp.fs());
    KX_LOG("on SetFreqDivider getLPFreq %d\n", x.lp.fs());
    KX_LOG("on SetFreqDivider getHPSlope %d\n", x.hp.slope());
    KX_LOG("on SetFreqDivider getLPSlope %d\n", x.lp.slope());
    ShowCrossover();
}

void EqualizerManager::ShowCrossover()
{
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    EqControls &ui = Eq();
    const Crossover &x = live_.channels[size_t(c)].crossover;
    // The types are selected first because the slope lists' visible rows depend on them.
    SetCurSel(ui.hpType, x.hp.type());
    SetCurSel(ui.lpType, x.lp.type());
    // The slope lists follow the shown type, or another output's type-2
    // filter would leave the odd slopes hidden here.
    ShowOddSlopes(ui.hpSlope, x.hp.type() != CROSSOVER_LINKWITZ_RILEY);
    ShowOddSlopes(ui.lpSlope, x.lp.type() != CROSSOVER_LINKWITZ_RILEY);
    SetText(ui.hpFreq, HzText(x.hp.fs()));
    SetText(ui.lpFreq, HzText(x.lp.fs()));
    // The slopes are selected after the odd rows have been shown or hidden to match this output's
    // types.
    SetCurSel(ui.hpSlope, x.hp.slope());
    SetCurSel(ui.lpSlope, x.lp.slope());
}

} // namespace kx
