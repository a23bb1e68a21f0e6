// The coefficient import window driven through its widgets, offscreen, in a Russian locale.

#include "coefficients/import_window.h"
#include "database/new_substance.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "widgets/error_report.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QHeaderView>
#include <QtTest>
#include <fstream>
#include <memory>

#include <sys/stat.h>

using namespace termika;
using namespace termika::testing;

namespace {

// The path is built by pasting the string macro TERMIKA_TEST_DATA_DIR before the file name. The
// gri30 file serves the NASA-7 tests and the Shomate file the writing tests.
const QString kGri = QStringLiteral(TERMIKA_TEST_DATA_DIR "/gri30_thermo.dat");
const QString kShomate = QStringLiteral(TERMIKA_TEST_DATA_DIR "/shomate_nist.txt");

// Collects the column-0 texts, top to bottom. These are the names the window proposes, so a test
// can compare the whole proposal at once.
QStringList Names(const QTableWidget* t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text();
    return out;
}

} // namespace

// Each test starts from init with a fresh temporary directory holding one empty database, index 0,
// so names written by one test never reach another.
class ImportWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // Reset before dir_ in cleanup, so the database set is released while its directory still
    // exists.
    std::unique_ptr<DatabaseSet> set_;
    QStringList errors_;
    // Topic number last handed to the help callback of a window opened through Open.
    int help_ = 0;

    // The format combo is set before Open so the file is read in the chosen format. WaitForPlan
    // returns once reading and fitting are done, so callers can inspect the table at once.
    std::unique_ptr<ImportWindow> Open(const QString& file, int format = 0)
    {
        auto w = std::make_unique<ImportWindow>(*set_, [this](int topic) { help_ = topic; });
        w->show();
        w->FormatCombo->setCurrentIndex(format);
        w->Open(file);
        w->WaitForPlan();
        return w;
    }

    std::vector<std::string> Stored() const { return NamesInDatabase(*set_, 0); }

