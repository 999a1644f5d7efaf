#pragma once

// Runs the real start-up in-process against a temporary program directory, with the recording
// desktop services, and closes the window the way the window system would.

#include "core/DataFileEncoding.h"
#include "platform/ListBox.h"
#include "tests/support/RecordingServices.h"
#include "ui/main/frmMain.h"
#include "ui/main/ModStart.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <limits>
#include <memory>

struct MainRun
{
    QTemporaryDir dir;
    platform::RecordingServices recording;
    platform::RecordingServices *fake = &recording;
    std::unique_ptr<frmMain> window;
    qint32 storeSlots = std::numeric_limits<qint32>::max(); // set before start()

    MainRun() = default;
    ~MainRun() { window.reset(); }
    MainRun(const MainRun &) = delete;
    MainRun &operator=(const MainRun &) = delete;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // The program's files, its copies beside kao.txt named kao.<kind>-kept.txt, so that a test
    // knows their names before they exist.
    ProgramFiles files() const
    {
        return ProgramFiles(dir.path(), [](const QString &path, const QString &kind) {
            const QFileInfo kao(path);
            return kao.dir().filePath(kao.completeBaseName() + u'.' + kind
                                      + QStringLiteral("-kept.txt"));
        });
    }
    // Such a copy's path (kind: "backup", "unreadable", "changed", "new").
    QString keptCopy(const char *kind) const
    {
        return dir.filePath(QStringLiteral("kao.%1-kept.txt").arg(QLatin1String(kind)));
    }
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray read(const char *name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(const char *name) const { return QFile::exists(path(name)); }

    frmMain &start()
    {
        window = ModStart::Main(recording, files(), {}, storeSlots);
        return *window;
    }
    // The close box: the shut-down runs and writes both files.
    void close() { window->close(); }
};

// Lines joined with CR LF after each, as bytes.
inline QByteArray crlfLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

inline const QByteArray &sepBytes()
{
    static const QByteArray s =
            QStringLiteral("-----asdfghjデータ区切りです。編集しないでくださいqweert-----")
                    .toUtf8();
    return s;
}

// The data file bytes for entries (UTF-8).
inline QByteArray kaoBytes(const QStringList &entries)
{
    QByteArray out;
    for (const QString &e : entries)
        out += e.toUtf8() + "\r\n" + sepBytes() + "\r\n";
    return out;
}

// The bytes of a data file that the program makes, in the system's narrow code page (CP932 on
// a Japanese Windows, UTF-8 elsewhere), for entries of ASCII only.
inline QByteArray newKaoBytes(const QStringList &entries)
{
    if (core::newFileEncoding() != core::TextEncoding::Cp932)
        return kaoBytes(entries);
    static const QByteArray sep("-----asdfghj\x83\x66\x81\x5B\x83\x5E\x8B\xE6\x90\xD8\x82\xE8"
                                "\x82\xC5\x82\xB7\x81\x42\x95\xD2\x8F\x57\x82\xB5\x82\xC8"
                                "\x82\xA2\x82\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2qweert-----");
    QByteArray out;
    for (const QString &e : entries)
        out += e.toLatin1() + "\r\n" + sep + "\r\n";
    return out;
}

// Starts with a data file holding these entries.
inline frmMain &startWith(MainRun &run, const QStringList &entries)
{
    run.write("kao.txt", kaoBytes(entries));
    return run.start();
}

// The middle of a row of the list, in viewport coordinates.
inline QPoint rowCenter(platform::ListBox *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// The labels of the list, in order.
inline QStringList listLabels(platform::ListBox *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out.append(list->List(i));
    return out;
}

// Drags `data` over `target` at `pos` (target coordinates), through its window as the window
// system delivers drags; returns whether a copy was offered.
inline bool dragOver(QWidget *target, const QPoint &pos, const QMimeData *data)
{
    QWindow *window = target->window()->windowHandle();
    const QPoint at = target->mapTo(target->window(), pos);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &move);
    return move.isAccepted() && move.dropAction() == Qt::CopyAction;
}

// Drags `data` over `target` at `pos` and drops it there.
inline void dropOn(QWidget *target, const QPoint &pos, const QMimeData *data)
{
    dragOver(target, pos, data);
    QDropEvent e(target->mapTo(target->window(), pos), Qt::CopyAction | Qt::MoveAction, data,
                 Qt::LeftButton, {});
    QCoreApplication::sendEvent(target->window()->windowHandle(), &e);
}
