#pragma once

// Where the entries go when kao.txt cannot take them: a file of their own in a place the user
// can write, the program's folder in the user's state space (platform::userStateDirectory),
// else the temporary directory, named kao.rescue-YYYYMMDD-HHMMSS.txt.

#include "storage/SafeSave.h"

#include <QString>

// The directories tried, in order.
QStringList rescueDirectories();

// Writes the contents to a new rescue file; its path, or empty when no directory would take it.
QString writeRescueFile(const FileContents &contents);

// A name beside `path` that nothing has yet: <base>.<kind>-YYYYMMDD-HHMMSS[-n].txt.
QString freeTimestampedName(const QString &path, const QString &kind);
