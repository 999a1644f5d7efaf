#pragma once

// The files of ours in the program directory, named in one place: the data file, the settings
// file and the lock that keeps a second program off them.

#include <QString>

class ProgramFiles final
{
public:
    // `directory`: the program directory, without a trailing separator.
    explicit ProgramFiles(QString directory) : m_dir(std::move(directory)) { }

    const QString &directory() const { return m_dir; }
    QString kaoPath() const { return m_dir + QStringLiteral("/kao.txt"); }
    QString settingsPath() const { return m_dir + QStringLiteral("/mofunekao.ini"); }
    QString lockPath() const { return m_dir + QStringLiteral("/mofunekao.lock"); }

private:
    QString m_dir;
};
