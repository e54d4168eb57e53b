// Equaliser bands of the current output: the band edits, sliders, arrow
// keys and on/off options, the whole-equaliser bypass and reset, the GEQ/PEQ
// switch and the band rows' display. Every change reaches the synchronise
// group and the partner as well.
#include "control/eq_controls.h"

#include "control/channel_text.h"
#include "control/eq_values.h"
#include "model/band_frequencies.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <QAbstractSlider>
#include <algorithm>
#include <cmath>

namespace kx {

using eqedit::NonZeroGain;
using eqedit::SyncMembers;

namespace {

bool ValidBand(int band) { return band >= 0 && band < kMaxBands; }

QString GainText(float db) { return QString::asprintf("%.1f", double(db)); }

void SetTextIfChanged(QWidget *w, const QString &text)
{
    if (w && Text(w) != text)
        SetText(w, text);
}

int SliderMin(QWidget *w)
{
    auto *s = qobject_cast<QAbstractSlider *>(w);
    return s ? s->minimum() : 0;
}

int SliderMax(QWidget *w)
{
    auto *s = qobject_cast<QAbstractSlider *>(w);
    return s ? s->maximum() : 0;
}

} // namespace

void EqualizerManager::SendBandGain(int output, int band, float gain)
{
    const EqBand &b = live_.Bands(output)[size_t(band)];
    (void)link_->DSP_EQ_CH(live_.scene, 0, uint8_t(output), uint8_t(band), uint16_t(b.freq), b.eqFactor, gain,
                           false);
}

void EqualizerManager::SendBand(int output, int band)
{
    SendBandGain(output, band, live_.Bands(output)[size_t(band)].eqGain);
}

void EqualizerManager::SendEqBypass(int output)
{
    const uint8_t flag = live_.channels[size_t(output)].bypass;
    (void)link_->DSP_EQ_BYPASS(live_.scene, 0, uint8_t(output), uint8_t(output), &flag, false);
}

void EqualizerManager::SetBypassText(bool bypassed)
{
    SetText(Eq().bypass, bypassed ? QStringLiteral("${restore_eq}") : QStringLiteral("${bypass_eq}"));
}

// While the equaliser is bypassed the user hears it flat; an edit starts from
// that: every band that still holds a gain is cleared first.
void EqualizerManager::UnbypassOnEdit()
{
    const int c = live_.currOutChannel;
    auto clear = [this](int output) {
        if (live_.channels[size_t(output)].bypass != 1)
            return;
        std::span<EqBand> bands = live_.BandsInUse(output);
        for (size_t i = 0; i < bands.size(); ++i) {
            if (!NonZeroGain(bands[i].eqGain))
                continue;
            bands[i].eqGain = 0.0f;
            bands[i].enable = 1;
            SendBand(output, int(i));
        }
    };
    clear(c);
    for (int m : SyncMembers(live_, c))
        if (m != c && SameHalf(m, c))
            clear(m);
    if (const int partner = EqPartner(); partner >= 0)
        clear(partner);
}

void EqualizerManager::ApplyBypassState(float newGain)
{
    const int c = live_.currOutChannel;
    uint8_t b = 0;
    if (!NonZeroGain(newGain)) {
        b = 1;
        for (const EqBand &band : live_.BandsInUse(c))
            if (NonZeroGain(band.eqGain))
                b = 0;
    }
    SetBypassText(b == 1);
    OutputChannel &cur = live_.channels[size_t(c)];
    if (cur.bypass != b) {
        cur.bypass = b;
        SendEqBypass(c);
    }
    std::vector<int> others = SyncMembers(live_, c);
    if (const int partner = EqPartner(); partner >= 0)
        others.push_back(partner);
    for (int m : others) {
        if (m == c || live_.channels[size_t(m)].bypass == cur.bypass)
            continue;
        live_.channels[size_t(m)].bypass = cur.bypass;
        SendEqBypass(m);
    }
}

void EqualizerManager::StoreBand(int output, int band, const EqBand &value)
{
    // A member using fewer bands has no such band to set.
    if (band < live_.BandCount(output))
        live_.Bands(output)[size_t(band)] = value;
}

void EqualizerManager::ApplyBandEdit(int band, int freq, float q, float gain, bool fromSlider)
{
    const int c = live_.currOutChannel;
    const size_t k = size_t(band);
    if (band >= live_.BandCount(c))
        return;
    const EqBand &stored = live_.Bands(c)[k];
    if (!fromSlider && freq == stored.freq && std::fabs(q - stored.eqFactor) < 0.01f) {
        // A row committed as it was shown is no edit: the focus passing
        // through a bypassed equaliser or a switched-off band (shown at
        // 0 dB) must not wipe the gains they keep.
        const bool bypassed = live_.channels[size_t(c)].bypass == 1;
        if (stored.enable && !bypassed && std::fabs(gain - stored.eqGain) < 0.01f)
            return;
        if ((bypassed || !stored.enable) && std::fabs(gain) < 0.01f)
            return;
    }
    UnbypassOnEdit();
    CommitBand(band, EqBand{gain, q, freq, 1}, fromSlider);
    UpdateEqualizer(band);
}

void EqualizerManager::CommitBand(int band, const EqBand &value, bool onlyOthersInHalf)
{
    const int c = live_.currOutChannel;
    live_.Bands(c)[size_t(band)] = value;
    for (int m : SyncMembers(live_, c)) {
        if (onlyOthersInHalf && (m == c || !SameHalf(m, c)))
            continue;
        if (band >= live_.BandCount(m))
            continue;
        StoreBand(m, band, value);
        SendBand(m, band);
    }
    const int partner = EqPartner();
    if (partner >= 0)
        StoreBand(partner, band, value);
    SetSelected(Eq().enable[size_t(band)], NonZeroGain(value.eqGain));
    ApplyBypassState(value.eqGain);
    SendBand(c, band);
    if (partner >= 0 && band < live_.BandCount(partner))
        SendBand(partner, band);
}

void EqualizerManager::SetChEqEdit(int band)
{
    KX_LOG("SetChEqEdit band=%d\n", band);
    if (!ValidBand(band) || !IsValidOutput(live_.currOutChannel))
        return;
    EqControls &ui = Eq();
    const size_t k = size_t(band);
    const EqBand &stored = live_.Bands(live_.currOutChannel)[k];

    int freq = ParseFrequencyText(Text(ui.freq[k]).toStdString());
    if (freq < kMinFrequency || freq > kMaxFrequency)
        freq = stored.freq;
    SetText(ui.freq[k], QString::number(freq));

    const float q = std::clamp(float(LeadingNumber(Text(ui.q[k]).toStdString())), kMinBandQ, kMaxBandQ);
    SetText(ui.q[k], QString::asprintf("%.2f", double(q)));

    float gain = float(LeadingNumber(Text(ui.gain[k]).toStdString()));
    if (ui.slider[k]) {
        SetValue(ui.slider[k], int(std::lround(std::clamp(gain * 10.0f, -1e6f, 1e6f))));
        const float shown = float(Value(ui.slider[k])) / 10.0f;
        if (std::fabs(shown - gain) > 0.001f) {
            gain = shown;
            SetText(ui.gain[k], GainText(gain));
        }
    }
    KX_LOG("freqValue(%d) ,qValue(%f) ,gainValue(%.1f)\n", freq, double(q), double(gain));
    ApplyBandEdit(band, freq, q, gain, false);
}

void EqualizerManager::SetEqSlider(int band)
{
    if (!ValidBand(band) || !IsValidOutput(live_.currOutChannel))
        return;
    EqControls &ui = Eq();
    const size_t k = size_t(band);
    const EqBand &stored = live_.Bands(live_.currOutChannel)[k];
    const float gain = float(Value(ui.slider[k])) / 10.0f;
    // The edits may hold a half-typed value; the band keeps a valid one.
    int freq = TypedInt(Text(ui.freq[k]).toStdString());
    if (freq < kMinFrequency || freq > kMaxFrequency)
        freq = stored.freq;
    const float q = std::clamp(float(LeadingNumber(Text(ui.q[k]).toStdString())), kMinBandQ, kMaxBandQ);
    SetText(ui.gain[k], GainText(gain));
    KX_LOG("sliderValue (%.1f) ,freqValue(%d) ,qValue(%f)\n", double(gain), freq, double(q));
    ApplyBandEdit(band, freq, q, gain, true);
}

void EqualizerManager::SetEqFreqUp(int band, bool up)
{
    KX_LOG("SetEqFreqUp index(%d) up(%d)\n", band, up ? 1 : 0);
    if (!ValidBand(band) || !IsValidOutput(live_.currOutChannel))
        return;
    const int hz = live_.Bands(live_.currOutChannel)[size_t(band)].freq;
    if ((hz == kMaxFrequency && up) || (hz == kMinFrequency && !up))
        return;
    SetText(Eq().freq[size_t(band)], QString::number(StepFrequencyLog(hz, up)));
    SetChEqEdit(band);
}

void EqualizerManager::SetEqQUp(int band, bool up)
{
    KX_LOG("SetEqQUp index(%d) up(%d)\n", band, up ? 1 : 0);
    if (!ValidBand(band) || !IsValidOutput(live_.currOutChannel))
        return;
    const std::optional<float> q = StepBandQ(live_.Bands(live_.currOutChannel)[size_t(band)].eqFactor, up);
    if (!q)
        return;
    SetText(Eq().q[size_t(band)], QString::asprintf("%.2f", double(*q)));
    SetChEqEdit(band);
}

void EqualizerManager::SetEqGainUp(int band, bool up)
{
    KX_LOG("SetEqGainUp index(%d) up(%d)\n", band, up ? 1 : 0);
    if (!ValidBand(band))
        return;
    EqControls &ui = Eq();
    QWidget *slider = ui.slider[size_t(band)];
    if (!slider)
        return;
    const int before = Value(slider);
    SetValue(slider, std::clamp(before + (up ? 1 : -1), SliderMin(slider), SliderMax(slider)));
    if (Value(slider) == before)
        return;
    SetText(ui.gain[size_t(band)], GainText(float(Value(slider)) / 10.0f));
    SetChEqEdit(band);
}

void EqualizerManager::OnEqEnable(int band)
{
    KX_LOG("OnEqEnable mEqIndex %d\n", band);
    const int c = live_.currOutChannel;
    if (!ValidBand(band) || !IsValidOutput(c) || band >= live_.BandCount(c))
        return;
    EqControls &ui = Eq();
    const size_t k = size_t(band);
    EqBand &b = live_.Bands(c)[k];
    const float s = float(Value(ui.slider[k])) / 10.0f;
    bool changed = false;
    if (b.enable && NonZeroGain(s)) {
        b.enable = 0;
        SetSelected(ui.enable[k], false);
        SetValue(ui.slider[k], 0);
        SetText(ui.gain[k], QStringLiteral("0.0"));
        SendBandGain(c, band, 0.0f);
        changed = true;
    } else if (!b.enable && std::fabs(b.eqGain - s) > 0.001f) {
        b.enable = 1;
        SetSelected(ui.enable[k], true);
        SetValue(ui.slider[k], int(std::lround(b.eqGain * 10.0f)));
        SetText(ui.gain[k], GainText(b.eqGain));
        SendBand(c, band);
        changed = true;
    }
    if (changed)
        UpdateEqualizer(-1);
    std::vector<int> others;
    for (int m : SyncMembers(live_, c))
        if (m != c && SameHalf(m, c))
            others.push_back(m);
    if (const int partner = EqPartner(); partner >= 0)
        others.push_back(partner);
    for (int m : others) {
        if (band >= live_.BandCount(m))
            continue;
        EqBand &mb = live_.Bands(m)[k];
        mb.enable = b.enable;
        SendBandGain(m, band, b.enable ? mb.eqGain : 0.0f);
    }
    SetSelected(ui.enable[k], Value(ui.slider[k]) != 0);
    ShowBypassFromOptions();
}

void EqualizerManager::ShowBypassFromOptions()
{
    const auto &options = Eq().enable;
    SetBypassText(std::none_of(options.begin(), options.end(), [](QWidget *w) { return w && IsSelected(w); }));
}

bool EqualizerManager::AskEq(const char *token)
{
    if (!askEq_) {
        KX_LOG("no question box for %s: declined\n", token);
        return false;
    }
    return askEq_(QString::fromLatin1(token)) == 1;
}

void EqualizerManager::SetOutputBypass()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutputBypass");
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    EqControls &ui = Eq();
    const int n = live_.BandCount(c);
    int sliders = 0;
    bool storedGain = false;
    for (int i = 0; i < n; ++i) {
        sliders += std::abs(Value(ui.slider[size_t(i)]));
        storedGain = storedGain || NonZeroGain(live_.Bands(c)[size_t(i)].eqGain);
    }
    OutputChannel &cur = live_.channels[size_t(c)];
    if (n > 0 && sliders == 0 && storedGain) {
        if (!AskEq("${restore_all_eq_tips}"))
            return;
        SetBypassText(false);
        cur.bypass = 0;
    } else if (n > 0 && sliders != 0) {
        if (!AskEq("${bypass_all_eq_tips}"))
            return;
        SetBypassText(true);
        cur.bypass = 1;
    }
    SendEqBypass(c);
    std::vector<int> others = SyncMembers(live_, c);
    if (const int partner = EqPartner(); partner >= 0)
        others.push_back(partner);
    for (int m : others) {
        if (m == c)
            continue;
        live_.channels[size_t(m)].bypass = cur.bypass;
        SendEqBypass(m);
    }
    RefreshBandEditors();
    UpdateEqualizer(-1);
}

