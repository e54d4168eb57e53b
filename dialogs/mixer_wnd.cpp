/*
 * Modal input mixer for one source. Its grid has eight outputs by up to six input rows, and each
 * cell is a crossing with an on switch, a level slider and edit, and a phase indicator; each row
 * also has an input phase, an optional second-source mix, and there are the output bridges.
 * Control names end in their indexes, so Notify parses the output, row or pair from the sender's
 * name and routes to a handler. Each handler builds an edit from the live parameters, hands it to
 * the equalizer manager, then redraws from the live set, so the screen shows what the model kept.
 */
#include "dialogs/mixer_wnd.h"

#include "control/equalizer_manager.h"
#include "dialogs/dialog_setup.h"
#include "model/input_sources.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QStringList>
#include <algorithm>

namespace kx {
namespace {

// "<prefix><n>" -> n; false for any other name.
bool IndexOf(const QString &name, const char *prefix, int &index)
{
    // Example: "ch_bridge_3" with prefix "ch_bridge_" gives 3, while "ch_bridge_x" fails because
    // toInt reports no number.
    const QLatin1String p(prefix);
    if (!name.startsWith(p))
        return false;
    bool ok = false;
    index = name.mid(p.size()).toInt(&ok);
    return ok;
}

// "<prefix><a>_<b>" -> a, b.
bool IndexesOf(const QString &name, const char *prefix, int &a, int &b)
{
    const QLatin1String p(prefix);
    if (!name.startsWith(p))
        return false;
    const QStringList parts = name.mid(p.size()).split(QLatin1Char('_'));
    bool okA = false, okB = false;
    // Exactly two parts are required: "box_enable_2_5" gives 2 and 5, while "box_enable_2" and
    // "box_enable_2_5_1" are refused.
    if (parts.size() != 2)
        return false;
    a = parts[0].toInt(&okA);
    b = parts[1].toInt(&okB);
    return okA && okB;
}

// The tag each item of a partner list carries, in item order.
QStringList ItemTags(const QWidget *list)
{
    // The list's "itemtags" property is one comma-separated string. Empty pieces are dropped, and
    // a null list yields no tags.
    return list ? list->property("itemtags").toString().split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
}

void ShowIf(QWidget *w, bool shown)
{
    if (w)
        w->setVisible(shown);
}

void FocusAndSelect(QWidget *edit)
{
    if (!edit)
        return;
    if (!edit->hasFocus())
        edit->setFocus(Qt::OtherFocusReason);
    SetSel(edit, 0, -1);
}

QString LevelText(int32_t value)
{
    return QString::fromStdString(edits::CrossingLevelText(value));
}

const char *SourceToken(int source)
{
    static const char *const kTokens[kSourceCount] = {"${source_opt}", "${source_coax}", "${source_bt}",
                                                      "${source_aux}", "${source_low}",  "${source_hi}",
                                                      "${source_dmp}", "${source_udp}",  "${source_scp}"};
    // A source outside 0..kSourceCount-1 gets an empty token instead of reading past the table.
    return source >= 0 && source < kSourceCount ? kTokens[source] : "";
}

} // namespace

// rows_ is the source's input channel count, capped at the six rows the layout has; a count of 8
// would show 6 rows. crossMix_ decides whether the second-source controls appear at all.
CMixerWnd::CMixerWnd(QWidget *owner, int source, EqualizerManager &eq)
    : WindowImplBase(owner),
      eq_(eq),
      source_(source),
      rows_(std::min(int(InputChannelsOfSource(source)), kMixerLayoutRows)),
      crossMix_(edits::SourceHasCrossMix(source))
{
    UseDialogFlags(*this);
}

ParameterSet &CMixerWnd::Live() const
{
    return eq_.Live();
}

bool CMixerWnd::IsCell(int output, int row) const
{
    return IsValidOutput(output) && IsRow(row);
}

void CMixerWnd::InitWindow()
{
    // The layout's own size, before any scaling: the window is fitted from it.
    layoutSize_ = size();
    CPaintManagerUI &pm = GetPaintManager();
    // All six layout rows are cached, whatever rows_ is, so cells of hidden rows exist but stay
    // hidden. A control that the skin lacks stays null here.
    for (int o = 0; o < kOutputCount; ++o)
        for (int r = 0; r < kMixerLayoutRows; ++r) {
            Cell &c = cells_[size_t(o)][size_t(r)];
            c.enable = pm.FindControl(QString::asprintf("box_enable_%d_%d", o, r));
            c.slider = pm.FindControl(QString::asprintf("box_volume_%d_%d", o, r));
            c.edit = pm.FindControl(QString::asprintf("box_edit_%d_%d", o, r));
            c.phase = pm.FindControl(QString::asprintf("box_phase_%d_%d", o, r));
            if (c.phase) {
                // It shows the stored crossing phase; a click must not seem to change it.
                c.phase->setAttribute(Qt::WA_TransparentForMouseEvents);
                c.phase->setFocusPolicy(Qt::NoFocus);
            }
        }
    for (int r = 0; r < kMixerLayoutRows; ++r) {
        RowControls &row = rowControls_[size_t(r)];
        row.phase = pm.FindControl(QString::asprintf("in_phase_%d", r));
        row.title = pm.FindControl(QString::asprintf("title_label_%d", r));
        row.partners = pm.FindControl(QString::asprintf("cmb_csm_vice_source_%d", r));
        row.gain = pm.FindControl(QString::asprintf("csm_vice_gain_edit_%d", r));
    }
    for (int p = 0; p < kBridgePairs; ++p)
        bridges_[size_t(p)] = pm.FindControl(QString::asprintf("ch_bridge_%d", p));
}

bool CMixerWnd::Prepare()
{
    if (!CreateDialog(*this, parentWidget(), QStringLiteral("mixerwnd")))
        return false;
    KX_LOG("mSource = %d\n", source_);
    KX_LOG("mHasMixerSource = %d\n", crossMix_ ? 1 : 0);
    ShowRows();
    for (int p = 0; p < kBridgePairs; ++p)
        SetSelected(bridges_[size_t(p)], Live().bridge[size_t(p)] != 0);
    FitWindow();
    // ready_ is set last. Until then Notify passes everything to DefaultNotify, so the selection
    // changes caused by ShowRows and the bridge buttons during setup are not taken as user edits.
    ready_ = true;
    return true;
}

void CMixerWnd::ShowRows()
{
    CPaintManagerUI &pm = GetPaintManager();
    for (int o = 0; o < kOutputCount; ++o)
        for (int r = 0; r < kMixerLayoutRows; ++r) {
            // A cell box shows when r is below rows_. The gap after row r shows only when another
            // shown row follows it: with 3 rows, gaps 0 and 1 show and gap 2 hides. The last
            // layout row has no gap control.
            ShowIf(pm.FindControl(QString::asprintf("box_%d_%d", o, r)), r < rows_);
            if (r < kMixerLayoutRows - 1)
                ShowIf(pm.FindControl(QString::asprintf("box_grap_%d_%d", o, r)), r < rows_ - 1);
            if (r < rows_)
                ShowCrossing(o, r, true);
        }
    // One translated source name serves all the row titles below.
    const QString name = Tr(QString::fromLatin1(SourceToken(source_)));
    for (int r = 0; r < kMixerLayoutRows; ++r) {
        const RowControls &row = rowControls_[size_t(r)];
        const bool shown = r < rows_;
        for (const char *box : {"left_box_%d", "second_%d", "in_phase_box_%d"})
            ShowIf(pm.FindControl(QString::asprintf(box, r)), shown);
        ShowIf(row.title, shown);
        ShowIf(row.phase, shown);
        // The input phase button is set from the live inMixPhase, even for a row that is hidden.
        SetSelected(row.phase, Live().inMixPhase[size_t(source_)][size_t(r)] != 0);
        // A second source only mixes into a row the source has: without
        // rows there is nothing to mix into, and only the bridges are left.
        const bool mixed = crossMix_ && shown;
        ShowIf(row.partners, mixed);
        ShowIf(row.gain, mixed);
        for (const char *decoration : {"line_0_%d", "line_1_%d", "arrow_up_%d", "csm_gain_label_%d"})
            ShowIf(pm.FindControl(QString::asprintf(decoration, r)), mixed);
        // The partner list and the gain are filled only where they are shown.
        if (mixed) {
            SelectPartnerItem(r);
            ShowGain(r);
        }
        if (r < kMixerLayoutRows - 1)
            for (const char *gap : {"left_grap_%d", "second_grap_%d", "in_phase_grap_%d"})
                ShowIf(pm.FindControl(QString::asprintf(gap, r)), r < rows_ - 1);
        // A two-row source is titled as a stereo pair, "<name> L" and "<name> R". Any other count
        // numbers its rows from 1 with no space, e.g. "<name>3" for row 2.
        if (shown)
            SetText(row.title, rows_ == 2 ? name + (r == 0 ? QStringLiteral(" L") : QStringLiteral(" R"))
                                          : name + QString::number(r + 1));
    }
    // Column headings belong to the rows: with none, none.
    for (int o = 0; o < kOutputCount; ++o)
        ShowIf(pm.FindControl(QString::asprintf("out_title_%d", o)), rows_ > 0);
    ShowIf(pm.FindControl("input_col"), rows_ > 0);
    ShowIf(pm.FindControl("csm_col"), rows_ > 0 && crossMix_);
}

void CMixerWnd::FitWindow()
{
    const int dpi = GetPaintManager().GetDPI();
    // The width is the scaled layout width. The height drops one row height per unshown row before
    // scaling: a layout 600 tall with 4 rows at 96 dpi gives 600 - 2*83 = 434.
    setFixedSize(MixerScaled(layoutSize_.width(), dpi), MixerWindowHeight(layoutSize_.height(), rows_, dpi));
    CenterWindow();
}

// withPhase also redraws the phase indicator from crossPhase. That array is indexed source, row,
// output, the reverse of the output, row order of cells_.
void CMixerWnd::ShowCrossing(int output, int row, bool withPhase)
{
    if (!IsCell(output, row))
        return;
    ShowCrossingState(output, row, true);
    if (withPhase)
        SetSelected(cells_[size_t(output)][size_t(row)].phase,
                    Live().crossPhase[size_t(source_)][size_t(row)][size_t(output)] != 0);
}

void CMixerWnd::ShowCrossingState(int output, int row, bool edit)
{
    if (!IsCell(output, row))
        return;
    const Cell &c = cells_[size_t(output)][size_t(row)];
    const edits::Crossing at = At(output, row);
    const int32_t level = edits::ShownCrossingLevel(Live(), at);
    // The switch shows bit `row` of the output's input mask for this source: a mask of 0b101 turns
    // on rows 0 and 2.
    SetSelected(c.enable, (Live().inputs[size_t(source_)][size_t(output)] >> row) & 1);
    auto *slider = qobject_cast<QAbstractSlider *>(c.slider);
    // A slider that is being dragged is left alone, so the redraw does not jump it away from the
    // pointer.
    if (slider && !slider->isSliderDown())
        SetValue(slider, level);
    // With edit false the typed text stays untouched and only the switch and slider follow the
    // model.
    if (edit)
        SetText(c.edit, LevelText(level));
}

void CMixerWnd::SelectPartnerItem(int row)
{
    QWidget *list = rowControls_[size_t(row)].partners;
    if (!list)
        return;
    const size_t s = size_t(source_), r = size_t(row);
    // The stored partner source and channel are turned into the tag the list items carry, then
    // matched as a string.
    const std::string tag = edits::CrossMixTag(Live().csmViceSource[s][r], Live().csmViceCh[s][r]);
    KX_LOG("tag %s from %02d %02d\n", tag.c_str(), Live().csmViceSource[s][r], Live().csmViceCh[s][r]);
    const QStringList tags = ItemTags(list);
    for (int i = 0; i < tags.size(); ++i) {
        KX_LOG("combox item tag[%d] = %s\n", i, qUtf8Printable(tags[i]));
        if (tags[i] == QLatin1String(tag.c_str())) {
            SetCurSel(list, i);
            return;
        }
    }
    KX_LOG("WARNING: no combox item found for %s\n", tag.c_str());
    // When no tag matches, the last item of a combo box is selected.
    if (auto *combo = qobject_cast<QComboBox *>(list))
        SetCurSel(list, combo->count() - 1);
}

void CMixerWnd::ShowGain(int row)
{
    // The gain is written as "<n>dB", e.g. -6 shows "-6dB"; StepGain writes the same form.
    SetText(rowControls_[size_t(row)].gain,
            QStringLiteral("%1dB").arg(Live().csmViceGain[size_t(source_)][size_t(row)]));
}

void CMixerWnd::Notify(TNotifyUI &msg)
{
    // Before Prepare finishes, or without a sender, only the close and confirm buttons are
    // handled.
    if (!ready_ || !msg.pSender) {
        DefaultNotify(msg);
        return;
    }
    const QString &type = msg.sType;
    const QString name = msg.pSender->objectName();
    // a and b receive the output and row for cell names; row, bridge and partner names fill only
    // a.
    int a = 0, b = 0;
    if (type == QLatin1String(DUI_MSGTYPE_SELECTCHANGED)) {
        if (IndexesOf(name, "box_enable_", a, b))
            OnCrossingSwitched(a, b);
        else if (IndexOf(name, "ch_bridge_", a))
            OnBridge(a);
        else if (IndexOf(name, "in_phase_", a))
            OnInputPhase(a);
        // box_phase_: display only.
    } else if (type == QLatin1String(DUI_MSGTYPE_VALUECHANGED) || type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_MOVE)) {
        if (IndexesOf(name, "box_volume_", a, b))
            OnLevelSlider(a, b, int(msg.wParam));
    } else if (type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_UP) || type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_DOWN)) {
        const bool up = type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_UP);
        if (IndexesOf(name, "box_edit_", a, b))
            StepLevel(a, b, up);
        else if (IndexOf(name, "csm_vice_gain_edit_", a))
            StepGain(a, up);
    } else if (type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_LEFT) ||
               type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_RIGHT)) {
        // Left and right on a level edit only move the focus; the edit that is left commits as it
        // loses the focus.
        if (IndexesOf(name, "box_edit_", a, b))
            MoveLevelFocus(a, b, type == QLatin1String(DUI_MSGTYPE_VALUECHANGED_RIGHT));
    } else if (type == QLatin1String(DUI_MSGTYPE_RETURN) || type == QLatin1String(DUI_MSGTYPE_KILLFOCUS) ||
               type == QLatin1String(DUI_MSGTYPE_SETFOCUS)) {
        // An edit that is losing the focus commits without taking it back:
        // the focus is on its way elsewhere.
        const bool takeFocus = type != QLatin1String(DUI_MSGTYPE_KILLFOCUS);
        if (IndexesOf(name, "box_edit_", a, b))
            CommitLevelEdit(a, b, takeFocus);
        else if (IndexOf(name, "csm_vice_gain_edit_", a))
            CommitGain(a, takeFocus);
    } else if (type == QLatin1String(DUI_MSGTYPE_ITEMSELECT)) {
        if (IndexOf(name, "cmb_csm_vice_source_", a))
            OnPartnerChosen(a);
    }
    // Every routed message also reaches DefaultNotify, so a click on a close or confirm button
    // closes the window after any handling above.
    DefaultNotify(msg);
}

