// The substance information window, filled from fixture substances and driven through its widgets.

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "database/search.h"
#include "substance_info/comparison_window.h"
#include "substance_info/information_window.h"
#include "widgets/error_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace termika;
using namespace termika::testing;

// init gives each test Kelvin, joules, an empty error list and a fresh 1000 × 800 MDI area. Every
// window is opened in that area, and the area is dropped in cleanup.
class InformationWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMdiArea> mdi_;
    QStringList errors_;

    // Builds a two-piece gas with constant Cp: 33.6 up to 1000 K and 41.3 above. Its standard
    // values can be checked by hand.
    static std::unique_ptr<GasSubstance> Water()
    {
        auto s = std::make_unique<GasSubstance>();
        s->Name = "H2O_1";
        s->RusName = W("Вода");
        s->EngName = "Water";
        s->Mass = 18.015f;
        s->DbIndex = 1;
        s->Diameter = 2.605f;
        s->CharTemp = 572.4f;
        s->PolyCount = 2;
        s->Poly(1) = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
        // The second piece starts at the enthalpy the first reaches at 1000 K: −241826 + 33.6 ×
        // (1000 − 298.15) = −241826 + 23582.16, so H is continuous at the boundary.
        s->Poly(2) = ConstantCpPoly(1000, 3000, 41.3, 1000, -241826 + 33.6 * 701.85, 229.3);
        return s;
    }

    // Builds a condensed substance from three constant-Cp pieces with boundaries at 1184 K and
    // 1809 K, giving the phase column three entries.
    static std::unique_ptr<CondSubstance> Iron()
    {
        auto s = std::make_unique<CondSubstance>();
        s->Name = W("Fe[к]_1");
        s->EngName = "Fe";
        s->RusName = W("Железо");
        s->Mass = 55.847f;
        s->DbIndex = 1;
        s->Density = 7.874f;
        s->PolyCount = 3;
        s->Poly(1) = ConstantCpPoly(298.15f, 1184, 31, 298.15, 0, 27.3);
        s->Poly(2) = ConstantCpPoly(1184, 1809, 34, 1184, 28400, 71);
        s->Poly(3) = ConstantCpPoly(1809, 3000, 46, 1809, 63400, 92);
        // Called after all three polynomials are in place; the letters later expected in the phase
        // column are checked against what it assigns.
        s->NumberPhases();
        return s;
    }

    // Opens the window inside the test's MDI area, where later checks look up subwindows and their
    // count.
    InformationWindow* Open(const Substance& s) { return OpenInformationWindow(s, mdi_.get()); }

