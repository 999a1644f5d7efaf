/*
 * Turns failed saves and messages into boxes through the desktop services, or into printed lines
 * once the program is asked to end. The state of leaving is not stored here: failed and tell ask
 * QuitSignals afresh on each call, before they open a box. makeSaveBoxes hands out the object as a
 * plain SaveUi, so the code that saves does not know which way its question is answered.
 */
#include "ui/main/SaveBoxes.h"

#include "platform/QuitSignals.h"
#include "platform/Services.h"
#include "storage/SafeSave.h"

#include <QDir>
#include <QFileInfo>

QString saveFailedMessage(const QString &path, const QString &reason, bool offerElsewhere)
{
    QString text = QStringLiteral("%1 を保存できませんでした。\n\n%2\n理由: %3\n\n"
                                  "［再試行］もう一度保存します。\n")
                           .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(path), reason);
    if (offerElsewhere) {
        // arg works on this added literal alone, not on `text`, so a percent sign in the path
        // already placed there is left as it is.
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

class SaveBoxes final : public SaveUi
{
public:
    SaveBoxes(platform::Services &services, QWidget *parent)
        : m_services(services),
          m_parent(parent)
    { }

    // Asked to end, before this shut-down or during it (a box open then gives its cancel
    // answer): no further box waits for a user who is leaving.
    bool isLeaving() const override { return platform::QuitSignals::isEnding(); }

    SaveChoice failed(const QString &path, const QString &reason, bool offerElsewhere) override
    {
        // Cancel is returned without asking, so a caller that repeats on Retry stops here and
        // cannot loop while the program ends.
        if (isLeaving()) {
            printProgramMessage(QStringLiteral("%1 を保存できませんでした。理由: %2")
                                        .arg(QDir::toNativeSeparators(path), reason));
            return SaveChoice::Cancel;
        }
        const int answer =
                m_services.saveFailedBox(m_parent, saveFailedMessage(path, reason, offerElsewhere),
                                         saveFailedTitle(), offerElsewhere);
        if (answer == platform::vbRetry)
            return SaveChoice::Retry;
        if (answer == platform::saveElsewhereAnswer)
            return SaveChoice::SaveElsewhere;
        // Whatever is neither of the two known answers is taken as Cancel.
        return SaveChoice::Cancel;
    }

    QString chooseFile(const QString &suggested) override
    {
        return m_services.chooseSaveFile(m_parent, QStringLiteral("もふね顔文字 - 別の場所に保存"),
                                         suggested);
    }

    void tell(const QString &title, const QString &text) override
    {
        if (isLeaving()) {
            printProgramMessage(title + QStringLiteral(": ") + text);
            return;
        }
        m_services.msgBox(m_parent, text, platform::vbOKOnly | platform::vbExclamation, title);
    }

private:
    // Held by reference and not owned: the services must outlive the object that makeSaveBoxes
    // returns.
    platform::Services &m_services;
    QWidget *m_parent;
};

} // namespace

std::unique_ptr<SaveUi> makeSaveBoxes(platform::Services &services, QWidget *parent)
{
    return std::make_unique<SaveBoxes>(services, parent);
}