void CMixerWnd::DefaultNotify(TNotifyUI &msg)
{
    // Return codes: 0 for close or cancel, 1 for confirm, 2 for the third button. OpenMixer passes
    // them on to its caller.
    const QString name = ClickedName(msg);
    if (name == QLatin1String("closebtn") || name == QLatin1String("cancel_btn"))
        Close(0);
    else if (name == QLatin1String("confirm_btn"))
        Close(1);
    else if (name == QLatin1String("third_btn"))
        Close(2);
}

void CMixerWnd::OnCrossingSwitched(int output, int row)
{
    if (!IsCell(output, row))
        return;
    // The requested state is read from the switch itself, then the edit is built from the live
    // set.
    const bool on = IsSelected(cells_[size_t(output)][size_t(row)].enable);
    KX_LOG("selected value %d\n", on ? 1 : 0);
    eq_.Apply(edits::SwitchCrossing(Live(), At(output, row), on));
    ShowCrossing(output, row);
    ShowCrossing(output ^ 1, row);  // a bridged partner followed
}

void CMixerWnd::CommitLevelEdit(int output, int row, bool takeFocus)
{
    if (!IsCell(output, row))
        return;
    const Cell &c = cells_[size_t(output)][size_t(row)];
    if (!c.edit)
        return;
    // The text becomes a value by the edits rule, then is clamped to the slider's own range when
    // there is a slider: if the slider spans 0..100, a typed 120 becomes 100 and the edit is
    // rewritten.
    int32_t value = edits::CrossingValueFromText(Text(c.edit).toStdString());
    bool clamped = false;
    if (auto *slider = qobject_cast<QAbstractSlider *>(c.slider)) {
        const int32_t inRange = std::clamp(value, int32_t(slider->minimum()), int32_t(slider->maximum()));
        clamped = inRange != value;
        value = inRange;
    }
    // SetCrossingLevel may clamp the value again or switch the crossing. Its clamped and switched
    // flags, together with the slider clamp, decide whether the edit is rewritten below.
    const edits::CrossingLevelResult r = edits::SetCrossingLevel(Live(), At(output, row), value);
    KX_LOG("SetInputTrimEdit set in_ch %d out_ch %d volume to %d\n", row, output, r.value);
    eq_.Apply(r.edit);
    // Typed text stays as typed unless it had to change.
    ShowCrossingState(output, row, clamped || r.clamped || r.switched);
    // output ^ 1 is the other output of the same bridge pair (4 and 5, for example), redrawn in
    // case the edit moved it too.
    ShowCrossing(output ^ 1, row);
    if (takeFocus)
        FocusAndSelect(c.edit);
}

