/*
 * Paints a push button that has a second, selected look, switched only by its owner. paintEvent
 * uses stock QPushButton painting, with at most a hot text colour, unless the button is selected
 * and some selected attribute is set. Otherwise it layers four things: a background, a status
 * image chosen by CurrentState, a fore image and the text. The selected images may come from one
 * horizontal strip, which CutStrip cuts into cells the first time an image is needed.
 */
#include "controls/sbutton.h"

#include "controls/color_attr.h"
#include "ui/resource_manager.h"
#include "ui/skin_pass.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kx {

CSButtonUI::CSButtonUI(QWidget *parent) : QPushButton(parent)
{
    // Hover makes Qt repaint on mouse enter and leave, so the Hot state gets drawn.
    setAttribute(Qt::WA_Hover);
    setAutoDefault(false);
}

// An unreadable text parses to 0, which every check below reads as "not set".
void CSButtonUI::SetSelBkText(const QString &t) { selBk_ = ParseColorAttr(t); update(); }
void CSButtonUI::SetSelTextText(const QString &t) { selText_ = ParseColorAttr(t); update(); }
void CSButtonUI::SetSelHotTextText(const QString &t) { selHotText_ = ParseColorAttr(t); update(); }
void CSButtonUI::SetHotTextText(const QString &t) { hotText_ = ParseColorAttr(t); update(); }

void CSButtonUI::SetSelected(bool selected)
{
    selected_ = selected;
    update();
}

void CSButtonUI::changeEvent(QEvent *e)
{
    // Disabled keeps only the selected state: no pushed look is left over.
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        setDown(false);
    QPushButton::changeEvent(e);
}

CSButtonUI::State CSButtonUI::CurrentState() const
{
    // A disabled button draws as Normal even while held or under the mouse.
    if (!isEnabled())
        return State::Normal;
    if (isDown())
        return State::Pushed;
    if (underMouse())
        return State::Hot;
    return State::Normal;
}

void CSButtonUI::CutStrip()
{
    // The strip is cut only once, and an explicit selectedimage takes its place. stripCut_ is set
    // before loading, so a strip that fails to load is not retried. A later change to strip_ or
    // stripCount_ is not cut again.
    if (stripCut_ || strip_.isEmpty() || stripCount_ <= 0 || !selImage_.IsEmpty())
        return;
    stripCut_ = true;
    const QPixmap whole = ResourceManager::Instance().Image(strip_, WindowDpi(this));
    if (whole.isNull())
        return;
    // A 90-pixel strip with a count of 3 gives 30-pixel cells at x 0, 30 and 60. With a count of
    // 2, the hot and pushed images share the second cell. With a count of 1, only the selected
    // image is set.
    const int w = whole.width() / stripCount_;
    const int h = whole.height();
    selImage_ = {strip_, QRect(0, 0, w, h)};
    if (stripCount_ > 1) {
        selHotImage_ = {strip_, QRect(w, 0, w, h)};
        selPushedImage_ = {strip_, QRect(w, 0, w, h)};
    }
    if (stripCount_ > 2)
        selPushedImage_ = {strip_, QRect(2 * w, 0, w, h)};
}

CSButtonUI::ImageRef CSButtonUI::SelectedImageFor(State state)
{
    CutStrip();
    if (state == State::Pushed && !selPushedImage_.IsEmpty())
        return selPushedImage_;
    if (state == State::Hot && !selHotImage_.IsEmpty())
        return selHotImage_;
    return selImage_;
}

bool CSButtonUI::DrawImage(QPainter &p, const ImageRef &image, const QRect &dest)
{
    if (image.IsEmpty())
        return false;
    const QPixmap pix = ResourceManager::Instance().Image(image.name, WindowDpi(this));
    if (pix.isNull())
        return false;
    // A null source rectangle scales the whole pixmap into dest.
    p.drawPixmap(dest, pix, image.source.isNull() ? pix.rect() : image.source);
    return true;
}

bool CSButtonUI::HasSelectedLook() const
{
    // A colour of 0 counts as unset, and so does a selFont_ of -1. A strip counts before it is
    // cut.
    return selBk_ != 0 || selText_ != 0 || selHotText_ != 0 || selFont_ >= 0 || !selImage_.IsEmpty() ||
           !selHotImage_.IsEmpty() || !selPushedImage_.IsEmpty() || !selForeImage_.isEmpty() ||
           (!strip_.isEmpty() && stripCount_ > 0);
}

void CSButtonUI::paintEvent(QPaintEvent *e)
{
    // Without any selected attribute, selected looks like the stock button.
    if (!selected_ || !HasSelectedLook()) {
        if (hotText_ != 0 && CurrentState() == State::Hot) {
            // The colour goes into this paint's style option only: changing
            // the widget's palette here would ask for another paint, forever.
            QStylePainter p(this);
            QStyleOptionButton opt;
            initStyleOption(&opt);
            opt.palette.setColor(QPalette::ButtonText, QColor::fromRgba(hotText_));
            p.drawControl(QStyle::CE_PushButton, opt);
            return;
        }
        QPushButton::paintEvent(e);
        return;
    }

    QPainter p(this);
    const QRect r = rect();
    // 1. background
    if (selBk_ != 0) {
        p.fillRect(r, QColor::fromRgba(selBk_));
    } else {
        // Falls back to the style's bevel when the layout gave no bkimage or the image did not
        // load.
        const QPixmap bk = ResourceManager::Instance().Image(property("bkimage").toString(), WindowDpi(this));
        if (!property("bkimage").toString().isEmpty() && !bk.isNull()) {
            p.drawPixmap(r, bk);
        } else {
            QStyleOptionButton opt;
            initStyleOption(&opt);
            style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
        }
    }
    // 2. status image: pushed or hot first, else the selected image
    const State state = CurrentState();
    CutStrip();
    bool drawn = false;
    if (state == State::Pushed && !selPushedImage_.IsEmpty())
        drawn = DrawImage(p, selPushedImage_, r);
    else if (state == State::Hot && !selHotImage_.IsEmpty())
        drawn = DrawImage(p, selHotImage_, r);
    // Also covers a pushed or hot image that is set but fails to load.
    if (!drawn)
        DrawImage(p, selImage_, r);
    // 3. fore image
    if (!DrawImage(p, {selForeImage_, {}}, r))
        DrawImage(p, {property("foreimage").toString(), {}}, r);
    // 4. text
    QColor color;
    if (!isEnabled())
        color = palette().color(QPalette::Disabled, QPalette::ButtonText);
    else if (state == State::Hot && selHotText_ != 0)
        color = QColor::fromRgba(selHotText_);
    else if (selText_ != 0)
        color = QColor::fromRgba(selText_);
    else
        color = palette().color(QPalette::ButtonText);
    QFont f = font();
    if (selFont_ >= 0) {
        // Font index N: the window's "font<N>" description, when it has one.
        const QString desc = window()->property(qPrintable(QStringLiteral("font%1").arg(selFont_))).toString();
        if (!desc.isEmpty())
            f.fromString(desc);
    }
    p.setFont(f);
    p.setPen(color);
    // The padding follows the DPI with integer division: 96 gives 2, 144 gives 3, and 192 gives 4.
    const int pad = 2 * WindowDpi(this) / 96;
    p.drawText(r.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace kx
