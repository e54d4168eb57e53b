#pragma once
// Service window: reads and writes one 32-bit word of the amplifier's DSP
// memory. The last address and word persist in the settings file.
#include "platform/qt/settings.h"
#include "controls/control_factory.h"
#include "ui/window_impl_base.h"

#include <cstdint>

namespace kx {

class DeviceLink;

class CMemWrWnd : public WindowImplBase {
    Q_OBJECT
public:
    CMemWrWnd(QWidget *owner, DeviceLink &link, Settings &settings);
    ~CMemWrWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("MemWrWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MEM_WR"); }

    [[nodiscard]] bool Prepare();

    static int OpenMemoryWindow(QWidget *owner, DeviceLink &link, Settings &settings);

    void Notify(TNotifyUI &msg) override;

protected:
    // The panel's own controls (the busy ring, selected-state buttons).
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }
    void InitWindow() override;
    bool HandleCustomMessage(PostedMessage &msg) override;

private:
    void ShowAddress(uint32_t address);
    void ShowData(uint32_t word);
    uint32_t EditValue(const char *edit);
    void Read();
    void Write();

    DeviceLink &link_;
    Settings &settings_;
};

} // namespace kx
