#pragma once
// One running panel per user: a lock file named after the instance name,
// held while the main window lives. A lock left by a crashed copy is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace kx {

// "VARNEL4TO8_KOV 4.8pin DSP"
QString InstanceName();

class SingleInstance {
public:
    // dir: where the lock lives; empty means the per-user runtime folder
    // (else the temporary folder).
    explicit SingleInstance(const QString &name = InstanceName(), const QString &dir = {});

    // True when this process now holds the lock; false when another
    // running copy does (or the lock cannot be made, which is logged).
    [[nodiscard]] bool Acquire();
    bool AnotherRunning() const { return anotherRunning_; }
    QString LockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool anotherRunning_ = false;
};

} // namespace kx
