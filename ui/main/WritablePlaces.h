#pragma once

// Whether the close will be able to write kao.txt and mofunekao.ini: both are replaced through
// a new file beside them, so it is their directories that must take a file. Told at start-up,
// so that the user learns it before the session's work, not at its end.

#include <QString>
#include <QStringList>

class QWidget;

// The directories that must be written at close and cannot be, each named once.
QStringList unwritableDirectories(const QString &kaoPath, const QString &settingsPath);

// Says so in a message box when there are any.
void reportUnwritableDirectories(QWidget *parent, const QString &kaoPath,
                                 const QString &settingsPath);
