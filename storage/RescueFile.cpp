#include "storage/RescueFile.h"

#include "platform/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace {

QString timestampedName(const QString &path, const QString &kind, const QString &stamp, int n)
{
    const QFileInfo fi(path);
    return fi.dir().filePath(QStringLiteral("%1.%2-%3%4.txt")
                                     .arg(fi.completeBaseName(), kind, stamp,
                                          n ? QStringLiteral("-%1").arg(n) : QString()));
}

QString nowStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool taken(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// The folder made private, its parents made as needed.
bool usable(const QString &dir)
{
    const QFileInfo fi(dir);
    return QDir().mkpath(fi.absolutePath()) && platform::makePrivateDirectory(dir, nullptr);
}

// Beside the rescue files it names, one path a line.
const QString &untoldNoteName()
{
    static const QString n = QStringLiteral("untold-rescues.txt");
    return n;
}

constexpr int kNamesTried = 1000;

} // namespace

QStringList rescueDirectories()
{
    return {platform::userStateDirectory(), platform::userTempDirectory()};
}

QString freeTimestampedName(const QString &path, const QString &kind)
{
    const QString stamp = nowStamp();
    for (int n = 0;; ++n) {
        const QString candidate = timestampedName(path, kind, stamp, n);
        if (!taken(candidate))
            return candidate;
    }
}

namespace {

// A new folder of a name no one can foresee, made private: for when another user holds the
// name of ours under the temporary directory.
QString unforeseenTempDirectory()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mofunekao-XXXXXX"));
    if (!dir.isValid())
        return {};
    dir.setAutoRemove(false);
    return platform::makePrivateDirectory(dir.path(), nullptr) ? dir.path() : QString();
}

} // namespace

QString writeRescueFile(const FileContents &contents)
{
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QStringList dirs = rescueDirectories();
    dirs.append(QString()); // the unforeseen folder, made only when it is needed
    for (QString dir : dirs) {
        if (dir.isEmpty())
            dir = unforeseenTempDirectory();
        if (dir.isEmpty() || !usable(dir))
            continue;
        const QString stamp = nowStamp();
        for (int n = 0; n < kNamesTried; ++n) {
            const QString path = timestampedName(dir + QStringLiteral("/kao.txt"),
                                                 QStringLiteral("rescue"), stamp, n);
            QFile file(path);
            // Created here and now, or not at all: whatever has the name already is left alone.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
                if (taken(path))
                    continue;
                break;
            }
            // The umask may have taken bits away at creation; none is ever added for others.
            if (file.setPermissions(ownerOnly) && contents(file) && platform::syncToDisk(file)) {
                file.close();
                return path;
            }
            file.close();
            QFile::remove(path);
            break;
        }
    }
    return {};
}

void rememberUntoldRescue(const QString &path)
{
    QFile note(QFileInfo(path).dir().filePath(untoldNoteName()));
    if (note.open(QIODevice::WriteOnly | QIODevice::Append,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        note.write(path.toUtf8() + '\n');
}

void tellUntoldRescues(SaveUi &ui)
{
    if (ui.isLeaving())
        return; // this run ends too: the note waits for one that the user sees
    QStringList untold;
    for (const QString &dir : rescueDirectories()) {
        QFile note(QDir(dir).filePath(untoldNoteName()));
        if (!note.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : note.readAll().split('\n')) {
            const QString path = QString::fromUtf8(line);
            if (!path.isEmpty() && QFileInfo(path).isFile() && !untold.contains(path))
                untold.append(QDir::toNativeSeparators(path));
        }
        note.close();
        note.remove();
    }
    if (untold.isEmpty())
        return;
    ui.tell(QStringLiteral("もふね顔文字 - 前回の一覧の控えがあります"),
            QStringLiteral("前回終了したときに kao.txt に保存できなかった一覧を、次のファイルに"
                           "保存してあります。\n\n%1\n\n"
                           "このファイルを kao.txt に名前を変えて置くと、次の起動で読み込まれま"
                           "す。")
                    .arg(untold.join(QLatin1Char('\n'))));
}
