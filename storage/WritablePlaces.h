#pragma once

// Whether the close will be able to write kao.txt and mofunekao.ini: both are replaced through
// a new file beside them, so it is their directories that must take a file. Told at start-up,
// so that the user learns it before the session's work, not at its end.

#include "storage/SaveUi.h"

#include <QString>
#include <QStringList>

// The directories that must be written at close and cannot be, each named once.
QStringList unwritableDirectories(const QString &kaoPath, const QString &settingsPath);

// Tells the user when there are any.
void reportUnwritableDirectories(SaveUi &ui, const QString &kaoPath, const QString &settingsPath);
