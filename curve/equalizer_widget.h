#pragma once
// The equaliser curve control ("Curve" in the layouts, named "equalizer"):
// draws the outputs' responses on a log-frequency grid and lets the user drag
// band points, Q handles and the crossover handles. Drags come back to the
// window as the notifications "equalizer_eq", "equalizer_hp" and
// "equalizer_lp" with the selected band's index in wParam and, as their
// detail, a CurveEdit that carries the dragged point's new values.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <span>
#include <vector>

#include "curve/curve_edit.h"
#include "curve/curve_geometry.h"
#include "curve/curve_traces.h"
#include "model/eq_band.h"
#include "model/parameter_set.h"

namespace kx {

class UIEqualizer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    enum Capture { kNone = 0, kBandPoint = 1, kQHandle = 2, kHighPass = 3, kLowPass = 4 };
    enum Mode { kGeq = 0, kPeq = 1 };

    explicit UIEqualizer(QWidget *parent = nullptr);

    // --- fed by the controller ---
    // Up to 31 bands; `selected` -1 for none.
    void SetBands(std::span<const EqBand> bands, int selected);
    // Frequencies outside 20..20000 Hz hide their handle.
    void SetHandles(int highPassHz, int lowPassHz);
    void SetCurves(const Row<Curve, kOutputCount> &x, const Row<Curve, kOutputCount> &y, int count, int current,
                   const PerOutput &shown);
    void SetMode(int mode);
    // Measurement lines and dips drawn under the current output's curve;
    // empty traces draw none.
    void SetTraces(CurveTraces traces);
    const CurveTraces &Traces() const { return traces_; }

    // --- state, for tests and the painting ---
    int BandCount() const { return count_; }
    EqBand Band(int index) const;
    int SelectedBand() const { return selected_; }
    int HighPassFreq() const { return hpFreq_; }
    int LowPassFreq() const { return lpFreq_; }
    int Mode() const { return mode_; }
    int CaptureState() const { return capture_; }
    bool AllFlat() const { return allFlat_; }
    // The index of the band selected last ("%d", from 0); the notifications carry it.
    QString text() const { return text_; }
    void setText(const QString &t) { text_ = t; }

    // --- geometry as laid out (for hit tests and tests) ---
    CurveGeometry Geometry() const;
    PixelPoint BandPoint(int index) const;
    PixelRect BandLabelRect(int index) const;
    PixelRect HighPassRect() const { return hpRect_; }
    PixelRect LowPassRect() const { return lpRect_; }
    void QHandleRects(PixelRect &left, PixelRect &right) const;
    PixelRect InfoRect() const { return infoRect_; }
    QString InfoText() const { return infoText_; }
    // Point lists of the last paint, by output (empty when not drawn).
    const std::vector<PixelPoint> &DrawnPoints(int output) const { return drawn_[size_t(output)]; }
    // Point lists of the traces at the last paint, in the order given.
    const std::vector<std::vector<PixelPoint>> &DrawnTraces() const { return drawnTraces_; }

    // Layout attributes (also read from the dynamic properties of the same names).
    void SetBypassFont(int index) { bypassFont_ = index; backdropDirty_ = true; }
    void SetCurveColors(const QString &text);
    void SetCurveLogo(const QString &imageName) { logo_ = imageName; backdropDirty_ = true; }
    const std::vector<quint32> &CurveColors() const { return colors_; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int ScalePercent() const;
    // Painting steps 1 to 4: plot, grid, all-flat text or logo, other outputs' curves.
    void PaintBackdrop(QPainter &p, const CurveGeometry &g, const QString &flatText);
    // Between the other outputs' curves and the current one (equalizer_traces.cpp).
    void PaintTraces(QPainter &p, const CurveGeometry &g);
    std::vector<PixelPoint> Points(const CurveGeometry &g, int output, bool current);
    // Point and label rectangle of band `index` from its frequency and gain.
    void PlaceBand(const CurveGeometry &g, int index);
    void Layout();
    void LayoutSelected(const CurveGeometry &g);
    void LayoutHandles(const CurveGeometry &g);
    int HitBand(PixelPoint p) const;
    bool OnQHandle(PixelPoint p) const;
    void Select(int band);
    void Send(CurvePointKind kind);
    void ApplyDrag(PixelPoint p, bool release);
    // Asks for a repaint of what differs from the last painted frame only
    // (the stretch of the edited curve that moved, labels, info text,
    // handles); everything when the picture under the curve changed.
    void UpdateChanged();
    QRegion ChangedRegion();

    std::array<EqBand, kMaxBands> bands_{};
    int count_ = 0;
    std::array<PixelPoint, kMaxBands> points_{};
    std::array<PixelRect, kMaxBands> labels_{};
    int selected_ = -1;
    int capture_ = kNone;
    int mode_ = kGeq;
    int hpFreq_ = -1, lpFreq_ = -1;
    PixelRect hpRect_, lpRect_, qLeft_, qRight_, infoRect_;
    QString infoText_;
    QString text_;
    bool allFlat_ = true;
    bool laidOut_ = false;

    Row<Curve, kOutputCount> curveX_{}, curveY_{};
    int curveCount_ = 0;
    int current_ = 0;
    PerOutput shown_{};
    std::array<std::vector<PixelPoint>, kOutputCount> drawn_;
    // x of every point of the response grid at the current plot width.
    std::array<int, kCurvePoints> gridX_{};
    int gridXWidth_ = -1;
    QImage backdrop_;
    bool backdropDirty_ = true;
    // What the last paint put on the screen, for UpdateChanged.
    struct Painted {
        bool valid = false;
        std::vector<PixelPoint> curve;
        std::array<PixelRect, kMaxBands> labels{};
        int count = 0, selected = -1, capture = kNone, mode = kGeq;
        PixelRect info, qLeft, qRight, hp, lp;
        QString infoText;
    };
    Painted painted_;
    int backdropScale_ = 0;
    QString backdropFlatText_;

    CurveTraces traces_;
    std::vector<std::vector<PixelPoint>> drawnTraces_;

    int bypassFont_ = -1;
    std::vector<quint32> colors_;
    QString logo_;
};

// Makes the layouts' "Curve" element this control (done once on start-up;
// calling it again changes nothing).
void RegisterCurveControl();

} // namespace kx
