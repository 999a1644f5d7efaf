#pragma once

// How the files on disk talk to the user: the window answers with message boxes, a program
// without a display with lines on stderr. Nothing in storage/ shows a window itself.

#include <QString>

enum class SaveChoice { Retry, Cancel, SaveElsewhere };

class SaveUi
{
public:
    virtual ~SaveUi() = default;
    // The save of `path` failed for `reason`: retry, give up, or (when offered) pick a file.
    virtual SaveChoice failed(const QString &path, const QString &reason, bool offerElsewhere) = 0;
    // The file the user picks to save in; empty when none was picked.
    virtual QString chooseFile(const QString &suggested) = 0;
    // A message that needs no answer.
    virtual void tell(const QString &title, const QString &text) = 0;
    // The user is leaving (the program was asked to end, or has no display): nothing is asked,
    // and what is told goes to stderr, where no one may read it.
    virtual bool isLeaving() const = 0;
};

inline const QString &saveFailedTitle()
{
    static const QString t = QStringLiteral("もふね顔文字 - 保存できません");
    return t;
}
