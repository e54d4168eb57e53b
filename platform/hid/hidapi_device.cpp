/*
 * Implements HidDevice on hidapi with one hid_device_ handle, opened by Open and released by Close
 * or the destructor. When opening fails, Open sorts out the cause by enumerating the ids, telling
 * a node this user may not access apart from a device that is absent or that failed to open, and
 * keeps hidapi's text for ErrorText. Every I/O method returns false or -1 while no handle is open.
 */
#include "platform/hid/hidapi_device.h"

#include <hidapi/hidapi.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kx {
namespace {

constexpr size_t kStringChars = 255;

// Converts hidapi's wide error text to bytes: ASCII is kept, any other character becomes '?', and
// a null pointer gives an empty string.
std::string Narrow(const wchar_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text)
        out += (*text < 0x80) ? static_cast<char>(*text) : '?';
    return out;
}

} // namespace

std::string FindInaccessibleNode(uint16_t vendorId, uint16_t productId)
{
    std::string found;
    hid_device_info *list = hid_enumerate(vendorId, productId);
    for (hid_device_info *info = list; info; info = info->next) {
        // Only EACCES or EPERM from access count; a node that fails for any other reason, such as
        // being missing, is passed over.
        if (info->path && access(info->path, R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
            found = info->path;
            break;
        }
    }
    hid_free_enumeration(list);
    return found;
}

HidapiDevice::~HidapiDevice()
{
    Close();
}

bool HidapiDevice::Open(uint16_t vendorId, uint16_t productId)
{
    // Dropping any earlier handle first lets Open be called again on the same object.
    Close();
    if (hid_init() != 0) {
        openError_ = HidOpenError::InitFailed;
        openErrorText_ = Narrow(hid_error(nullptr));
        return false;
    }
    handle_ = hid_open(vendorId, productId, nullptr);
    if (handle_) {
        openError_ = HidOpenError::None;
        return true;
    }
    openErrorText_ = Narrow(hid_error(nullptr));
    // The permission check comes before the present-or-absent test, because an inaccessible node
    // is also listed by enumeration.
    const std::string node = FindInaccessibleNode(vendorId, productId);
    if (!node.empty()) {
        openError_ = HidOpenError::NoPermission;
        openErrorText_ += " (" + node + ": " + std::strerror(EACCES) + ")";
        return false;
    }
    hid_device_info *list = hid_enumerate(vendorId, productId);
    openError_ = list ? HidOpenError::OpenFailed : HidOpenError::NotFound;
    hid_free_enumeration(list);
    return false;
}

bool HidapiDevice::ReadString(HidString which, std::wstring &out)
{
    if (!handle_)
        return false;
    // One slot wider than the length handed to hidapi and zeroed, so the string stays terminated
    // even when all 255 characters are filled.
    wchar_t buffer[kStringChars + 1] = {};
    int result = -1;
    switch (which) {
    case HidString::Manufacturer: result = hid_get_manufacturer_string(handle_, buffer, kStringChars); break;
    case HidString::Product: result = hid_get_product_string(handle_, buffer, kStringChars); break;
    case HidString::SerialNumber: result = hid_get_serial_number_string(handle_, buffer, kStringChars); break;
    case HidString::Indexed1: result = hid_get_indexed_string(handle_, 1, buffer, kStringChars); break;
    }
    if (result < 0)
        return false;
    buffer[kStringChars] = L'\0';
    out = buffer;
    return true;
}

bool HidapiDevice::SetNonBlocking(bool on)
{
    return handle_ && hid_set_nonblocking(handle_, on ? 1 : 0) == 0;
}

int HidapiDevice::Write(const uint8_t *report, size_t length)
{
    if (!handle_)
        return -1;
    return hid_write(handle_, report, length);
}

int HidapiDevice::ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs)
{
    if (!handle_)
        return -1;
    return hid_read_timeout(handle_, buffer, length, timeoutMs);
}

std::string HidapiDevice::ErrorText()
{
    if (!handle_)
        return openErrorText_.empty() ? Narrow(hid_error(nullptr)) : openErrorText_;
    return Narrow(hid_error(handle_));
}

void HidapiDevice::Close()
{
    if (handle_) {
        hid_close(handle_);
        handle_ = nullptr;
    }
}

HidDeviceFactory HidapiDevice::Factory()
{
    // Each call of the returned function makes a fresh, unopened device.
    return [] { return std::make_unique<HidapiDevice>(); };
}

} // namespace kx
