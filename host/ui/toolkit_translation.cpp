/*
 * Tries two Qt catalogues in turn and keeps the first that both loads and installs.
 */
#include "host/ui/toolkit_translation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>

QTranslator* install_toolkit_translation(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // "qt" gathers every Qt module's catalogue; "qtbase" alone will do.
    for (const char* catalogue : {"qt", "qtbase"}) {
        if (translator->load(QLocale(QLocale::Russian), QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return translator;
        }
    }
    // The application is already its parent, but an unused translator is freed now instead of
    // staying until the application ends.
    delete translator;
    return nullptr;
}
