/*
 * Replaces a file in one step and, when that fails, lets a SaveUi decide what happens next.
 * saveWithRetry loops over writeFileOnce, which fills a QSaveFile and commits it; the reason of a
 * failure comes back through a reference parameter and goes to SaveUi::failed, whose answer
 * continues or ends the loop. One SaveUi shows failures in boxes until a quit request turns it
 * quiet, the other prints them to stderr and cancels.
 */
#include "ui/main/SafeSave.h"

#include "platform/App.h"
#include "platform/QuitSignals.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

#include <cstdio>

QString saveFailedMessage(const QString &path, const QString &reason, bool offerElsewhere)
{
    // One arg call with three texts fills the places in a single pass, so a file named "%2.txt" is
    // shown as it is and not filled in again.
    QString text = QStringLiteral("%1 を保存できませんでした。\n\n%2\n理由: %3\n\n"
                                  "［再試行］もう一度保存します。\n")
                           .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(path), reason);
    if (offerElsewhere) {
        text += QStringLiteral("［別の場所に保存…］選んだファイルに保存します。\n"
                               "［キャンセル］%1 には保存せずに終了します（前回のファイルはその"
                               "まま残り、一覧は控えのファイルに残します）。")
                        .arg(QFileInfo(path).fileName());
    } else {
        text += QStringLiteral("［キャンセル］保存せずに終了します（前回のファイルはそのまま残り"
                               "ます）。");
    }
    return text;
}

namespace {

void printLine(const QString &text)
{
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer must not be kept beyond the call.
    std::fprintf(stderr, "mofunekao: %s\n", text.toLocal8Bit().constData());
}

class DesktopSaveUi final : public SaveUi
{
public:
    explicit DesktopSaveUi(QWidget *parent) : m_parent(parent)
    {
        // Asked to end while this shut-down runs: a box open now gives its cancel answer, and
        // no further box waits for a user who is leaving.
        if (platform::QuitSignals *quit = platform::QuitSignals::current())
            QObject::connect(quit, &platform::QuitSignals::requested, &m_context,
                             [this] { m_quiet = true; });
    }

    SaveChoice failed(const QString &path, const QString &reason, bool offerElsewhere) override
    {
        if (m_quiet) {
            printLine(QStringLiteral("%1 を保存できませんでした。理由: %2")
                              .arg(QDir::toNativeSeparators(path), reason));
            return SaveChoice::Cancel;
        }
        const int answer = platform::services().saveFailedBox(
                m_parent, saveFailedMessage(path, reason, offerElsewhere), saveFailedTitle(),
                offerElsewhere);
        if (answer == platform::vbRetry)
            return SaveChoice::Retry;
        if (answer == platform::saveElsewhereAnswer)
            return SaveChoice::SaveElsewhere;
        // Every answer other than the two tested above counts as Cancel, so an unexpected value
        // ends the save instead of repeating it.
        return SaveChoice::Cancel;
    }

    QString chooseFile(const QString &suggested) override
    {
        return platform::services().chooseSaveFile(
                m_parent, QStringLiteral("もふね顔文字 - 別の場所に保存"), suggested);
    }

    void tell(const QString &title, const QString &text) override
    {
        if (m_quiet) {
            printLine(title + QStringLiteral(": ") + text);
            return;
        }
        platform::services().msgBox(m_parent, text, platform::vbOKOnly | platform::vbExclamation,
                                    title);
    }

private:
    QWidget *m_parent;
    // Receiver of the quit connection: it is destroyed with this object, which cuts the
    // connection, so the lambda cannot run on a dead `this`.
    QObject m_context;
    bool m_quiet = false;
};

class ConsoleSaveUi final : public SaveUi
{
public:
    // With Cancel as the fixed answer, saveWithRetry makes a single attempt with this object.
    SaveChoice failed(const QString &path, const QString &reason, bool) override
    {
        print(QStringLiteral("%1 を保存できませんでした。理由: %2")
                      .arg(QDir::toNativeSeparators(path), reason));
        return SaveChoice::Cancel;
    }
    QString chooseFile(const QString &) override { return {}; }
    void tell(const QString &title, const QString &text) override
    {
        print(title + QStringLiteral(": ") + text);
    }

private:
    static void print(const QString &text) { printLine(text); }
};

} // namespace

std::unique_ptr<SaveUi> makeDesktopSaveUi(QWidget *parent)
{
    return std::make_unique<DesktopSaveUi>(parent);
}

std::unique_ptr<SaveUi> makeConsoleSaveUi()
{
    return std::make_unique<ConsoleSaveUi>();
}

bool writeFileOnce(const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit, QString &reason)
{
    // A short write counts as a failure: for 10 bytes, a result of 4 or -1 fails, while an empty
    // array passes with 0. Capturing `bytes` by reference works because the lambda is used up
    // before this call returns.
    return writeFileOnce(
            path, [&bytes](QSaveFile &file) { return file.write(bytes) == bytes.size(); },
            beforeCommit, reason);
}

bool writeFileOnce(const QString &path, const FileContents &contents,
                   const std::function<void()> &beforeCommit, QString &reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    if (!contents(file)) {
        // Take the reason first: cancelWriting sets an error text of its own.
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (beforeCommit)
        beforeCommit();
    // The old file is replaced only here. On the earlier returns QSaveFile drops its temporary
    // file and the old one stays.
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

bool saveWithRetry(SaveUi &ui, const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit)
{
    std::function<void()> once = beforeCommit;
    for (;;) {
        QString reason;
        const bool ok = writeFileOnce(path, bytes, once, reason);
        once = {};
        if (ok)
            return true;
        // The `false` keeps the other-file choice out of the question, since this loop knows only
        // the given path; each answer except Retry gives up.
        if (ui.failed(path, reason, false) != SaveChoice::Retry)
            return false;
    }
}
