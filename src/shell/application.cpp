#include "shell/application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace termika {

bool SetUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("termika"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/substances.svg")));
    // The desktop entry the package installs, so that a desktop matches the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.termika.Termika"));
    return InstallQtTranslations(app);
}

bool InstallQtTranslations(QCoreApplication& app)
{
    // Russian whatever the user's locale: the whole interface is Russian.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace termika