private slots:
    void init()
    {
        // Both units are reset before each test because tests switch them, and the expected texts
        // depend on them.
        ApplyEnergyUnit(false);
        SetKelvin();
        errors_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        mdi_ = std::make_unique<QMdiArea>();
        mdi_->resize(1000, 800);
        mdi_->show();
    }

    void cleanup()
    {
        mdi_.reset();
        SetErrorSink(nullptr);
        ApplyEnergyUnit(false);
    }

    void comparisonWithTheSameComposition()
    {
        // FoundSubstances is shared state; it is emptied at the start and again at the end so
        // other tests see no leftovers.
        FoundSubstances.ClearSubstances();
        FoundSubstances.Add(Water());
        auto own = Water(); // the user's water, its elements stored the other way round, Cp 0.4 higher
        own->Name = "H2O_0";
        own->DbIndex = 0;
        own->Comp = { 8, 1, 1, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
        own->Poly(1) = ConstantCpPoly(298.15f, 1000, 34.0, 298.15, -241826, 188.83);
        // Entry 0's composition is set in place after it was added, and it lists the elements in a
        // different order from H2O_0's. The comparison must still pair the two.
        FoundSubstances.At(0).Comp = { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
        FoundSubstances.Add(std::move(own));
        auto iron = Iron();
        // Iron gets a composition of its own, so none of the three substances matches it.
        iron->Comp = { 26, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };
        FoundSubstances.Add(std::move(iron));

        InformationWindow* w = Open(FoundSubstances.At(0));
        QTest::mouseClick(w->CompareButton, Qt::LeftButton);
        ComparisonWindow* c = nullptr;
        // The click opens the comparison as another subwindow of the area, so it is found there by
        // its type.
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            if (auto* found = dynamic_cast<ComparisonWindow*>(sub->widget()))
                c = found;
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QStringLiteral("Сравнение: H2O_1 и H2O_0"));
        // The range both cover, Cp first: A − B is −0.4 below 1000 K and 0 above, where they agree.
        QCOMPARE(c->FromSpin->value(), 298.15);
        QCOMPARE(c->ToSpin->value(), 3000);
        // Parses a cell that may use a decimal comma by turning commas into dots before std::stod.
        const auto number = [](std::string text) {
            std::replace(text.begin(), text.end(), ',', '.');
            return std::stod(text);
        };
        // Rows[0] is the header naming the two substances; the grid shows only the data rows,
        // hence one row fewer.
        QCOMPARE(c->Rows.front()[1], std::string("H2O_1"));
        // In the first data row, 33.6 − 34.0 = −0.4. The last row, at 3000 K, lies in both second
        // pieces, each 41.3, so the difference there is 0.
        QCOMPARE(number(c->Rows[1][3]), -0.4);
        QCOMPARE(number(c->Rows.back()[3]), 0.0);
        QCOMPARE(c->Grid->rowCount(), static_cast<int>(c->Rows.size()) - 1);
        // H: the difference grows as ∫ΔCp dT from the shared 298.15 K value.
        c->FunctionCombo->setCurrentIndex(1);
        // At the range start both substances share H = −241826, so the difference is near 0.
        QVERIFY(std::fabs(number(c->Rows[1][3])) < 0.01); // the shared standard value
        // The second row expects −0.4 × 100 = −40, which holds only if rows are 100 K apart below
        // 1000 K.
        QVERIFY(std::fabs(number(c->Rows[2][3]) - (-0.4 * 100)) < 0.1);
        // A range that is none is said, not drawn.
        c->StepSpin->setValue(1);
        // An end of 1 K lies below the 298.15 K start, so the status reports it instead of a
        // table.
        c->ToSpin->setValue(1);
        QVERIFY(c->StatusLabel->text().contains(QStringLiteral("начало не больше конца")));

        // Iron has no partner among the substances found.
        InformationWindow* fe = Open(FoundSubstances.At(2));
        errors_.clear();
        QTest::mouseClick(fe->CompareButton, Qt::LeftButton);
        // Exactly one message, which must carry the reason no comparison is possible.
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_.front().contains(QStringLiteral("нет другого вещества того же состава")));
        FoundSubstances.ClearSubstances();
    }

    void fillingOfAGas()
    {
        const auto water = Water();
        InformationWindow* w = Open(*water);
        QVERIFY(w->Filled);
        QCOMPARE(w->windowTitle(), QStringLiteral("H2O_1   ----   Основная"));
        QCOMPARE(w->EnglishNameEdit->text(), QStringLiteral("Water"));
        QCOMPARE(w->RussianNameEdit->text(), QStringLiteral("Вода"));
        QCOMPARE(w->StateEdit->text(), QStringLiteral("газообразное"));
        QCOMPARE(w->FormulaEdit->text(), QStringLiteral("H2O_1"));
        // The mass 18.015 is shown rounded to 18.
        QCOMPARE(w->MassEdit->text(), QStringLiteral("18"));
        QCOMPARE(w->MoleculeDiameterEdit->text(), QStringLiteral("2.605"));
        QCOMPARE(w->CharacteristicTemperatureEdit->text(), QStringLiteral("572.4"));
        QVERIFY(w->CondensedGroup->isHidden());
        // Standard values come from polynomial 1 at 298.15 K. H = −241826 is shown divided by 1000
        // as −241.8, and S = 188.83 as 188.8.
        QCOMPARE(w->HEdit->text(), QStringLiteral("-241.8"));
        QCOMPARE(w->SEdit->text(), QStringLiteral("188.8"));
        QCOMPARE(w->CpEdit->text(), QStringLiteral("33.6"));
        // G = H − T·S = −241826 − 298.15 × 188.83 ≈ −298126, shown as −2.981E5. The 120.3 below
        // agrees with 298126 / (8.314 × 298.15).
        QCOMPARE(w->GEdit->text(), QStringLiteral("-2.981E5"));
        QCOMPARE(w->GrtEdit->text(), QStringLiteral("120.3"));
        QCOMPARE(w->PolyLabel->text(), QStringLiteral("Используется полином №1"));
        QCOMPARE(w->CurPoly, 1);
        // Grids: rows, number, empty phase of a gas, bounds, coefficient forms.
        QTableWidget* cp = w->PolynomialGrids[0];
        // Grid 0 has one row per polynomial. Column 0 holds the number and column 1 the phase,
        // which is empty for a gas.
        QCOMPARE(cp->rowCount(), 2);
        QCOMPARE(cp->item(1, 0)->text(), QStringLiteral("2"));
        QCOMPARE(cp->item(1, 1)->text(), QString());
        // Bounds show one decimal. The float 298.15f lies just below 298.15, so it prints as
        // 298.1, while 3000 prints as 3000.0.
        QCOMPARE(cp->item(0, 2)->text(), QStringLiteral("298.1"));
        QCOMPARE(cp->item(1, 3)->text(), QStringLiteral("3000.0"));
        // A coefficient prints every digit of the single-precision value nearest 33.6.
        QCOMPARE(cp->item(0, 4)->text(), QStringLiteral("33.5999984741210938"));
        // Row 0's number cell is drawn with a yellow background and red text.
        QCOMPARE(cp->item(0, 0)->background().color(), QColor(255, 255, 0));
        QCOMPARE(cp->item(0, 0)->foreground().color(), QColor(255, 0, 0));
        QCOMPARE(cp->item(0, 2)->toolTip(), QStringLiteral("Температурный интервал, Tmin\nполином номер 1"));
        QCOMPARE(w->PolynomialGrids[2]->item(0, 0)->toolTip(), QString());
        // Page captions carry the unit of the current energy setting: joules here, calories in the
        // next test.
        QCOMPARE(w->PolynomialPages->tabText(0), QStringLiteral("Cp(w), Дж/моль/К"));
        QCOMPARE(w->PolynomialPages->tabText(3), QStringLiteral("H(w), Дж/моль"));
    }

    void fillingOfACondensedSubstanceInCalories()
    {
        // Calories are switched on before opening, so the window is filled in calories from the
        // start.
        ApplyEnergyUnit(true);
        const auto iron = Iron();
        InformationWindow* w = Open(*iron);
        QCOMPARE(w->StateEdit->text(), QStringLiteral("конденсированное"));
        // A condensed substance hides the gas group and shows its density instead.
        QVERIFY(w->GasGroup->isHidden());
        QCOMPARE(w->DensityEdit->text(), QStringLiteral("7.874"));
        QCOMPARE(w->FormulaEdit->text(), QStringLiteral("Fe"));
        // Iron's first piece has H = 0 at 298.15 K, which stays 0 in any unit.
        QCOMPARE(w->HEdit->text(), QStringLiteral("0"));
        QCOMPARE(w->CpEdit->text(), QStringLiteral("7.407")); // 31 / 4.1855 = 7.40652
        QStringList phases;
        for (int r = 0; r < 3; ++r)
            phases << w->PolynomialGrids[1]->item(r, 1)->text();
        // Column 1 of grid 1 holds one phase letter per polynomial.
        QCOMPARE(phases, QStringList({ "A", "B", "L" }));
        QCOMPARE(w->PolynomialPages->tabText(1), QStringLiteral("Ф(w), кал/моль/K"));
        QCOMPARE(w->PolynomialPages->tabText(3), QStringLiteral("H(w), кал/моль"));
    }

    void rowSelectionIsSharedByTheFourGrids()
    {
        const auto iron = Iron();
        InformationWindow* w = Open(*iron);
        // Selecting row 2 of grid 1 makes polynomial 3 current, since polynomial numbers start at
        // 1. The other three grids move to the same row.
        w->PolynomialGrids[1]->setCurrentCell(2, 3);
        QCOMPARE(w->CurPoly, 3);
        for (QTableWidget* g : w->PolynomialGrids)
            QCOMPARE(g->currentRow(), 2);
        QCOMPARE(w->PolyLabel->text(), QStringLiteral("Используется полином №3"));
        // Standard values follow the polynomial in use.
        QCOMPARE(w->CpEdit->text(), QStringLiteral("46"));
    }

    void tableCorrectionsAndTheTimer()
    {
        const auto water = Water();
        InformationWindow* w = Open(*water);
        // 300 to 3000 K in steps of 100 gives 28 rows, and the last one falls under polynomial 2.
        QTRY_COMPARE_WITH_TIMEOUT(w->Table->rowCount(), 28, 3000); // built once, a second after opening
        QCOMPARE(w->Table->item(0, 1)->text(), QStringLiteral("300"));
        QCOMPARE(w->Table->item(27, 1)->text(), QStringLiteral("3000"));
        QCOMPARE(w->Table->item(27, 0)->text(), QStringLiteral("2"));
        // Clearing automatic building enables the Build button that the cases below press.
        w->AutoBuildCheck->setChecked(false);
        QVERIFY(w->BuildButton->isEnabled());
        // Each case expects these corrections. An end of 7000 falls to 6000, with rows stopping at
        // 5300. A step of 0 becomes 1. A start above the end moves down to it, leaving one row. An
        // end of 1000 that is off the 300 K step is kept, and the rows stop at 900.
        const struct {
            int start, end, step;
            int cStart, cEnd, cStep;
            QStringList temperatures;
        } cases[] = {
            { 300, 7000, 1000, 300, 6000, 1000, { "300", "1300", "2300", "3300", "4300", "5300" } },
            { 300, 302, 0, 300, 302, 1, { "300", "301", "302" } },
            { 500, 400, 100, 400, 400, 100, { "400" } },
            { 300, 1000, 300, 300, 1000, 300, { "300", "600", "900" } },
        };
        // The cases share one window and run in order, each setting all three spins before
        // pressing Build.
        for (const auto& c : cases) {
            w->TableStartSpin->setValue(c.start);
            w->TableEndSpin->setValue(c.end);
            w->TableStepSpin->setValue(c.step);
            QTest::mouseClick(w->BuildButton, Qt::LeftButton);
            QCOMPARE(w->TableStartSpin->value(), c.cStart);
            QCOMPARE(w->TableEndSpin->value(), c.cEnd);
            QCOMPARE(w->TableStepSpin->value(), c.cStep);
            QStringList t;
            for (int r = 0; r < w->Table->rowCount(); ++r)
                t << w->Table->item(r, 1)->text();
            QCOMPARE(t, c.temperatures);
        }
        // A start at 0 K fails: the error is reported and the rows written before stay.
        w->TableStartSpin->setValue(0);
        w->TableEndSpin->setValue(100);
        w->TableStepSpin->setValue(10);
        QTest::mouseClick(w->BuildButton, Qt::LeftButton);
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(w->Table->rowCount(), 0);
    }

    void exports()
    {
        const auto water = Water();
        InformationWindow* w = Open(*water);
        // Builds the table directly instead of waiting for the timer, so the exports have rows at
        // once.
        w->OnBuildTable();
        TempDir dir;
        const QString text = QString::fromStdString((dir / "t.txt").string());
        w->SaveText(text);
        std::ifstream in(text.toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int lines = 0;
        for (std::size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2)
            ++lines;
        // 29 CRLF pairs: one more than the 28 rows, for the header line.
        QCOMPARE(lines, 29);
        // UTF-8, the columns counted in characters: "№" is one character of three bytes.
        QCOMPARE(QString::fromUtf8(bytes.substr(0, 11)), QStringLiteral("№ T    Cp"));
        const QString book = QString::fromStdString((dir / "t.xlsx").string());
        w->SaveWorkbook(book);
        // Only the workbook's size is checked, at more than 1000 bytes.
        QVERIFY(QFileInfo(book).size() > 1000);
        // Clipboard texts: all rows, and the selected rows only.
        QCOMPARE(w->ClipboardAll().count(QStringLiteral("\r\n")), 28);
        w->Table->selectRow(2);
        const QString selected = w->ClipboardSelected();
        QVERIFY(!selected.contains(QLatin1Char('\n')));
        // Row 2 is 500 K (300, 400, 500) under polynomial 1. A single selected row is copied
        // without a line break.
        QVERIFY(selected.startsWith(QStringLiteral("1\t500\t")));
        // Clicking row 2 and Ctrl-clicking row 5 cannot leave a gap: what is copied is exactly the
        // block the grid shows selected.
        const auto click = [w](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(w->Table->viewport(), Qt::LeftButton, mods,
                w->Table->visualRect(w->Table->model()->index(row, 1)).center());
        };
        // Page 1 holds the table. It has to be shown so that visualRect gives a point inside a
        // visible cell for the clicks.
        w->Pages->setCurrentIndex(1);
        click(1, Qt::NoModifier);
        click(4, Qt::ControlModifier);
        QList<int> rows;
        for (const QModelIndex& i : w->Table->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        QVERIFY(!rows.isEmpty());
        // Sorted rows that form a block satisfy last − first + 1 = count; any gap would make the
        // count smaller.
        QCOMPARE(rows.back() - rows.front() + 1, rows.size());
        const QStringList copied = w->ClipboardSelected().split(QStringLiteral("\r\n"));
        QCOMPARE(copied.size(), rows.size());
        // Each copied line must start with polynomial 1 and the temperature of the matching
        // selected row, in the same order.
        for (int k = 0; k < rows.size(); ++k)
            QVERIFY(
                copied[k].startsWith(QStringLiteral("1\t") + w->Table->item(rows[k], 1)->text() + QLatin1Char('\t')));
        click(1, Qt::NoModifier);
        // A shift-click from row 1 to row 4 selects four rows.
        click(4, Qt::ShiftModifier);
        QCOMPARE(w->ClipboardSelected().split(QStringLiteral("\r\n")).size(), 4);
        // A file that cannot be written reaches the error report.
        w->SaveText(QString::fromStdString((dir / "no" / "dir" / "t.txt").string()));
        QCOMPARE(errors_.size(), 1);
    }

    // A named pipe, a folder, a device or a link to a pipe where the file should go: each export
    // refuses it with the reason, at once (opening a pipe for writing would wait for a reader), and
    // leaves it as it was.
    void exportsRefuseWhatIsNoRegularFile_data()
    {
        // kind chooses what stands at the target path; reason is the text both error messages must
        // contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << QStringLiteral("fifo") << QStringLiteral("Это не обычный файл");
        QTest::newRow("link to a named pipe") << QStringLiteral("link") << QStringLiteral("Это не обычный файл");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("Это каталог, а не файл");
        QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("Это не обычный файл");
    }
    void exportsRefuseWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const auto water = Water();
        InformationWindow* w = Open(*water);
        w->OnBuildTable();
        TempDir dir;
        std::string path = (dir / "target").string();
        if (kind == QStringLiteral("fifo") || kind == QStringLiteral("link")) {
            QCOMPARE(::mkfifo((dir / "pipe").c_str(), 0600), 0);
            path = (dir / "pipe").string();
            if (kind == QStringLiteral("link")) {
                // The link is named target.xlsx and points at the pipe; both exports are given the
                // link's path.
                std::filesystem::create_symlink(dir / "pipe", dir / "target.xlsx");
                path = (dir / "target.xlsx").string();
            }
        } else if (kind == QStringLiteral("folder")) {
            std::filesystem::create_directory(path);
        } else {
            // /dev/null serves as the device, so nothing is created for this case.
            path = "/dev/null";
        }
        const QString name = QString::fromStdString(path);
        errors_.clear();
        w->SaveText(name);
        w->SaveWorkbook(name);
        // One error for each export: SaveText and SaveWorkbook each refuse on their own.
        QCOMPARE(errors_.size(), 2);
        for (const QString& e : errors_)
            QVERIFY2(e.contains(QStringLiteral("Не удалось записать файл ") + name) && e.contains(reason), qPrintable(e));
        // For the link case std::filesystem::is_fifo follows the link, so it checks the pipe
        // itself.
        if (kind != QStringLiteral("device") && kind != QStringLiteral("folder"))
            QVERIFY(std::filesystem::is_fifo(path)); // not replaced by a file
    }

    void savingAsksBeforeReplacingAFileNamedWithoutItsExtension()
    {
        const auto water = Water();
        InformationWindow* w = Open(*water);
        w->OnBuildTable();
        TempDir dir;
        const std::string path = (dir / "table.txt").string();
        // An existing table.txt with other content, which must be replaced only after the question
        // is answered.
        std::ofstream(path) << "old";
        QString question, suffix;
        // A zero timer fires once the file dialog's modal loop runs, so the dialog can be found as
        // the active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The default suffix is read first; the dialog adds it to the bare name "table", which
            // makes that name collide with table.txt.
            suffix = dialog->defaultSuffix();
            dialog->setDirectory(QString::fromStdString(dir.Path().string()));
            // The question comes while Return is being handled: answer it from the event loop.
            QTimer::singleShot(0, this, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text();
                    // Presses Yes when the box has it and otherwise accepts, so the file is
                    // replaced either way.
                    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
                }
            });
            // The test types into the name field found by its object name fileNameEdit in Qt's
            // widget-based dialog.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("table"));
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject(); // never leave the test waiting on the dialog
        });
        // The table menu's first action opens the save submenu, and the submenu's second action
        // saves text.
        QMenu* save = w->TableMenu->actions().at(0)->menu();
        save->actions().at(1)->trigger(); // "Текстовый файл"
        QCOMPARE(suffix, QStringLiteral("txt"));
        QVERIFY2(question.contains(QStringLiteral("table.txt")), qPrintable(question));
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The old content is gone, and the file now starts with the same header the exports test
        // reads.
        QVERIFY(QString::fromUtf8(bytes).startsWith(QStringLiteral("№ T    Cp")));
        QCOMPARE(errors_.size(), 0);
    }

    void wholePlotAndNumbersShow()
    {
        auto wide = Water();
        // Raising polynomial 2's upper bound to 13000 K gives the widest bound text, 13000.0.
        wide->Poly(2).Tmax = 13000;
        InformationWindow* w = Open(*wide);
        w->Pages->setCurrentIndex(2);
        QWidget* page = w->Pages->currentWidget();
        // The plot page must hold the whole label at its fixed size. The polynomial tabs must sit
        // below the pages and inside the window.
        QVERIFY(page->rect().contains(w->PlotLabel->geometry()));
        QCOMPARE(w->PlotLabel->size(), QSize(kPlotWidth, kPlotHeight));
        QVERIFY(w->PolynomialPages->geometry().top() > w->Pages->geometry().bottom());
        QVERIFY(w->rect().contains(w->PolynomialPages->geometry()));
        // No number is elided: every number column is wider than its longest text.
        for (QTableWidget* g : w->PolynomialGrids)
            for (int c = 2; c < g->columnCount(); ++c)
                for (int r = 0; r < g->rowCount(); ++r)
                    QVERIFY2(g->columnWidth(c) > g->fontMetrics().horizontalAdvance(g->item(r, c)->text()) + 4,
                        qPrintable(g->item(r, c)->text()));
        QCOMPARE(w->PolynomialGrids[0]->item(1, 3)->text(), QStringLiteral("13000.0"));
    }

    void focusedGridKeepsTheYellowNumberCell()
    {
        const auto iron = Iron();
        InformationWindow* w = Open(*iron);
        QTableWidget* grid = w->PolynomialGrids[0];
        // Grabs the viewport and samples the pixel 2 pixels inside a cell's top-left corner, so
        // the colour seen is the one actually drawn, style tint included.
        const auto cellColour = [grid](int row, int column) {
            const QRect r = grid->visualRect(grid->model()->index(row, column));
            return grid->viewport()->grab().toImage().pixelColor(r.left() + 2, r.top() + 2);
        };
        // The style lays a faint tint of its own over the current cell of a focused grid.
        const auto yellow = [](const QColor& c) { return c.red() > 220 && c.green() > 220 && c.blue() < 60; };
        // The focus is moved elsewhere first, and QTRY waits until the event loop has delivered
        // it.
        w->EnglishNameEdit->setFocus();
        QTRY_VERIFY(w->EnglishNameEdit->hasFocus());
        // Without the focus the selected cell keeps the selection colours; other rows are yellow.
        QVERIFY(!yellow(cellColour(0, 0)));
        QCOMPARE(cellColour(1, 0), QColor(255, 255, 0));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // With the grid focused, row 0's number cell is drawn yellow again, though only
        // near-yellow under the tint.
        QVERIFY2(yellow(cellColour(0, 0)), qPrintable(cellColour(0, 0).name()));
        QVERIFY(!yellow(cellColour(0, 2))); // the rest of the row is still selected
    }

    void magnifierAtBothEdges()
    {
        const auto water = Water();
        InformationWindow* w = Open(*water);
        const int W = w->Magnifier.width(), H = w->Magnifier.height();
        // Returns true when every pixel in columns from..to is white, skipping the centre row and
        // column where the cross hair lies.
        const auto whiteColumns = [&](int from, int to) {
            for (int x = from; x <= to; ++x)
                for (int y = 0; y < H; ++y)
                    if (y != H / 2 && x != W / 2 && w->Magnifier.pixelColor(x, y) != QColor(Qt::white))
                        return false;
            return true;
        };
        const auto anyInk = [&](int from, int to) { return !whiteColumns(from, to); };
        // The cursor on the composite Cp curve: at the left end it lies at 112 units (row 188), at
        // the right end at 562 units (row 38).
        w->PlotMouseMove(0, 188);
        // x = 0 is the plot's left edge, and 298.15 K is shown rounded as 298.
        QCOMPARE(w->CursorTemperatureLabel->text(), QStringLiteral("298"));
        // At the left edge nothing lies to the left of the plot, so the magnifier's left half
        // stays white while the curve shows on the right.
        QVERIFY(whiteColumns(0, W / 2 - 4));
        QVERIFY(anyInk(W / 2 + 2, W - 1));
        // x = 424 is the right edge, which gives the mirror image: the right half stays white.
        w->PlotMouseMove(424, 38);
        QVERIFY(whiteColumns(W / 2 + 4, W - 1));
        QVERIFY(anyInk(0, W / 2 - 2));
        // The cross hair is black.
        QCOMPARE(w->Magnifier.pixelColor(W / 2, 3), QColor(Qt::black));
        // With the check box cleared a mouse move changes nothing, not even the read-out.
        const QString before = w->CursorTemperatureLabel->text();
        const QImage magnified = w->Magnifier.copy();
        w->MagnifierCheck->setChecked(false);
        w->PlotMouseMove(212, 112);
        QCOMPARE(w->CursorTemperatureLabel->text(), before);
        // QImage equality compares pixels, so an unchanged magnifier means no redraw happened.
        QVERIFY(w->Magnifier == magnified);
        SetCelsius();
        w->MagnifierCheck->setChecked(true);
        // In Celsius the same left edge reads 298.15 − 273.15 = 25.
        w->PlotMouseMove(0, 112);
        QCOMPARE(w->CursorTemperatureLabel->text(), QStringLiteral("25"));
        SetKelvin();
    }

    void escapeClosesTheWindow()
    {
        const auto water = Water();
        InformationWindow* w = Open(*water);
        QCOMPARE(mdi_->subWindowList().size(), 1);
        QTest::keyClick(w->EnglishNameEdit, Qt::Key_Escape);
        // QTRY keeps the event loop running until the subwindow has left the area.
        QTRY_COMPARE(mdi_->subWindowList().size(), 0);
    }

    void aSingleTemperatureAndNoPolynomial()
    {
        auto fresh = std::make_unique<GasSubstance>();
        fresh->Name = "X_0";
        // One polynomial whose range is a single temperature, 298.15 to 298.15, with no
        // coefficients set.
        fresh->PolyCount = 1;
        fresh->Poly(1).Tmin = 298.15f;
        fresh->Poly(1).Tmax = 298.15f;
        InformationWindow* w = Open(*fresh);
        QVERIFY(w->Filled);
        QCOMPARE(w->FormulaEdit->text(), QStringLiteral("X_0"));
        // Pixel (200, 100) stays white, because nothing is plotted over a zero-width range.
        QCOMPARE(w->Plot.pixelColor(200, 100), QColor(Qt::white));
        // Another program's file may hold a substance without polynomials: no error box, the names
        // and state shown, values and grids empty, one page of state constants.
        auto empty = std::make_unique<GasSubstance>();
        empty->Name = "Y_0";
        empty->EngName = "Nothing";
        InformationWindow* e = Open(*empty);
        QVERIFY(errors_.isEmpty());
        QCOMPARE(e->EnglishNameEdit->text(), QStringLiteral("Nothing"));
        QCOMPARE(e->StateEdit->text(), QStringLiteral("газообразное"));
        QCOMPARE(e->PolyLabel->text(), QStringLiteral("У вещества нет полиномов"));
        QVERIFY(e->SEdit->text().isEmpty() && e->HEdit->text().isEmpty() && e->CpEdit->text().isEmpty());
        for (QTableWidget* g : e->PolynomialGrids)
            QCOMPARE(g->rowCount(), 0);
        // isVisibleTo is checked relative to the window itself, so the answer does not depend on
        // whether the MDI area shows it.
        QVERIFY(e->GasGroup->isVisibleTo(e) && !e->CondensedGroup->isVisibleTo(e));
    }
};

QTEST_MAIN(InformationWindowTest)
#include "information_window_test.moc"
