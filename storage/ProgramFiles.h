#pragma once

// The files of ours in the program directory, named in one place: the data file, the settings
// file and the lock that keeps a second program off them.

#include <QString>
#include <functional>

// The name of a new copy of the file at `path`, kept beside it; `kind` says what the copy is
// ("backup", "unreadable", "changed", "new").
using CopyNames = std::function<QString(const QString &path, const QString &kind)>;

class ProgramFiles final
{
public:
    // `directory`: the program directory, without a trailing separator. `copyNames`: how copies
    // kept beside kao.txt are named; by default a new timestamped name each time.
    explicit ProgramFiles(QString directory, CopyNames copyNames = {})
        : m_dir(std::move(directory)),
          m_copyNames(std::move(copyNames))
    { }

    const QString &directory() const { return m_dir; }
    QString kaoPath() const { return m_dir + QStringLiteral("/kao.txt"); }
    QString settingsPath() const { return m_dir + QStringLiteral("/mofunekao.ini"); }
    QString lockPath() const { return m_dir + QStringLiteral("/mofunekao.lock"); }
    const CopyNames &copyNames() const { return m_copyNames; }

private:
    QString m_dir;
    CopyNames m_copyNames;
};
