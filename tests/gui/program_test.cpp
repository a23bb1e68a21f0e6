// The desktop program's command line, run as a process on a console without a display: --help and
// --version print and exit 0, a fault of the command line exits 2 with one message, as termika-cli.

#include "version.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

class ProgramTest : public QObject {
    Q_OBJECT

    struct Result {
        int exitCode = -1;
        bool crashed = false;
        QString out, err;
    };

    // The program with no display at all: no X, no Wayland, no platform chosen.
    static Result Run(const QStringList& arguments, const QString& dataDirVariable = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QString::fromLatin1(name));
        if (!dataDirVariable.isEmpty())
            env.insert(QStringLiteral("TERMIKA_DATA_DIR"), dataDirVariable);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TERMIKA_PROGRAM), arguments);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        return { p.exitCode(), p.exitStatus() == QProcess::CrashExit, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) };
    }

private slots:
    void printsAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out"); // a line the output holds
        const QString version = QStringLiteral("termika " TERMIKA_VERSION "\n");
        QTest::newRow("--version") << QStringList { QStringLiteral("--version") } << version;
        QTest::newRow("-v") << QStringList { QStringLiteral("-v") } << version;
        // Before another option's fault, and among Qt's own options.
        QTest::newRow("--version --bogus") << QStringList { QStringLiteral("--version"), QStringLiteral("--bogus") }
                                           << version;
        QTest::newRow("-platform xcb --version")
            << QStringList { QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version") } << version;
        const QString dataDir = QStringLiteral("--data-dir <DIR>");
        QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << dataDir;
        QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << dataDir;
        QTest::newRow("-?") << QStringList { QStringLiteral("-?") } << dataDir;
    }
    void printsAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        const Result r = Run(arguments);
        QVERIFY2(!r.crashed, qPrintable(r.err));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    void usageFaultsExit2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err"); // what the message names
        QTest::newRow("--bogus") << QStringList { QStringLiteral("--bogus") } << QStringLiteral("--bogus");
        QTest::newRow("-x") << QStringList { QStringLiteral("-x") } << QStringLiteral("-x");
        QTest::newRow("--data-dir without a folder") << QStringList { QStringLiteral("--data-dir") }
                                                     << QStringLiteral("--data-dir");
        QTest::newRow("--data-dir of no folder")
            << QStringList { QStringLiteral("--data-dir"), QStringLiteral("/nonexistent/termika-data") }
            << QStringLiteral("/nonexistent/termika-data");
    }
    void usageFaultsExit2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        const Result r = Run(arguments);
        QVERIFY2(!r.crashed, qPrintable(r.err));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QStringLiteral("termika: ")) && r.err.contains(err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("termika --help")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // A data folder named by the environment that is not there is said, before any window.
    void aMissingDataFolderOfTheEnvironmentIsSaid()
    {
        const Result r = Run({}, QStringLiteral("/nonexistent/termika-data"));
        QVERIFY2(!r.crashed, qPrintable(r.err));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("termika: Нет каталога TERMIKA_DATA_DIR: /nonexistent/termika-data\n"));
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
