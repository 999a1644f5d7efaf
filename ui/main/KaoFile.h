#pragma once

// The data file kao.txt on disk: read once at start-up, written once at close. A file that exists
// but cannot be read or decoded is reported and never overwritten: at close it is first moved
// aside under a timestamped name and the list goes to a new kao.txt. A file whose text after the
// last separator was dropped on reading is copied aside before it is replaced, so nothing is lost.

#include "core/DataFile.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class KaoFile final
{
public:
    explicit KaoFile(QString path) : m_path(std::move(path)) { }

    const QString &path() const { return m_path; }
    // Something is at the path: a file, a directory or a link (a broken one included).
    bool exists() const;
    // The entries of the file; a problem is reported to the user and an empty list returned.
    QStringList load(QWidget *parent);
    // Writes the texts in list order. `yield` runs once before the file is committed. Returns
    // false when the user chose to close without saving.
    bool save(QWidget *parent, const QStringList &texts, const std::function<void()> &yield);

    // Where the unreadable file goes at close (empty while there is none).
    const QString &asidePath() const { return m_asidePath; }

private:
    QString makeAsidePath(const QString &kind) const;

    QString m_path;
    core::TextEncoding m_encoding = core::TextEncoding::Utf8;
    QString m_asidePath; // move the old file here first (unreadable)
    QString m_backupPath; // copy the old file here first (text was dropped on reading)
};
