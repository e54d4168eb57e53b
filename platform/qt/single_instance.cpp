/*
 * Builds a lock-file path from a name and folder, and tries to take that lock without waiting. It
 * records whether the lock failed because another copy holds it. The lock stays held as long as
 * `lock_` owns a locked QLockFile.
 */
#include "platform/qt/single_instance.h"

#include "platform/log/diag_log.h"

#include <QDir>
#include <QStandardPaths>

namespace kx {

QString InstanceName()
{
    return QStringLiteral("VARNEL4TO8_%1").arg(QStringLiteral("KOV 4.8pin DSP"));
}

SingleInstance::SingleInstance(const QString &name, const QString &dir)
{
    QString folder = dir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // For example, name "N" and an empty `dir` give "<runtime folder>/N.lock".
    path_ = folder + "/" + name + ".lock";
}

bool SingleInstance::Acquire()
{
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);  // only a dead holder's lock is stale
    if (lock_->tryLock(0))
        return true;
    // LockFailedError means another process holds the lock; any other error (permissions, unknown)
    // is logged instead.
    anotherRunning_ = lock_->error() == QLockFile::LockFailedError;
    if (!anotherRunning_)
        KX_LOG("single instance lock %s cannot be made (error %d)\n", qUtf8Printable(path_), int(lock_->error()));
    // Only a held lock keeps its QLockFile; destroying it releases the lock.
    lock_.reset();
    return false;
}

} // namespace kx
