#pragma once
// A progress shown as a ring: a background disc, a pie from the bottom
// sweeping clockwise with the value, and a white middle.
#include <QColor>
#include <QProgressBar>

namespace kx {

class CCircleProgressUI : public QProgressBar {
    Q_OBJECT
    // "#AARRGGBB" texts in layouts.
    Q_PROPERTY(QString bkcolor READ BkColorText WRITE SetBkColorText)
    Q_PROPERTY(QString forecolor READ ForeColorText WRITE SetForeColorText)
public:
    explicit CCircleProgressUI(QWidget *parent = nullptr);

    QString GetClass() const { return QStringLiteral("CircleProgress"); }

    void SetBkColor(quint32 argb);
    void SetForeColor(quint32 argb);
    quint32 GetBkColor() const { return bk_; }
    quint32 GetForeColor() const { return fore_; }

    // Whole degrees of the pie for the current value: the value itself over
    // the span, not value - minimum.
    static int SweepDegrees(int minimum, int maximum, int value);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString BkColorText() const;
    void SetBkColorText(const QString &t);
    QString ForeColorText() const;
    void SetForeColorText(const QString &t);

    quint32 bk_ = 0;
    quint32 fore_ = 0;
};

} // namespace kx
