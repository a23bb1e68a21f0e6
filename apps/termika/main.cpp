// Термика: the desktop program.

#include "database/substance.h"
#include "foundation/codepage.h"
#include "foundation/paths.h"
#include "shell/application.h"
#include "shell/main_frame.h"
#include "shell/welcome_window.h"
#include "version.h"
#include "widgets/file_dialogs.h"
#include "widgets/qtext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

using namespace termika;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Справочник термодинамических свойств индивидуальных веществ"));
    parser.addHelpOption();
    QApplication::setApplicationVersion(QStringLiteral(TERMIKA_VERSION));
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
        QStringLiteral("Каталог с файлами баз данных, элементов и справки."), QStringLiteral("DIR"));
    parser.addOption(dataDirOption);
    parser.process(app);

    std::filesystem::path dataDir = parser.isSet(dataDirOption)
        ? std::filesystem::path(parser.value(dataDirOption).toStdString())
        : FindShippedDataDir(argv[0]);
    if (std::error_code ec; parser.isSet(dataDirOption) && !std::filesystem::is_directory(dataDir, ec)) {
        // As termika-cli answers it: a folder that is not there is a fault of the command line.
        std::fprintf(stderr, "termika: нет каталога %s\n", EscapeControls(parser.value(dataDirOption).toStdString()).c_str());
        return 2;
    }
    const std::filesystem::path userDir
        = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    const std::filesystem::path configDir
        = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();

    // Start-up, before any window: the settings, the empty substance list, the graph settings.
    IniFile ini(configDir / "termika.ini");
    if (!ini.Problem().empty())
        QMessageBox::warning(nullptr, QStringLiteral("Термика"), ToQ(ini.Problem()));
    Environment env;
    env.Settings = &ini;
    env.Startup = LoadSettings(ini);
    env.Graph = LoadGraphSettings(ini);
    env.Databases = DatabaseSet(dataDir);
    env.HelpDir = QString::fromStdString((dataDir / "help").string());
    env.DataDir = dataDir;
    PlaceUserDatabase(env.Databases, userDir); // a missing database 0 leaves its check box disabled

    int code;
    {
        LoadDialogFolders(ini);
        auto frame = std::make_unique<MainFrame>(env);
        frame->ShowAsLastTime(ini);
        frame->Welcome->show();
        frame->Welcome->raise();
        frame->Welcome->activateWindow();
        code = QApplication::exec();
        frame->RememberGeometry(ini);
        SaveDialogFolders(ini);
    } // the frame and its windows are gone; rec3size is back in the settings

    SaveSettings(ini, env.Startup);
    SaveGraphSettings(ini, env.Graph);
    try {
        ini.UpdateFile();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Термика"), ToQ(e.what()));
    }
    FoundSubstances.ClearSubstances();
    return code;
}
