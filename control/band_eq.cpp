// Equaliser bands of the current output: the band edits, sliders, arrow
// keys and on/off options, the whole-equaliser bypass and reset, the GEQ/PEQ
// switch and the band rows' display. What each edit changes, and where it
// propagates, is decided by the band edits; here the controls are read and
// shown.
#include "control/eq_controls.h"

#include "control/edits/band_edits.h"
#include "control/eq_values.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>
#include <cmath>

namespace kx {

using edits::BandEditFrom;
using edits::NonZeroGain;

namespace {

// Band indices run from 0 to kMaxBands-1.
bool ValidBand(int band) { return band >= 0 && band < kMaxBands; }

// One decimal: -1.5 dB shows as "-1.5".
QString GainText(float db) { return QString::asprintf("%.1f", double(db)); }

void SetTextIfChanged(QWidget *w, const QString &text)
{
    // A null widget is skipped; the text is set only when it differs.
    if (w && Text(w) != text)
        SetText(w, text);
}

} // namespace

void EqualizerManager::SetBypassText(bool bypassed)
{
    // The button offers restore while the output is bypassed, and bypass otherwise.
    SetText(Eq().bypass, bypassed ? QStringLiteral("${restore_eq}") : QStringLiteral("${bypass_eq}"));
}

void EqualizerManager::ShowBypassFromOptions()
{
    // Here the text comes from whether any band is shown, not from the bypass flag.
    SetBypassText(!edits::AnyBandShown(live_, live_.currOutChannel));
}

void EqualizerManager::CommitBandEdit(int band, const EqBand &value, BandEditFrom from)
{
    const edits::EditResult r = edits::EditBand(live_, band, value, from);
    if (r.Empty()) {
        ShowBandRow(band);  // a half-typed or refused value gives way to the stored one
        return;
    }
    // An edit can change the bypass flag, so the button text is set again from the model after
    // Apply.
    Apply(r);
    SetBypassText(live_.channels[size_t(live_.currOutChannel)].bypass == 1);
    UpdateEqualizer(band);
}

void EqualizerManager::SetChEqEdit(int band)
{
    KX_LOG("SetChEqEdit band=%d\n", band);
    const int c = live_.currOutChannel;
    if (!ValidBand(band) || !IsValidOutput(c))
        return;
    EqControls &ui = Eq();
    const size_t k = size_t(band);
    // The frequency, Q and gain boxes are parsed and limited together, so one typed field is
    // paired with the other two as they are shown.
    const EqBand value = edits::LimitEditedBand(live_, c, band, ParseFrequencyText(Text(ui.freq[k]).toStdString()),
                                                float(LeadingNumber(Text(ui.q[k]).toStdString())),
                                                float(LeadingNumber(Text(ui.gain[k]).toStdString())));
    KX_LOG("freqValue(%d) ,qValue(%f) ,gainValue(%.1f)\n", value.freq, double(value.eqFactor), double(value.eqGain));
    CommitBandEdit(band, value, BandEditFrom::Row);
}

void EqualizerManager::SetEqSlider(int band)
{
    const int c = live_.currOutChannel;
    if (!ValidBand(band) || !IsValidOutput(c))
        return;
    // Only the gain moves; the band keeps its stored frequency and Q.
    const EqBand &stored = live_.Bands(c)[size_t(band)];
    const EqBand value = edits::LimitEditedBand(live_, c, band, stored.freq, stored.eqFactor,
                                                float(Value(Eq().slider[size_t(band)])) / 10.0f);
    KX_LOG("sliderValue (%.1f) ,freqValue(%d) ,qValue(%f)\n", double(value.eqGain), value.freq,
           double(value.eqFactor));
    CommitBandEdit(band, value, BandEditFrom::Slider);
}

// The arrow keys change one value of the row; the others are taken as the
// row shows them (a bypassed or switched-off band shows 0 dB).
void EqualizerManager::StepBandRow(int band, int freq, float q, float gain)
{
    const int c = live_.currOutChannel;
    const EqBand value = edits::LimitEditedBand(live_, c, band, freq, q, gain);
    KX_LOG("freqValue(%d) ,qValue(%f) ,gainValue(%.1f)\n", value.freq, double(value.eqFactor), double(value.eqGain));
    CommitBandEdit(band, value, BandEditFrom::Row);
}

void EqualizerManager::SetEqFreqUp(int band, bool up)
{
    KX_LOG("SetEqFreqUp index(%d) up(%d)\n", band, up ? 1 : 0);
    const int c = live_.currOutChannel;
    if (!ValidBand(band) || !IsValidOutput(c))
        return;
    const EqBand &b = live_.Bands(c)[size_t(band)];
    // At either end of the frequency range the key does nothing and nothing is sent.
    if ((b.freq == kMaxFrequency && up) || (b.freq == kMinFrequency && !up))
        return;
    StepBandRow(band, StepFrequencyLog(b.freq, up), b.eqFactor, edits::ShownBandGain(live_, c, band));
}

void EqualizerManager::SetEqQUp(int band, bool up)
{
    KX_LOG("SetEqQUp index(%d) up(%d)\n", band, up ? 1 : 0);
    const int c = live_.currOutChannel;
    if (!ValidBand(band) || !IsValidOutput(c))
        return;
    const EqBand &b = live_.Bands(c)[size_t(band)];
    // When StepBandQ returns no value, nothing is sent.
    const std::optional<float> q = StepBandQ(b.eqFactor, up);
    if (q)
        StepBandRow(band, b.freq, *q, edits::ShownBandGain(live_, c, band));
}

void EqualizerManager::SetEqGainUp(int band, bool up)
{
    KX_LOG("SetEqGainUp index(%d) up(%d)\n", band, up ? 1 : 0);
    const int c = live_.currOutChannel;
    // A band with no slider ignores the gain keys.
    if (!ValidBand(band) || !IsValidOutput(c) || !Eq().slider[size_t(band)])
        return;
    const EqBand &b = live_.Bands(c)[size_t(band)];
    const float shown = edits::ShownBandGain(live_, c, band);
    // One key press moves the gain 0.1 dB within kMinEditedBandGain..kMaxBandGain. The values are
    // compared in tenths: 2.0 up gives 21 against 20 and is sent, while a gain already at the
    // limit clamps to the same tenth and is not sent.
    const float next = std::clamp(shown + (up ? 0.1f : -0.1f), kMinEditedBandGain, kMaxBandGain);
    if (std::lround(next * 10.0f) != std::lround(shown * 10.0f))
        StepBandRow(band, b.freq, b.eqFactor, next);
}

void EqualizerManager::OnEqEnable(int band)
{
    KX_LOG("OnEqEnable mEqIndex %d\n", band);
    const int c = live_.currOutChannel;
    // Bands past the output's BandCount are ignored.
    if (!ValidBand(band) || !IsValidOutput(c) || band >= live_.BandCount(c))
        return;
    const edits::EditResult r = edits::ToggleBand(live_, band);
    Apply(r);
    // The curve is redrawn only if the toggle changed the bands.
    if (r.Changed(c, edits::View::Bands))
        UpdateEqualizer(-1);
    ShowBandRow(band);  // the click flipped the option; the model says what it shows
    ShowBypassFromOptions();
}

bool EqualizerManager::AskEq(const char *token)
{
    // Without a question box every question counts as declined, so bypass, reset and the mode
    // switch do nothing.
    if (!askEq_) {
        KX_LOG("no question box for %s: declined\n", token);
        return false;
    }
    // Only an answer of 1 counts as yes.
    return askEq_(QString::fromLatin1(token)) == 1;
}

void EqualizerManager::SetOutputBypass()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutputBypass");
    if (!IsValidOutput(live_.currOutChannel))
        return;
    // The model decides which question is asked. Declining returns before any change. With None,
    // the edit is applied without a question.
    const edits::BypassQuestion question = edits::AskBypass(live_);
    switch (question) {
    case edits::BypassQuestion::Restore:
        if (!AskEq("${restore_all_eq_tips}"))
            return;
        SetBypassText(false);
        break;
    case edits::BypassQuestion::Bypass:
        if (!AskEq("${bypass_all_eq_tips}"))
            return;
        SetBypassText(true);
        break;
    case edits::BypassQuestion::None:
        break;
    }
    Apply(edits::SetOutputBypass(live_, question));
    UpdateEqualizer(-1);
}