void EqualizerManager::SetOutputEqReset()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutputEqReset");
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c) || !AskEq("${reset_all_eq_tips}"))
        return;
    (void)live_.ResetBands(c);
    for (int m : SyncMembers(live_, c)) {
        if (m == c || !SameHalf(m, c))
            continue;
        (void)live_.ResetBands(m);
        for (int i = 0; i < live_.BandCount(m); ++i)
            SendBand(m, i);
    }
    const int partner = EqPartner();
    if (partner >= 0)
        (void)live_.ResetBands(partner);
    RefreshBandEditors();
    SetBypassText(false);
    UpdateEqualizer(-1);
    uint8_t outputs[2] = {uint8_t(c), uint8_t(partner >= 0 ? partner : 0)};
    (void)link_->DSP_EQ_RESET(live_.scene, 0, outputs, partner >= 0 ? 2 : 1, false);
}

void EqualizerManager::SwitchEqMode()
{
    EqControls &ui = Eq();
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
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    EqControls &ui = Eq();
    const int n = live_.BandCount(c);
    const bool bypassed = live_.channels[size_t(c)].bypass == 1;
    for (int i = 0; i < kMaxBands; ++i) {
        const size_t k = size_t(i);
        const bool inUse = i < n;
        for (QWidget *w : {ui.freq[k], ui.q[k]})
            if (w)
                w->setEnabled(inUse && peqMode_);
        for (QWidget *w : {ui.gain[k], ui.slider[k], ui.enable[k]})
            if (w)
                w->setEnabled(inUse);
        if (!inUse) {
            SetSelected(ui.enable[k], false);
            continue;
        }
        const EqBand &b = live_.Bands(c)[k];
        const float shown = bypassed || !b.enable ? 0.0f : b.eqGain;
        // A drag refreshes every row on each step: only what changed is
        // touched, so only that is repainted.
        SetTextIfChanged(ui.freq[k], QString::number(b.freq));
        SetTextIfChanged(ui.q[k], QString::asprintf("%.2f", double(b.eqFactor)));
        SetTextIfChanged(ui.gain[k], GainText(shown));
        if (const int v = int(std::lround(shown * 10.0f)); Value(ui.slider[k]) != v)
            SetValue(ui.slider[k], v);
        if (IsSelected(ui.enable[k]) != NonZeroGain(shown))
            SetSelected(ui.enable[k], NonZeroGain(shown));
    }
}

} // namespace kx
