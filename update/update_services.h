#pragma once
// What the update flows take from the program around them. The main window
// fills it from the settings and the device set-up; tests replace parts.
#include "update/firmware_resources.h"
#include "update/update_messages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace kx {

struct UpdateServices {
    ResourceSource resources = EmbeddedFirmwareResources();
    std::string password;                   // of every firmware archive
    int toolTimeoutMs = kDownloadTimeoutMs;
    int tickMs = kUpdateTickMs;             // the progress animation's period
    QStringList toolEnvironment;            // "NAME=value" for the download tool
    // The manual window's file chooser; empty means the standard one.
    std::function<QString(QWidget *owner)> chooseFile;
};

} // namespace kx
