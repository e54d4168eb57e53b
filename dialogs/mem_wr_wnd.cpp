/*
 * Modal service window for one DSP memory word. Read sends a read request for the typed address,
 * and Write queues a write of the typed word to the typed address. The device's answer arrives
 * later as a posted WM_READ_MEM_VALUE message, which HandleCustomMessage shows. InitWindow
 * registers this window's handle as the receiver of memory replies, and the destructor removes it
 * again. Each address and word that is shown is also written to the settings, so the next opening
 * starts from them.
 */
#include "dialogs/mem_wr_wnd.h"

#include "dialogs/dialog_setup.h"
#include "dialogs/number_entry.h"
#include "link/device_link.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

namespace kx {

CMemWrWnd::CMemWrWnd(QWidget *owner, DeviceLink &link, Settings &settings)
    : WindowImplBase(owner), link_(link), settings_(settings)
{
    UseDialogFlags(*this);
}

CMemWrWnd::~CMemWrWnd()
{
    // A reply arriving after we are gone has nowhere to go; do not leave
    // our handle behind as its receiver.
    WindowHandle mine = GetHWND();
    // compare_exchange_strong clears the slot only while it still holds our handle, so a newer
    // window that has taken the slot stays registered.
    link_.Windows().memory.compare_exchange_strong(mine, kNoWindow);
}

bool CMemWrWnd::Prepare()
{
    return CreateDialog(*this, parentWidget(), QStringLiteral("memwrwnd"));
}

int CMemWrWnd::OpenMemoryWindow(QWidget *owner, DeviceLink &link, Settings &settings)
{
    CMemWrWnd window(owner, link, settings);
    if (!window.Prepare())
        return 0;
    return window.ShowModal();
}

void CMemWrWnd::InitWindow()
{
    // The stored setting text is turned back into a number before it is shown. A missing key reads
    // as "0".
    ShowAddress(MemoryFromSettingText(settings_.ReadString("mem_addr", "0").toStdString()));
    ShowData(MemoryFromSettingText(settings_.ReadString("mem_data", "0").toStdString()));
    link_.Windows().memory.store(GetHWND());
}

void CMemWrWnd::ShowAddress(uint32_t address)
{
    SetText(GetPaintManager().FindControl("addr_edit"), QString::fromStdString(FormatMemoryNumber(address)));
    if (!settings_.WriteString("mem_addr", QString::fromStdString(MemorySettingText(address))))
        KX_LOG("memory window: mem_addr not stored\n");
}

void CMemWrWnd::ShowData(uint32_t word)
{
    SetText(GetPaintManager().FindControl("data_edit"), QString::fromStdString(FormatMemoryNumber(word)));
    if (!settings_.WriteString("mem_data", QString::fromStdString(MemorySettingText(word))))
        KX_LOG("memory window: mem_data not stored\n");
}

uint32_t CMemWrWnd::EditValue(const char *edit)
{
    return ParseMemoryNumber(Text(GetPaintManager().FindControl(edit)).toStdString());
}

void CMemWrWnd::Read()
{
    const uint32_t address = EditValue("addr_edit");
    // The parsed address is written back in formatted form and stored before the request goes out,
    // so the edit shows what was actually sent.
    ShowAddress(address);
    KX_LOG("read_btn read dsp mem, addr(0x%08x)\n", address);
    if (!link_.Get_Mem_Data(address))
        KX_LOG("read dsp mem: no reply\n");
}

void CMemWrWnd::Write()
{
    const uint32_t address = EditValue("addr_edit");
    const uint32_t word = EditValue("data_edit");
    ShowAddress(address);
    ShowData(word);
    KX_LOG("write_btn write dsp mem, addr(0x%08x), data(0x%08x)\n", address, word);
    if (!link_.DSP_MEM_DATA(address, word, false))
        KX_LOG("write dsp mem: not queued\n");
}

void CMemWrWnd::Notify(TNotifyUI &msg)
{
    const QString name = ClickedName(msg);
    if (name == QLatin1String("read_btn"))
        Read();
    else if (name == QLatin1String("write_btn"))
        Write();
    else if (name == QLatin1String("closebtn"))
        Close(0);
}

bool CMemWrWnd::HandleCustomMessage(PostedMessage &msg)
{
    if (msg.id != WM_READ_MEM_VALUE)
        return false;
    // The record must be a MemDataReply. A missing record or one of another type is logged, but it
    // still counts as handled, so the message goes no further.
    const auto *reply = dynamic_cast<const MemDataReply *>(msg.record.get());
    if (!reply) {
        KX_LOG("mem data: message without its record\n");
        return true;
    }
    KX_LOG("mem data = addr(0x%08x), data(0x%08x)\n", reply->address, reply->word);
    ShowAddress(reply->address);
    ShowData(reply->word);
    return true;
}

} // namespace kx
