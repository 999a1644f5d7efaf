#pragma once

// Opening documents and the help file through the desktop; one implementation file per system
// is chosen by CMake.

#include <functional>

class QString;
class QWidget;

namespace platform::shell {

// Opens a document in the program the desktop associates with its type ("Open" verb). `failed`
// runs, at once or later from the event loop, when the opener reports that it could not.
void openDocument(QWidget *owner, const QString &path, std::function<void()> failed);

// Opens the program's help file in the system's help viewer, at its default topic.
void openHelpFile(QWidget *owner, const QString &path, std::function<void()> failed);

} // namespace platform::shell