void CMixerWnd::OnLevelSlider(int output, int row, int value)
{
    if (!IsCell(output, row))
        return;
    const edits::CrossingLevelResult r = edits::SetCrossingLevel(Live(), At(output, row), value);
    KX_LOG("SetInputTrimSlider set in_ch %d out_ch %d volume to %d\n", row, output, r.value);
    eq_.Apply(r.edit);
    ShowCrossingState(output, row, true);
    ShowCrossing(output ^ 1, row);
    // The cell's edit takes the focus with its text selected, so step and arrow keys continue from
    // the slider's new value.
    FocusAndSelect(cells_[size_t(output)][size_t(row)].edit);
}

void CMixerWnd::StepLevel(int output, int row, bool up)
{
    if (!IsCell(output, row))
        return;
    QWidget *edit = cells_[size_t(output)][size_t(row)].edit;
    // From the level the cell shows: an off crossing starts at -94 dB.
    const int32_t shown = edits::ShownCrossingLevel(Live(), At(output, row));
    // The step is 1 within 0..kCrossingLevelMax; at either end the value stays put. The text is
    // written first because CommitLevelEdit reads the level from the edit.
    const int32_t next = std::clamp(shown + (up ? 1 : -1), 0, edits::kCrossingLevelMax);
    SetText(edit, LevelText(next));
    FocusAndSelect(edit);
    CommitLevelEdit(output, row, true);
}

