#pragma once

// Qt's own texts (the standard buttons, the text boxes' context menus) in the user's language
// where Qt ships them: Japanese on a Japanese desktop, as the program's own texts are.

#include <QLocale>

namespace platform {

// Loads Qt's translations for `locale` when it is Japanese; true when they were loaded. Call once,
// after the application object exists.
bool installQtTranslations(const QLocale &locale = QLocale());

} // namespace platform
