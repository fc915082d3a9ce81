#pragma once
// Qt's own texts (the file dialog, the standard buttons, message boxes) in
// Russian, like the program's own. The translations come with the Qt
// translations package, which the set-up script installs.
class QCoreApplication;
class QTranslator;

// Installs Qt's Russian translation into the application; the translator
// belongs to it. Null (and nothing installed) when no translation is found.
QTranslator* install_toolkit_translation(QCoreApplication& app);