void CMixerWnd::MoveLevelFocus(int output, int row, bool right)
{
    if (!IsCell(output, row))
        return;
    // Right from output 7 of row 1 goes to output 0 of row 2. With 3 rows, right from output 7 of
    // row 2 wraps to output 0 of row 0.
    const MixerCell to = NextLevelCell({output, row}, rows_, right);
    QWidget *edit = cells_[size_t(to.output)][size_t(to.row)].edit;
    if (!edit)
        return;
    // The old edit commits as it loses the focus.
    edit->setFocus(Qt::OtherFocusReason);
    SetSel(edit, 0, -1);
}

void CMixerWnd::OnInputPhase(int row)
{
    if (!IsRow(row))
        return;
    // The new phase is read from the row's button and applied as one edit; nothing is redrawn.
    eq_.Apply(edits::SetInputRowPhase(Live(), source_, row, IsSelected(rowControls_[size_t(row)].phase)));
}

void CMixerWnd::OnBridge(int pair)
{
    if (pair < 0 || pair >= kBridgePairs)
        return;
    // The button is then set back from the live flag, so it shows whatever SetOutputBridge left in
    // the model.
    eq_.SetOutputBridge(pair, IsSelected(bridges_[size_t(pair)]));
    SetSelected(bridges_[size_t(pair)], Live().bridge[size_t(pair)] != 0);
    // Pair p joins outputs 2p and 2p+1, and only the odd output's cells are redrawn: pair 1
    // redraws output 3 in each shown row.
    for (int r = 0; r < rows_; ++r)
        ShowCrossing(2 * pair + 1, r);
}

