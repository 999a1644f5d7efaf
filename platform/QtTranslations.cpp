#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool installQtTranslations(const QLocale &locale)
{
    if (locale.language() != QLocale::Japanese)
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // A program that carries its own copy (the Windows one, without a Qt installation beside it)
    // reads that; elsewhere the system's Qt translations are read.
    const auto load = [&](const QString &directory) {
        return translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), directory);
    };
    if (!(load(QStringLiteral(":/translations"))
          || load(QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace platform
