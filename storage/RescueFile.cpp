#include "storage/RescueFile.h"

#include "platform/FileSystem.h"
#include "storage/SafeSave.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

QStringList rescueDirectories()
{
    return {platform::userStateDirectory(), QDir::tempPath()};
}

QString freeTimestampedName(const QString &path, const QString &kind)
{
    const QFileInfo fi(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0;; ++n) {
        const QString candidate =
                fi.dir().filePath(QStringLiteral("%1.%2-%3%4.txt")
                                          .arg(fi.completeBaseName(), kind, stamp,
                                               n ? QStringLiteral("-%1").arg(n) : QString()));
        const QFileInfo c(candidate);
        if (!c.exists() && !c.isSymLink())
            return candidate;
    }
}

QString writeRescueFile(const FileContents &contents)
{
    for (const QString &dir : rescueDirectories()) {
        if (!QDir().mkpath(dir))
            continue;
        const QString path =
                freeTimestampedName(dir + QStringLiteral("/kao.txt"), QStringLiteral("rescue"));
        QString reason;
        if (writeFileOnce(path, contents, {}, reason))
            return path;
    }
    return {};
}