void CMixerWnd::OnPartnerChosen(int row)
{
    if (!IsRow(row) || !crossMix_)
        return;
    QWidget *list = rowControls_[size_t(row)].partners;
    const QStringList tags = ItemTags(list);
    // A selection that does not name a tag is ignored, including no selection or an empty tag
    // list.
    const int index = CurSel(list);
    if (index < 0 || index >= tags.size())
        return;
    // A tag is a decimal number that decodes into the partner's source and channel.
    const edits::CrossMixPartner p = edits::DecodeCrossMixTag(tags[index].toInt());
    eq_.Apply(edits::SetCrossMixPartner(Live(), source_, row, p.source, p.channel));
    // The gain is shown again from the live set once the partner edit is applied.
    ShowGain(row);
    const size_t s = size_t(source_), r = size_t(row);
    KX_LOG("SetCSMViceSourceCombox set in_ch %d(%d) mix source: %d, ch: %d, gain: %d\n", row, rows_ + row,
           Live().csmViceSource[s][r], Live().csmViceCh[s][r], Live().csmViceGain[s][r]);
    if (list)
        list->setFocus(Qt::OtherFocusReason);
}

void CMixerWnd::CommitGain(int row, bool takeFocus)
{
    if (!IsRow(row) || !crossMix_)
        return;
    QWidget *edit = rowControls_[size_t(row)].gain;
    if (!edit)
        return;
    // The text is parsed by the edits rule. ShowGain then writes back what SetCrossMixGain stored,
    // replacing what was typed.
    const int32_t gain = edits::CrossMixGainFromText(Text(edit).toStdString());
    eq_.Apply(edits::SetCrossMixGain(Live(), source_, row, gain));
    ShowGain(row);
    const size_t s = size_t(source_), r = size_t(row);
    KX_LOG("SetCSMViceGainEdit set in_ch %d mix source: %d, ch: %d, gain: %d\n", row, Live().csmViceSource[s][r],
           Live().csmViceCh[s][r], Live().csmViceGain[s][r]);
    if (takeFocus)
        FocusAndSelect(edit);
}

