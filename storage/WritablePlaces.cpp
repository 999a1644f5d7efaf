#include "storage/WritablePlaces.h"

#include "storage/RescueFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// The directory in which the file at `path` is replaced: its link target's, when it is a link.
QString replacedIn(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink() && fi.exists())
        return QFileInfo(fi.canonicalFilePath()).absolutePath();
    return fi.absolutePath();
}

// Whether a new file can be made there, found out by making one (uniquely named, created
// exclusively, removed at once). The folder's own attributes tell too little: on Windows a
// folder is "writable" whenever it exists, whatever its access list or the medium says.
bool takesNewFile(const QString &dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/.mofunekao-XXXXXX.tmp"));
    return probe.open();
}

} // namespace

QStringList unwritableDirectories(const QString &kaoPath, const QString &settingsPath)
{
    QStringList dirs;
    for (const QString &path : {kaoPath, settingsPath}) {
        const QString dir = replacedIn(path);
        if (!dirs.contains(dir) && !takesNewFile(dir))
            dirs.append(dir);
    }
    return dirs;
}

void reportUnwritableDirectories(SaveUi &ui, const QString &kaoPath, const QString &settingsPath)
{
    const QStringList dirs = unwritableDirectories(kaoPath, settingsPath);
    if (dirs.isEmpty())
        return;
    QStringList shown;
    for (const QString &d : dirs)
        shown.append(QDir::toNativeSeparators(d));
    const QString text =
            QStringLiteral(
                    "次のフォルダーに書き込めません。\n\n%1\n\n"
                    "このままでは、終了するときに一覧 (%2) と設定 (%3) を保存できません。"
                    "終了するときにもう一度お知らせしますので、［再試行］（書き込めるように"
                    "してから）、［別の場所に保存…］（一覧を選んだファイルへ）、［キャンセル］"
                    "（一覧を控えのファイルとして %4 へ）のどれかを選んでください。")
                    .arg(shown.join(QLatin1Char('\n')), QFileInfo(kaoPath).fileName(),
                         QFileInfo(settingsPath).fileName(),
                         QDir::toNativeSeparators(rescueDirectories().constFirst()));
    ui.tell(QStringLiteral("もふね顔文字 - 保存できない場所です"), text);
}
