#pragma once

// Where the entries go when kao.txt cannot take them: a file of their own in a folder only this
// user can enter, the program's folder in the user's state space (platform::userStateDirectory),
// else one of the user's own under the temporary directory (platform::userTempDirectory), named
// kao.rescue-YYYYMMDD-HHMMSS.txt, created new (never an existing file, never through a link),
// readable by this user alone. A rescue that the user was told of only on stderr, because the
// program was ending, is told again at the next start.

#include "storage/SafeSave.h"
#include "storage/SaveUi.h"

#include <QString>

// The directories tried, in order.
QStringList rescueDirectories();

// Writes the contents to a new rescue file; its path, or empty when no directory would take it.
QString writeRescueFile(const FileContents &contents);

// A name beside `path` that nothing has yet: <base>.<kind>-YYYYMMDD-HHMMSS[-n].txt.
QString freeTimestampedName(const QString &path, const QString &kind);

// The rescue file at `path` was named on stderr only: the next start tells the user.
void rememberUntoldRescue(const QString &path);
// Tells the user of the rescue files a run that ended named only on stderr, once.
void tellUntoldRescues(SaveUi &ui);
