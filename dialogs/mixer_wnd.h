#pragma once
// The input mixer: for the source in use, how each of its input rows
// reaches each output (on/off and level per crossing), the rows' phase, the
// output bridges and the second source mixed into each row. Every change
// is an edit of the live set through the controller, so the main window
// shows the same routing and bridges as the mixer at all times.
#include "controls/control_factory.h"
#include "control/edits/mixer_edits.h"
#include "dialogs/mixer_layout.h"
#include "model/limits.h"
#include "ui/window_impl_base.h"

#include <QPointer>
#include <array>

namespace kx {

class EqualizerManager;
class ParameterSet;

class CMixerWnd : public WindowImplBase {
    Q_OBJECT
public:
    CMixerWnd(QWidget *owner, int source, EqualizerManager &eq);

    QString GetWindowClassName() const override { return QStringLiteral("MixerWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MIXER"); }

    // Builds the window for the source, shows the live set and fits the
    // window to the source's rows.
    [[nodiscard]] bool Prepare();

    // Runs the mixer modally over `owner` for `source`; while it runs,
    // `open` (when given) points at it, so a new connection can end it.
    static int OpenMixer(QWidget *owner, int source, EqualizerManager &eq, QPointer<CMixerWnd> *open = nullptr);

    int Rows() const { return rows_; }
    bool HasCrossMix() const { return crossMix_; }

    void Notify(TNotifyUI &msg) override;

protected:
    void InitWindow() override;
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }

private:
    struct Cell {
        QWidget *enable = nullptr, *slider = nullptr, *edit = nullptr, *phase = nullptr;
    };
    struct RowControls {
        QWidget *phase = nullptr, *title = nullptr, *partners = nullptr, *gain = nullptr;
    };

    ParameterSet &Live() const;
    edits::Crossing At(int output, int row) const { return {source_, row, output}; }
    bool IsCell(int output, int row) const;
    bool IsRow(int row) const { return row >= 0 && row < rows_; }

    void ShowRows();
    void ShowCrossing(int output, int row, bool withPhase = false);
    // The option and the slider of a crossing from the model; its edit too
    // when `edit` is set.
    void ShowCrossingState(int output, int row, bool edit);
    void SelectPartnerItem(int row);
    void ShowGain(int row);
    void FitWindow();
    void DefaultNotify(TNotifyUI &msg);

    void OnCrossingSwitched(int output, int row);
    void CommitLevelEdit(int output, int row, bool takeFocus);
    void OnLevelSlider(int output, int row, int value);
    void StepLevel(int output, int row, bool up);
    void MoveLevelFocus(int output, int row, bool right);
    void OnInputPhase(int row);
    void OnBridge(int pair);
    void OnPartnerChosen(int row);
    void CommitGain(int row, bool takeFocus);
    void StepGain(int row, bool up);

    EqualizerManager &eq_;
    int source_;
    int rows_;
    bool crossMix_;
    bool ready_ = false;
    QSize layoutSize_;
    std::array<std::array<Cell, kMixerLayoutRows>, kOutputCount> cells_{};
    std::array<RowControls, kMixerLayoutRows> rowControls_{};
    std::array<QWidget *, kBridgePairs> bridges_{};
};

} // namespace kx