void EqualizerManager::SetOutputEqReset()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutputEqReset");
    if (!IsValidOutput(live_.currOutChannel) || !AskEq("${reset_all_eq_tips}"))
        return;
    Apply(edits::ResetOutputEq(live_));
    SetBypassText(false);
    UpdateEqualizer(-1);
}

void EqualizerManager::SwitchEqMode()
{
    EqControls &ui = Eq();
    // The question names the mode being switched to.
    if (AskEq(peqMode_ ? "${geq_mode_tips}" : "${peq_mode_tips}")) {
        peqMode_ = !peqMode_;
        SetText(ui.mode, peqMode_ ? QStringLiteral("${peq_mode}") : QStringLiteral("${geq_mode}"));
        SetSelected(ui.mode, peqMode_);
        RefreshBandEditors();
        if (ui.curve)
            ui.curve->SetMode(peqMode_ ? UIEqualizer::kPeq : UIEqualizer::kGeq);
        UpdateEqualizer(-1);
        return;
    }
    // The click already flipped the option; a declined switch flips it back.
    SetSelected(ui.mode, peqMode_);
}

void EqualizerManager::RefreshBandEditors()
{
    if (!IsValidOutput(live_.currOutChannel))
        return;
    for (int i = 0; i < kMaxBands; ++i)
        ShowBandRow(i);
}

void EqualizerManager::ShowBandRow(int band)
{
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c) || !ValidBand(band))
        return;
    EqControls &ui = Eq();
    const size_t k = size_t(band);
    // A row is in use while its index is within BandsInUse. Its frequency and Q can be edited only
    // in PEQ mode; its gain, slider and option can be edited in both modes.
    const bool inUse = size_t(band) < live_.BandsInUse(c).size();
    for (QWidget *w : {ui.freq[k], ui.q[k]})
        if (w)
            w->setEnabled(inUse && peqMode_);
    for (QWidget *w : {ui.gain[k], ui.slider[k], ui.enable[k]})
        if (w)
            w->setEnabled(inUse);
    // For an unused row only the option is cleared; its texts keep what they last showed.
    if (!inUse) {
        SetSelected(ui.enable[k], false);
        return;
    }
    const EqBand &b = live_.Bands(c)[k];
    const float shown = edits::ShownBandGain(live_, c, band);
    // A drag refreshes every row on each step: only what changed is
    // touched, so only that is repainted.
    SetTextIfChanged(ui.freq[k], QString::number(b.freq));
    SetTextIfChanged(ui.q[k], QString::asprintf("%.2f", double(b.eqFactor)));
    SetTextIfChanged(ui.gain[k], GainText(shown));
    // The slider is in tenths: 3.5 dB sets 35.
    if (const int v = int(std::lround(shown * 10.0f)); Value(ui.slider[k]) != v)
        SetValue(ui.slider[k], v);
    // The option is on exactly when the shown gain is nonzero.
    if (IsSelected(ui.enable[k]) != NonZeroGain(shown))
        SetSelected(ui.enable[k], NonZeroGain(shown));
}

} // namespace kx