private slots:
    // Runs before every test: a new directory, a set on it with an empty database 0, and a sink
    // that appends each reported message to errors_.
    void init()
    {
        dir_ = std::make_unique<TempDir>();
        set_ = std::make_unique<DatabaseSet>(dir_->Path());
        CreateEmptyDatabase(*set_, 0);
        errors_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
    }

    void cleanup()
    {
        // The sink's lambda captures this, so it is removed before the test's objects go.
        SetErrorSink(nullptr);
        set_.reset();
        dir_.reset();
    }

    void listsEverySpeciesWithItsFit()
    {
        auto w = Open(kGri);
        QCOMPARE(w->SpeciesTable->rowCount(), 53);
        QVERIFY2(w->StatusLabel->text().contains(QStringLiteral("NASA-7")), qPrintable(w->StatusLabel->text()));
        QVERIFY(w->StatusLabel->text().contains(QStringLiteral("отмечено для записи: 53")));
        const QStringList names = Names(w->SpeciesTable);
        const int ch4 = static_cast<int>(names.indexOf(QStringLiteral("CH4_0")));
        QVERIFY(ch4 >= 0);
        // Column 3 holds the range in K, column 4 the polynomial count, and column 5 a number
        // printed in the Russian locale set in main.
        QCOMPARE(w->SpeciesTable->item(ch4, 3)->text(), QStringLiteral("200–3500"));
        QCOMPARE(w->SpeciesTable->item(ch4, 4)->text(), QStringLiteral("4")); // polynomials
        QVERIFY(w->SpeciesTable->item(ch4, 5)->text().contains(QLatin1Char(','))); // the locale's comma
        // The file's two intervals, each with its worst errors, over the name.
        const QString hint = w->SpeciesTable->item(ch4, 0)->toolTip();
        QVERIFY2(
            hint.startsWith(QStringLiteral("200–1000 K: Cp 0,0")) && hint.contains(QStringLiteral("\n1000–3500 K: Cp")),
            qPrintable(hint));
        // A name not yet stored starts checked, so writing is possible as soon as the plan is
        // shown.
        QCOMPARE(w->SpeciesTable->item(ch4, 0)->checkState(), Qt::Checked);
        QVERIFY(w->WriteButton->isEnabled());
        QTest::mouseClick(w->HelpButton, Qt::LeftButton);
        QCOMPARE(help_, 3700);
    }

    void writesTheCheckedOnesOnce()
    {
        auto w = Open(kShomate);
        QCOMPARE(Names(w->SpeciesTable),
            (QStringList { QStringLiteral("H2O_0"), QStringLiteral("CO2_0"), QStringLiteral("N2_0"),
                QStringLiteral("Al2O3[к]_0") }));
        // Clearing every check and then checking rows 0 and 3 selects H2O and the Al2O3 entry. CO2
        // and N2 must not be written.
        QTest::mouseClick(w->CheckNoneButton, Qt::LeftButton);
        w->SpeciesTable->item(0, 0)->setCheckState(Qt::Checked);
        w->SpeciesTable->item(3, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(w->WriteButton, Qt::LeftButton);
        QCOMPARE(Stored(), (std::vector<std::string> { "H2O_0", W("Al2O3[к]_0") }));
        QVERIFY(w->SpeciesTable->item(0, 9)->text().startsWith(QStringLiteral("записано как H2O_0")));
        // A written row loses its check box, so it cannot be chosen again.
        QVERIFY(!(w->SpeciesTable->item(0, 0)->flags() & Qt::ItemIsUserCheckable));
        // Nothing checked any more: a second press writes nothing and says so.
        QTest::mouseClick(w->WriteButton, Qt::LeftButton);
        QCOMPARE(Stored().size(), 2u);
        // The second press with nothing checked writes nothing and sends exactly one message to
        // the sink.
        QCOMPARE(errors_.size(), 1);

        // Read again: the names now taken are marked and left unchecked; "с номером" writes them.
        auto again = Open(kShomate);
        QVERIFY(again->SpeciesTable->item(0, 9)->text().contains(QStringLiteral("имя уже есть")));
        QCOMPARE(again->SpeciesTable->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(again->SpeciesTable->item(1, 0)->checkState(), Qt::Checked);
        // The count says what "Записать" would write: the two names taken are not among them.
        QVERIFY2(again->StatusLabel->text().contains(QStringLiteral("отмечено для записи: 2, имя уже есть (не отмечены): 2")),
            qPrintable(again->StatusLabel->text()));
        QTest::mouseClick(again->CheckAllButton, Qt::LeftButton);
        // With all rows checked and the suffix option chosen, taken names get a number instead of
        // being skipped. That gives 2 stored + 4 written = 6, with H2O written as H2O[2]_0.
        again->SuffixRadio->setChecked(true);
        QTest::mouseClick(again->WriteButton, Qt::LeftButton);
        const auto names = Stored();
        QCOMPARE(names.size(), 6u);
        QVERIFY(std::find(names.begin(), names.end(), "H2O[2]_0") != names.end());
    }

    void aPastedPathIsReadWithEnter()
    {
        ImportWindow w(*set_, [this](int topic) { help_ = topic; });
        w.show();
        // The table's captions are whole before any file is read.
        for (int c = 0; c + 1 < w.SpeciesTable->columnCount(); ++c)
            QVERIFY(w.SpeciesTable->columnWidth(c) >= w.SpeciesTable->horizontalHeader()->fontMetrics().horizontalAdvance(
                        w.SpeciesTable->horizontalHeaderItem(c)->text()));
        QVERIFY(!w.ReadButton->isEnabled());
        w.FileEdit->setFocus();
        QTest::keyClicks(w.FileEdit, kShomate);
        QVERIFY(w.ReadButton->isEnabled());
        // Return in the path edit starts reading just as the read button does.
        QTest::keyClick(w.FileEdit, Qt::Key_Return);
        w.WaitForPlan();
        QVERIFY(w.SpeciesTable->rowCount() > 0);
    }

    void eachRowShowsWhatBecameOfIt()
    {
        // Two species of one name in a file: the second is offered unchecked; checked and skipped,
        // its row says so and the first's says where it went.
        TempDir tmp;
        const auto file = tmp / "two.txt";
        // Both records carry the same formula and coefficients under the file names "water" and
        // "steam", so both propose H2O_0.
        std::ofstream(file)
            << "water H2O gas\n500 1700 30.092 6.832514 6.793435 -2.53448 0.082139 -250.881 223.3967 -241.8264\n"
               "steam H2O gas\n500 1700 30.092 6.832514 6.793435 -2.53448 0.082139 -250.881 223.3967 -241.8264\n";
        auto w = Open(QString::fromStdString(file.string()));
        QCOMPARE(w->SpeciesTable->rowCount(), 2);
        QCOMPARE(w->SpeciesTable->item(1, 0)->checkState(), Qt::Unchecked);
        w->SpeciesTable->item(1, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(w->WriteButton, Qt::LeftButton);
        QVERIFY2(w->SpeciesTable->item(0, 9)->text().startsWith(QStringLiteral("записано как H2O_0")),
            qPrintable(w->SpeciesTable->item(0, 9)->text()));
        QVERIFY(w->SpeciesTable->item(1, 9)->text().startsWith(QStringLiteral("пропущено")));
        // The skipped row keeps its check; only a row actually written loses it.
        QCOMPARE(w->SpeciesTable->item(1, 0)->checkState(), Qt::Checked);
        QCOMPARE(Stored(), (std::vector<std::string> { "H2O_0" }));
    }

    void aMalformedFileIsShownWithItsPlace()
    {
        TempDir tmp;
        const auto bad = tmp / "bad.txt";
        std::ofstream(bad) << "water H2O gas\n500 1700 30.09 6.83x 6.79 -2.53 0.08 -250.9 223.4 -241.8\n";
        auto w = Open(QString::fromStdString(bad.string()), 3);
        QCOMPARE(w->SpeciesTable->rowCount(), 0);
        QVERIFY2(w->StatusLabel->text().contains(QStringLiteral("Строка 2, столбец 16: не число")),
            qPrintable(w->StatusLabel->text()));
        QVERIFY(w->StatusLabel->text().contains(QStringLiteral("Ничего не записано")));
        QVERIFY(!w->WriteButton->isEnabled());
        QVERIFY(Stored().empty());
        // A file whose format is not recognised asks for it.
        std::ofstream(bad) << "T\tCp\n300\t29.1\n";
        auto u = Open(QString::fromStdString(bad.string()));
        QVERIFY2(u->StatusLabel->text().contains(QStringLiteral("не распознан")), qPrintable(u->StatusLabel->text()));
    }

    void aPipeIsRefusedWithoutWaiting()
    {
        TempDir tmp;
        const auto fifo = tmp / "pipe.dat";
        // Opening a pipe that has no writer for reading would block, so the window has to refuse
        // it by its file type. Busy then confirms no worker is left waiting.
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        auto w = Open(QString::fromStdString(fifo.string()));
        QVERIFY2(w->StatusLabel->text().contains(QStringLiteral("Это не обычный файл")), qPrintable(w->StatusLabel->text()));
        QVERIFY(!w->Busy());
    }

    void isomersOfOneFileAreTold()
    {
        auto w = Open(QStringLiteral(TERMIKA_TEST_DATA_DIR "/nasa7_compilation_layout.dat"));
        QCOMPARE(w->SpeciesTable->rowCount(), 10);
        int row = -1;
        int firstLine = 0;
        // The index found in Plan.items is used as a table row, which relies on the items and rows
        // being in the same order.
        for (int r = 0; r < static_cast<int>(w->Plan.items.size()); ++r) {
            if (w->Plan.items[static_cast<std::size_t>(r)].fileName == "CHNO cyanic acid")
                row = r;
            if (w->Plan.items[static_cast<std::size_t>(r)].fileName == "CHNO fulminic acid")
                firstLine = w->Plan.items[static_cast<std::size_t>(r)].line;
        }
        QVERIFY(row >= 0);
        const QString remark = w->SpeciesTable->item(row, w->SpeciesTable->columnCount() - 1)->text();
        QCOMPARE(remark, QStringLiteral("имя как у CHNO fulminic acid (строка %1) выше в файле").arg(firstLine));
        QCOMPARE(w->SpeciesTable->item(row, 0)->checkState(), Qt::Unchecked);
    }

    void stopKeepsWhatWasFitted()
    {
        auto w = std::make_unique<ImportWindow>(*set_, nullptr);
        w->show();
        w->Open(kGri);
        // Open returns while fitting still runs, so Busy is already true. Stop is clicked before
        // all 53 species are fitted.
        QVERIFY(w->Busy());
        QTest::mouseClick(w->StopButton, Qt::LeftButton);
        w->WaitForPlan();
        QVERIFY(!w->Busy());
        QVERIFY(w->SpeciesTable->rowCount() < 53);
        QVERIFY2(w->StatusLabel->text().contains(QStringLiteral("Остановлено")), qPrintable(w->StatusLabel->text()));
        // Closing while a file is being fitted stops the worker.
        auto closing = std::make_unique<ImportWindow>(*set_, nullptr);
        closing->Open(kGri);
        // The window is destroyed while its worker is busy; the test finishes only if destruction
        // returns.
        closing.reset();
    }
};

int main(int argc, char** argv)
{
    // The locale is set before QApplication exists, so the window prints numbers with the comma
    // checked above.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    ImportWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "import_window_test.moc"
