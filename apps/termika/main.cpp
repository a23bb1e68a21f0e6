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
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

using namespace termika;

namespace {

// Qt's own options, which QApplication takes off the command line itself: not faults here.
bool IsQtOption(const QString& name)
{
    static const QStringList kQt { QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),
        QStringLiteral("session"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"), QStringLiteral("display"), QStringLiteral("geometry"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
        QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("visual"), QStringLiteral("ncols"),
        QStringLiteral("cmap"), QStringLiteral("im"), QStringLiteral("fn"), QStringLiteral("font"),
        QStringLiteral("bg"), QStringLiteral("background"), QStringLiteral("fg"), QStringLiteral("foreground"),
        QStringLiteral("btn"), QStringLiteral("button"), QStringLiteral("testability") };
    return kQt.contains(name);
}

int UsageFault(const QString& message)
{
    std::fprintf(stderr, "termika: %s\nПодробнее: termika --help\n", EscapeControls(message.toStdString()).c_str());
    return 2;
}

// The command line read before there is a display (a QCoreApplication, no QApplication), so that
// --help and --version print and exit 0, and a fault of the command line exits 2 as termika-cli's
// do, on a console without a display too. Returns the exit code, or -1 to go on; `dataDir` is the
// --data-dir given.
int ReadCommandLine(int argc, char** argv, std::optional<std::filesystem::path>& dataDir)
{
    QCoreApplication core(argc, argv);
    InstallQtTranslations(core);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Справочник термодинамических свойств индивидуальных веществ"));
    // "-platform offscreen" as one name, as QApplication reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(
        { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") }, QStringLiteral("Показать эту справку."));
    const QCommandLineOption versionOption(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Показать версию программы."));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
        QStringLiteral("Каталог с файлами баз данных, элементов и справки."), QStringLiteral("DIR"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(dataDirOption);
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parser.isSet(helpOption)) {
        std::fputs(parser.helpText().toStdString().c_str(), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("termika %s\n", TERMIKA_VERSION);
        return 0;
    }
    for (const QString& name : parser.unknownOptionNames())
        if (!IsQtOption(name))
            return UsageFault(QStringLiteral("неизвестный параметр %1%2").arg(name.size() == 1 ? "-" : "--", name));
    if (!parsed && parser.unknownOptionNames().isEmpty())
        return UsageFault(parser.errorText()); // a value missing after --data-dir
    if (parser.isSet(dataDirOption)) {
        dataDir = parser.value(dataDirOption).toStdString();
        // A folder that is not there is a fault of the command line.
        if (std::error_code ec; !std::filesystem::is_directory(*dataDir, ec))
            return UsageFault(QStringLiteral("нет каталога ") + parser.value(dataDirOption));
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::filesystem::path> givenDataDir;
    if (const int code = ReadCommandLine(argc, argv, givenDataDir); code >= 0)
        return code;

    std::filesystem::path dataDir;
    try {
        dataDir = givenDataDir ? *givenDataDir : FindShippedDataDir(argv[0]);
    } catch (const std::exception& e) { // $TERMIKA_DATA_DIR naming no folder
        std::fprintf(stderr, "termika: %s\n", EscapeControls(WinToUtf8(e.what())).c_str());
        return 1;
    }

    QApplication app(argc, argv);
    SetUpApplication(app);
    QApplication::setApplicationVersion(QStringLiteral(TERMIKA_VERSION));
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