void CMixerWnd::StepGain(int row, bool up)
{
    if (!IsRow(row) || !crossMix_)
        return;
    // The stored gain is first brought into kCrossMixGainMin..kCrossMixGainMax. A step past either
    // end leaves next equal to gain, and nothing is written.
    const int32_t gain = std::clamp(Live().csmViceGain[size_t(source_)][size_t(row)], edits::kCrossMixGainMin,
                                    edits::kCrossMixGainMax);
    const int32_t next = std::clamp(gain + (up ? 1 : -1), edits::kCrossMixGainMin, edits::kCrossMixGainMax);
    if (next == gain)
        return;
    QWidget *edit = rowControls_[size_t(row)].gain;
    // The new value is written in the form ShowGain uses, then committed as if it had been typed.
    SetText(edit, QStringLiteral("%1dB").arg(next));
    FocusAndSelect(edit);
    CommitGain(row, true);
}

int CMixerWnd::OpenMixer(QWidget *owner, int source, EqualizerManager &eq, QPointer<CMixerWnd> *open)
{
    // The window lives on this stack frame and ShowModal runs until Close, whose code is returned;
    // 0 is returned when Prepare fails.
    CMixerWnd window(owner, source, eq);
    if (!window.Prepare())
        return 0;
    // open lets the caller reach the window while it is modal. It is cleared before the window
    // goes out of scope; a QPointer would also clear itself when the window is destroyed.
    if (open)
        *open = &window;
    const int result = window.ShowModal();
    if (open)
        *open = nullptr;
    return result;
}

} // namespace kx
