#pragma once

// Opening documents and the help file through the desktop; one implementation file per system
// is chosen by CMake.

class QString;
class QWidget;

namespace platform::shell {

// Opens a document in the program the desktop associates with its type ("Open" verb).
bool openDocument(QWidget *owner, const QString &path);

// Opens the program's help file in the system's help viewer, at its default topic.
bool openHelpFile(QWidget *owner, const QString &path);

} // namespace platform::shell
