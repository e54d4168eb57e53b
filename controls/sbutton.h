#pragma once
// A button with a selected state set by its owner. A click notifies as
// usual and leaves the selected state alone; while selected it is drawn
// with its own colours, images and font.
#include "controls/color_attr.h"

#include <QPixmap>
#include <QPushButton>
#include <QRect>

namespace kx {

class CSButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool selected READ IsSelected WRITE SetSelected)
    Q_PROPERTY(QString selectedimage READ SelImage WRITE SetSelImage)
    Q_PROPERTY(QString selectedhotimage READ SelHotImage WRITE SetSelHotImage)
    Q_PROPERTY(QString selectedpushedimage READ SelPushedImage WRITE SetSelPushedImage)
    Q_PROPERTY(QString selectedforeimage MEMBER selForeImage_)
    Q_PROPERTY(QString selectedstateimage MEMBER strip_)
    Q_PROPERTY(int selectedstatecount MEMBER stripCount_)
    Q_PROPERTY(QString selectedbkcolor READ SelBkText WRITE SetSelBkText)
    Q_PROPERTY(QString selectedtextcolor READ SelTextText WRITE SetSelTextText)
    Q_PROPERTY(QString selectedhottextcolor READ SelHotTextText WRITE SetSelHotTextText)
    Q_PROPERTY(QString hottextcolor READ HotTextText WRITE SetHotTextText)
    Q_PROPERTY(int selectedfont MEMBER selFont_)
    Q_PROPERTY(bool selectedlook READ HasSelectedLook)
public:
    // An image of the skin, optionally one part of it.
    struct ImageRef {
        QString name;
        QRect source;  // null: the whole image
        bool IsEmpty() const { return name.isEmpty(); }
    };
    enum class State { Normal, Hot, Pushed };

    explicit CSButtonUI(QWidget *parent = nullptr);

    QString GetClass() const { return QStringLiteral("SButtonUI"); }
    // Asked for "SButton" it answers with itself.
    CSButtonUI *GetInterface(const QString &name) { return name == QLatin1String("SButton") ? this : nullptr; }

    // No notification, no group: the owner decides what is selected.
    void SetSelected(bool selected);
    bool IsSelected() const { return selected_; }

    // The selected-state image for a state once the strip (if any) is cut:
    // what the painter tries first, then the plain selected image.
    ImageRef SelectedImageFor(State state);
    State CurrentState() const;

    quint32 SelectedBkColor() const { return selBk_; }
    // Any selected attribute set: the selected state has a look of its own.
    bool HasSelectedLook() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void CutStrip();
    bool DrawImage(QPainter &p, const ImageRef &image, const QRect &dest);
    QString SelImage() const { return selImage_.name; }
    void SetSelImage(const QString &n) { selImage_ = {n, {}}; update(); }
    QString SelHotImage() const { return selHotImage_.name; }
    void SetSelHotImage(const QString &n) { selHotImage_ = {n, {}}; update(); }
    QString SelPushedImage() const { return selPushedImage_.name; }
    void SetSelPushedImage(const QString &n) { selPushedImage_ = {n, {}}; update(); }
    QString SelBkText() const { return ColorAttrText(selBk_); }
    void SetSelBkText(const QString &t);
    QString SelTextText() const { return ColorAttrText(selText_); }
    void SetSelTextText(const QString &t);
    QString SelHotTextText() const { return ColorAttrText(selHotText_); }
    void SetSelHotTextText(const QString &t);
    QString HotTextText() const { return ColorAttrText(hotText_); }
    void SetHotTextText(const QString &t);

    bool selected_ = false;
    ImageRef selImage_, selHotImage_, selPushedImage_;
    QString selForeImage_;
    QString strip_;
    int stripCount_ = 0;
    bool stripCut_ = false;
    quint32 selBk_ = 0, selText_ = 0, selHotText_ = 0, hotText_ = 0;
    int selFont_ = -1;
};

} // namespace kx
