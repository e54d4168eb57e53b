#pragma once
// A notification from a control to its window: the type name says what
// happened, the sender which control.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <any>
#include <cstdint>

namespace kx {

// The type names the windows route by.
#define DUI_MSGTYPE_CLICK "click"
#define DUI_MSGTYPE_SELECTCHANGED "selectchanged"
#define DUI_MSGTYPE_VALUECHANGED "valuechanged"
#define DUI_MSGTYPE_VALUECHANGED_MOVE "movevaluechanged"
#define DUI_MSGTYPE_RETURN "return"
#define DUI_MSGTYPE_VALUECHANGED_UP "valuechangedup"
#define DUI_MSGTYPE_VALUECHANGED_DOWN "valuechangeddown"
#define DUI_MSGTYPE_VALUECHANGED_LEFT "valuechangedleft"
#define DUI_MSGTYPE_VALUECHANGED_RIGHT "valuechangedright"
#define DUI_MSGTYPE_KILLFOCUS "killfocus"
#define DUI_MSGTYPE_SETFOCUS "setfocus"
#define DUI_MSGTYPE_ITEMSELECT "itemselect"
#define DUI_MSGTYPE_ITEMACTIVATE "itemactivate"
#define DUI_MSGTYPE_ITEMCLICK "itemclick"
#define DUI_MSGTYPE_WINDOWSIZE "windowsize"

struct TNotifyUI {
    QString sType;
    QWidget *pSender = nullptr;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    qint64 dwTimestamp = QDateTime::currentMSecsSinceEpoch();
    // What a control with richer news than two integers reports (the curve's
    // CurveEdit); read with std::any_cast, so the receiver gets it typed.
    std::any detail;
};

// Receives the notifications of a window, or of one named container of it.
class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI &msg) = 0;
};

} // namespace kx
