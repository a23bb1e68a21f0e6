// The data editing window and the formula editor driven through their widgets: the grids and
// edit rows, storing a row in memory on either page, writing the substance to the user's
// database, and a new substance from its formula to the database.

#include "database/search.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "substance_info/data_editing_window.h"
#include "substance_info/formula_editor.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/qtext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace termika;
using namespace termika::testing;

namespace {

// The Calc* checks below pass this value where the 298.15 K standard-state numbers are expected,
// which is 298.15 divided by 10000: 0.029815.
constexpr double kW0 = 298.15 / 10000;

// Composition pairs are (1, 2) and (8, 1), read as element number and count. Each ConstantCpPoly
// row has one constant Cp. The enthalpy handed to each later range is the previous one plus that
// range's Cp times its width, so H has no jump at the joints. For example, −241826 + 33.6·701.85 =
// −218243.84 at 1000, where 701.85 = 1000 − 298.15. The 2000-wide second range then adds 41.3·2000
// more.
FixtureSubstance Water()
{
    return { "H2O", { { 1, 2 }, { 8, 1 } }, kStateGas, "Вода", "Water", 2.6f, 572.4f,
        { ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83),
            ConstantCpPoly(1000, 3000, 41.3, 1000, -241826 + 33.6 * 701.85, 229.3),
            ConstantCpPoly(3000, 6000, 44.0, 3000, -241826 + 33.6 * 701.85 + 41.3 * 2000, 260.1) } };
}

// Expected texts are written with a dot and adapted to whatever DecimalSeparator() returns. If
// that is a comma, "41.3" becomes "41,3", so the comparisons hold under either separator.
QString Num(const char* dotted)
{
    QString t = QString::fromLatin1(dotted);
    // Every dot is replaced, which is right for these literals because each holds at most one.
    // Exponent letters such as "E5" are left alone.
    return t.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

} // namespace

// Each test gets a fresh temporary folder holding database 0 with water, a DatabaseSet over it,
// and a window bound to that set. Error and yes/no/cancel prompts go to the lists below instead of
// dialogs.
class DataEditingWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // form_ keeps a reference to *set_, so it is reset in cleanup before set_ is replaced by the
    // next init.
    std::unique_ptr<DatabaseSet> set_;
    std::unique_ptr<DataEditingWindow> form_;
    // This is the substance the window edits. Rows stored in the window show up here, so tests
    // check it after Run returns.
    GasSubstance water_;
    // These record every error message and every question the window raises, in order. Tests
    // compare their sizes and texts.
    QStringList errors_, questions_;
    // This is what the yes/no/cancel sink returns. It starts each test as Cancel, so a question
    // keeps the window open unless a test changes it.
    Answer answer_ = Answer::Cancel;

    // Shows the window for the fixture substance; `step` runs while it is up.
    int Run(std::function<void(DataEditingWindow&)> step)
    {
        // The step is given the window while its modal loop is running. If the step left the
        // window open, it is closed with Rejected + 100. That code differs from both Accepted and
        // an ordinary reject, so Run's return value tells which happened.
        WhenModal(this, [this, step](QWidget*) {
            step(*form_);
            if (form_->isVisible())
                form_->done(QDialog::Rejected + 100);
        });
        // Edit blocks until the window closes and returns the dialog code. Run passes that code
        // back so tests can check for Accepted after a database write.
        return form_->Edit(water_);
    }

private slots:
    // Each test starts with joule units, empty message lists and Cancel as the answer. It also
    // gets a new database in a new temporary folder, and water_ freshly loaded from that database.
    void init()
    {
        // Some data rows switch to calories. Resetting here keeps a calorie row from changing the
        // captions and numbers of the next test.
        ApplyEnergyUnit(false);
        errors_.clear();
        questions_.clear();
        answer_ = Answer::Cancel;
        // Messages are collected instead of shown, so a refused save never blocks the modal step
        // and tests can assert the exact text.
        SetErrorSink([this](const QString& m) { errors_ << m; });
        // Each question is recorded, then answered with the current answer_, which tests set
        // before clicking Cancel.
        SetYesNoCancelSink([this](const QString& q) {
            questions_ << q;
            return answer_;
        });
        dir_ = std::make_unique<TempDir>();
        // Database 0 holds water only, so it is substance 0 there and is named H2O_0 in the info
        // block.
        WriteDatabase(dir_->Path(), 0, { Water() });
        set_ = std::make_unique<DatabaseSet>(dir_->Path());
        // water_ outlives each test. Assigning a blank GasSubstance first keeps earlier edits from
        // reaching this load.
        water_ = GasSubstance();
        // DbIndex is set to the database just written before loading its substance 0.
        water_.DbIndex = 0;
        water_.Load(*set_, 0);
        // The window is built over this test's DatabaseSet, so SaveToDatabase writes into the
        // temporary folder.
        form_ = std::make_unique<DataEditingWindow>(*set_);
    }

    // The window goes first, then the sinks that capture this. Calorie mode is reset again in case
    // a test failed midway.
    void cleanup()
    {
        form_.reset();
        SetErrorSink(nullptr);
        SetYesNoCancelSink(nullptr);
        ApplyEnergyUnit(false);
    }

    // Opening the window fills the Ф and Cp grids, the read-only info block and the standard
    // values. Selection on either grid stays in step with the other.
    void showingFillsBothPages()
    {
        Run([this](DataEditingWindow& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("Редактирование данных"));
            // There is one grid row per polynomial, and the spin boxes range from 1 to the
            // polynomial count, 3 for water.
            QCOMPARE(f.PhiGrid->rowCount(), 3);
            QCOMPARE(f.CpGrid->rowCount(), 3);
            QCOMPARE(f.CpPolySpin->maximum(), 3);
            QCOMPARE(f.PhiPolySpin->minimum(), 1);
            // Grid column 2 is Tmin. Row 1 is polynomial 2, whose range starts at 1000.
            QCOMPARE(f.PhiGrid->item(1, 2)->text(), Num("1000.0"));
            // Column 4 of the Cp grid is a, shown as the float 41.3 widened to double with all its
            // digits.
            QCOMPARE(f.CpGrid->item(1, 4)->text(), Num("41.2999992370605469")); // a = f2 of a float 41.3
            // The edit rows hold zeros until "Редактировать полином" copies a grid row into them.
            for (QLineEdit* e : f.PhiEdits)
                QCOMPARE(e->text(), Num("0.0"));
            QVERIFY(f.CpPageHEdit->text().isEmpty());
            // The read-only block of both pages.
            for (QWidget* page : { f.PhiPage, f.CpPage }) {
                QStringList info;
                // The five info fields are the name with the _0 suffix of database 0, the English
                // name, the Russian name, the state and an empty field.
                for (int i = 0; i < 5; ++i)
                    info << page->findChild<QLineEdit*>(QStringLiteral("info%1").arg(i))->text();
                QCOMPARE(info,
                    (QStringList { QStringLiteral("H2O_0"), QStringLiteral("Water"), QStringLiteral("Вода"),
                        QStringLiteral("Газообразное"), QString() }));
            }
            // Row 1 is current: the standard values of polynomial 1.
            QCOMPARE(f.PhiGrid->currentRow(), 0);
            // ΔH°298 of −241826 J/mol is shown in kJ as −241.8. S and Cp stay in J per mol per K.
            QCOMPARE(f.PhiStandard[0]->text(), Num("-241.8"));
            QCOMPARE(f.PhiStandard[1]->text(), Num("188.8"));
            QCOMPARE(f.CpStandard[2]->text(), Num("33.6"));
            // Selecting in one grid selects in the other and shows that polynomial.
            f.CpGrid->setCurrentCell(2, 0);
            // A selection in the Cp grid moves the Ф grid too, and the standard values switch to
            // polynomial 3, whose Cp is 44.
            QCOMPARE(f.PhiGrid->currentRow(), 2);
            QCOMPARE(f.PhiStandard[2]->text(), Num("44"));
        });
    }

    // This edits polynomial 2 and stores it under number 3. Slot 3 becomes a copy of slot 2, and
    // slot 2 itself stays the same.
    void phiRowCopiesIntoAnotherSlot()
    {
        // Polynomials are numbered from 1 here, so Poly(2) is grid row 1.
        const PolyRec second = water_.Poly(2);
        Run([](DataEditingWindow& f) {
            f.PhiGrid->setCurrentCell(1, 0);
            f.EditPhiRow();
            // The spin box follows the grid row that was copied, which is row 1, polynomial 2.
            QCOMPARE(f.PhiPolySpin->value(), 2);
            // PhiEdits[i] corresponds to grid column i + 2. Index 1 is Tmax in column 3.
            QCOMPARE(f.PhiEdits[1]->text(), f.PhiGrid->item(1, 3)->text());
            // Changing the number before storing picks the slot the row goes to. The grid row it
            // came from does not decide that.
            f.PhiPolySpin->setValue(3);
            QVERIFY(f.SavePhiRow());
        });
        QVERIFY(errors_.isEmpty());
        QCOMPARE(water_.Poly(2), second);
        QCOMPARE(water_.Poly(3).Tmin, second.Tmin);
        QCOMPARE(water_.Poly(3).Tmax, second.Tmax);
        // Each polynomial has seven coefficients, f1 to f7 at indices 0 to 6. All of them must
        // match the copied row exactly.
        for (int k = 0; k < 7; ++k)
            QCOMPARE(water_.Poly(3).f[k], second.f[k]);
    }

    // Each data row pairs an energy unit with the page whose edit row is copied and stored
    // unchanged.
    void editAndSaveWithoutChangesKeepsEveryBit_data()
    {
        QTest::addColumn<bool>("calorie");
        QTest::addColumn<int>("page");
        QTest::newRow("joule, Ф") << false << 0;
        QTest::newRow("calorie, Ф") << true << 0;
        QTest::newRow("joule, Cp") << false << 1;
        QTest::newRow("calorie, Cp") << true << 1;
    }

    // Copying a row into the edit fields and storing it back must reproduce every float bit for
    // bit in both units. Otherwise unit conversion or text formatting would drift the data on each
    // round trip.
    void editAndSaveWithoutChangesKeepsEveryBit()
    {
        QFETCH(bool, calorie);
        QFETCH(int, page);
        ApplyEnergyUnit(calorie);
        const auto before = water_.Polys;
        Run([page](DataEditingWindow& f) {
            f.Pager->setCurrentIndex(page);
            // The row is chosen through the Cp grid. Because the grids stay in step, the Ф page
            // also edits polynomial 2.
            f.CpGrid->setCurrentCell(1, 0);
            if (page == 0) {
                f.EditPhiRow();
                QVERIFY(f.SavePhiRow());
            } else {
                f.EditCpRow();
                QVERIFY(f.SaveCpRow());
            }
            // Storing an identical row leaves nothing to ask about on close.
            QVERIFY(!f.Unsaved());
        });
        QVERIFY(errors_.isEmpty());
        // All polynomials are compared at once. Any change in any slot, not only polynomial 2,
        // fails this check.
        QVERIFY(water_.Polys == before);
    }

    // ΔH°298 and S°298 typed on the Cp page, together with a, decide the stored polynomial. The Ф
    // page shows the result at once.
    void cpPageSetsTheStandardValues()
    {
        Run([](DataEditingWindow& f) {
            f.Pager->setCurrentIndex(1);
            f.EditCpRow();
            // The enthalpy input is filled only by EditCpRow. It takes its value from the
            // polynomial's current ΔH°298 in kJ.
            QCOMPARE(f.CpPageHEdit->text(), Num("-241.8"));
            f.CpPageHEdit->setText(QStringLiteral("0"));
            f.CpPageSEdit->setText(Num("130.7"));
            f.CpEdits[2]->setText(Num("29.1"));
            QVERIFY(f.SaveCpRow());
            // The Ф page's standard values are recomputed from the stored row right away, with no
            // need to reopen the window.
            QCOMPARE(f.PhiStandard[0]->text(), QStringLiteral("0"));
            QCOMPARE(f.PhiStandard[1]->text(), Num("130.7"));
            // Column 5 of the Ф grid is f2, which equals a. Only the first four characters are
            // compared because f2 is shown with more digits.
            QCOMPARE(f.PhiGrid->item(0, 5)->text().left(4), Num("29.1")); // f2 = a, on the Ф page at once
        });
        QVERIFY(errors_.isEmpty());
        // CalcH is in J, so 0.05 J allows for float rounding of the stored coefficients. S and Cp
        // must match to 1e-3 and 1e-4.
        QVERIFY(std::fabs(water_.CalcH(1, kW0)) < 0.05);
        QVERIFY(std::fabs(water_.CalcS(1, kW0) - 130.7) < 1e-3);
        QVERIFY(std::fabs(water_.CalcCp(1, kW0) - 29.1) < 1e-4);
    }

    // Each row gives the five unit captions and the five expected Ф-page values for one energy
    // unit.
    void captionsAndValuesFollowTheUnit_data()
    {
        QTest::addColumn<bool>("calorie");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("values");
        // H2O: ΔH°298 −241.826 kJ, S°298 188.83, Cp 33.6; G = H − T·S; −G/RT is the same in both units.
        QTest::newRow("joule") << false << QStringList { "кДж/моль", "Дж/моль/К", "Дж/моль/К", "Дж/моль", "Дж/моль/K" }
                               << QStringList { "-241.8", "188.8", "33.6", "-2.981E5", "120.3" };
        // For water in joules, G = −241826 − 298.15·188.83 ≈ −298126, shown as −2.981E5. Then
        // 298126 / (8.314·298.15) ≈ 120.3, which is why the last column matches in both rows.
        QTest::newRow("calorie") << true
                                 << QStringList { "ккал/моль", "кал/моль/К", "кал/моль/К", "кал/моль", "Дж/моль/K" }
                                 << QStringList { "-57.78", "45.12", "8.028", "-7.123E4", "120.3" };
    }

    // Captions on both pages follow the unit, and the values fill the Ф page. The Cp and −G/RT
    // fields are repeated on the Cp page.
    void captionsAndValuesFollowTheUnit()
    {
        QFETCH(bool, calorie);
        QFETCH(QStringList, units);
        QFETCH(QStringList, values);
        ApplyEnergyUnit(calorie);
        Run([&](DataEditingWindow& f) {
            for (int i = 0; i < 5; ++i) {
                // The i-th caption is the same on both pages, so one list checks both.
                QCOMPARE(f.PhiStandardUnits[std::size_t(i)]->text(), units[i]);
                QCOMPARE(f.CpStandardUnits[std::size_t(i)]->text(), units[i]);
                // The data table stores dotted text, so each value goes through Num after
                // conversion to Latin-1.
                QCOMPARE(f.PhiStandard[std::size_t(i)]->text(), Num(values[i].toLatin1().constData()));
            }
            QCOMPARE(f.CpPageCpEdit->text(), f.PhiPageCpEdit->text());
            QCOMPARE(f.CpPageGrtEdit->text(), f.PhiPageGrtEdit->text());
            QVERIFY(f.CpPageHEdit->text().isEmpty()); // inputs, filled only by "Редактировать полином"
        });
    }

    // A stored row stays in its own grid as typed, for example "1000.00". The other grid is
    // rewritten from the stored numbers with its own formatting.
    void storedRowsShowAsTypedAndTheOtherGridIsRewritten()
    {
        Run([](DataEditingWindow& f) {
            f.PhiGrid->setCurrentCell(1, 0);
            f.EditPhiRow();
            f.PhiTminEdit->setText(Num("1000.00"));
            f.F2Edit->setText(Num("41.3"));
            QVERIFY(f.SavePhiRow());
            // The typed text "1000.00" is kept as is. It is not reformatted to "1000.0".
            QCOMPARE(f.PhiGrid->item(1, 2)->text(), Num("1000.00"));
            QCOMPARE(f.PhiGrid->item(1, 5)->text(), Num("41.3"));
            QCOMPARE(f.CpGrid->item(1, 4)->text(), Num("41.3")); // the Cp grid with 4 digits
            // Row 0 was not stored, so it keeps its original formatting.
            QCOMPARE(f.CpGrid->item(0, 4)->text(), Num("33.6"));
            // "Редактировать полином" copies what the grid shows.
            f.Pager->setCurrentIndex(1);
            f.EditCpRow();
            // Editing on the Cp page starts from what that grid now shows, which is the rounded
            // 41.3. The long float text shown before is not used.
            QCOMPARE(f.AEdit->text(), Num("41.3"));
            f.AEdit->setText(Num("42"));
            QVERIFY(f.SaveCpRow());
            QCOMPARE(f.CpGrid->item(1, 4)->text(), Num("42"));
            QCOMPARE(f.PhiGrid->item(1, 5)->text(), Num("42")); // f2 = a, 18 digits of an exact float
            // Storing on the Cp page rewrites the Ф grid row from the numbers. The earlier typed
            // "1000.00" there becomes "1000.0".
            QCOMPARE(f.PhiGrid->item(1, 2)->text(), Num("1000.0"));
        });
        QVERIFY(errors_.isEmpty());
        // f[1] is f2, which equals a. Its stored value is exactly 42.
        QCOMPARE(water_.Poly(2).f[1], 42.0f);
    }

    // The Ф edit row still holds the text copied before the Cp page changed the polynomial.
    // Storing it brings back what it shows, and storing again is a no-op.
    void anEditRowKeptFromBeforeTheOtherPageStoresWhatItShows()
    {
        Run([this](DataEditingWindow& f) {
            f.EditPhiRow();
            f.Pager->setCurrentIndex(1);
            f.EditCpRow();
            f.AEdit->setText(Num("50"));
            QVERIFY(f.SaveCpRow());
            // No row was selected, so both edits act on grid row 0, which is polynomial 1.
            QCOMPARE(water_.Poly(1).f[1], 50.0f);
            // The Ф edit row still shows f2 = 33.6: storing it stores what it shows...
            f.Pager->setCurrentIndex(0);
            QVERIFY(f.SavePhiRow());
            QCOMPARE(water_.Poly(1).f[1], 33.6f);
            // ...and storing it again changes nothing more.
            const auto once = water_.Polys;
            QVERIFY(f.SavePhiRow());
            QVERIFY(water_.Polys == once);
        });
        QVERIFY(errors_.isEmpty());
    }

    // A character outside the database code page makes the field "not a number" and does not
    // crash. The typed text still counts as unsaved, so Cancel asks before closing.
    void aCharacterOutsideTheCodePageIsRefusedNotFatal()
    {
        const auto before = water_.Polys;
        Run([this](DataEditingWindow& f) {
            f.EditPhiRow();
            // U+2212 looks like a minus sign but is not in the code page. It is refused as a
            // number, not as a character.
            f.F1Edit->setText(QStringLiteral("\u22125")); // a pasted minus sign
            QVERIFY(!f.SavePhiRow());
            QCOMPARE(errors_, QStringList { QStringLiteral("f1: не число") });
            QVERIFY(f.Unsaved());
            // The default answer_ is Cancel, so the question keeps the window open.
            f.CancelButton->click(); // asks instead of failing on the text
            QCOMPARE(questions_.size(), 1);
            QVERIFY(f.isVisible());
        });
        // The refused row reached nothing in memory.
        QVERIFY(water_.Polys == before);
    }

    // field selects what is changed before storing. −1 means nothing, so the untouched zero row is
    // stored. A value of 0 or more is an index into PhiEdits or CpEdits after editing. 100 means
    // the Cp page enthalpy, and 200 means a Cp row typed without EditCpRow.
    void refusedRowsStoreNothing_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("field"); // −1: the row as shown, "0,0" everywhere
        QTest::addColumn<QString>("text");
        QTest::newRow("Ф, fresh zeros") << 0 << -1 << QString();
        QTest::newRow("Ф, letters") << 0 << 4 << QStringLiteral("abc");
        // Field 1 is Tmax. 100 lies below polynomial 1's Tmin of 298.15.
        QTest::newRow("Ф, Tmax below Tmin") << 0 << 1 << QStringLiteral("100");
        QTest::newRow("Cp, fresh zeros") << 1 << -1 << QString();
        QTest::newRow("Cp, letters") << 1 << 3 << QStringLiteral("x1");
        QTest::newRow("Cp, empty enthalpy") << 1 << 100 << QString();
        QTest::newRow("Ф, no digit") << 0 << 5 << QStringLiteral(",");
        QTest::newRow("Cp, typed without editing, no enthalpy") << 1 << 200 << QString();
    }

    // Every refused row reports exactly one error, keeps the window open and leaves every
    // polynomial unchanged.
    void refusedRowsStoreNothing()
    {
        QFETCH(int, page);
        QFETCH(int, field);
        QFETCH(QString, text);
        const auto before = water_.Polys;
        Run([&](DataEditingWindow& f) {
            // This case skips EditCpRow, so ΔH°298 and S°298 stay empty as the window first shows
            // them, and storing must fail on that.
            if (field == 200) {
                // A whole Cp row typed by hand; ΔH°298 and S°298 left empty as the window shows them.
                const char* row[] = { "298.15", "1000", "33.6", "0", "0", "0", "0" };
                for (std::size_t i = 0; i < f.CpEdits.size(); ++i)
                    f.CpEdits[i]->setText(Num(row[i]));
            } else if (field >= 0) {
                if (page == 0)
                    f.EditPhiRow();
                else
                    f.EditCpRow();
                // The same index picks the field on either page, except 100, which picks the Cp
                // page ΔH°298 input.
                QLineEdit* e = field == 100 ? f.CpPageHEdit : page == 0 ? f.PhiEdits[field] : f.CpEdits[field];
                e->setText(text);
            }
            QVERIFY(!(page == 0 ? f.SavePhiRow() : f.SaveCpRow()));
            QVERIFY(f.isVisible());
        });
        QCOMPARE(errors_.size(), 1);
        QVERIFY(water_.Polys == before);
    }

    // A stored row stays unsaved until SaveToDatabase writes it. The write accepts the window, and
    // a reload from disk then equals memory.
    void saveWritesTheUserDatabase()
    {
        const int result = Run([](DataEditingWindow& f) {
            f.EditPhiRow();
            // PhiEdits[2] is f1, so this writes f[0] of polynomial 1.
            f.PhiEdits[2]->setText(Num("-5000.5"));
            QVERIFY(f.SavePhiRow());
            QVERIFY(f.Unsaved());
            QVERIFY(f.SaveToDatabase());
        });
        // Writing closes the window with Accepted, so Run's own Rejected + 100 is not reached.
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(errors_.isEmpty());
        // A fresh object loaded from database 0 shows what reached the files, not what water_
        // holds in memory.
        GasSubstance reread;
        reread.DbIndex = 0;
        reread.Load(*set_, 0);
        QCOMPARE(reread.Poly(1).f[0], -5000.5f);
        QVERIFY(reread.Polys == water_.Polys);
    }

    // Polynomial 3 copied over 2 makes both end at 6000. The ranges no longer rise, so writing is
    // refused and the file stays the same byte for byte.
    void saveRefusesPolynomialsTheLookupCannotUse()
    {
        // The file bytes are read before the window opens, for an exact comparison afterwards.
        const auto fileBefore = ReadBytes(set_->PolyPath(0));
        Run([this](DataEditingWindow& f) {
            // Polynomial 3 copied over polynomial 2: its Tmax no longer rises after polynomial 3's.
            f.PhiGrid->setCurrentCell(2, 0);
            f.EditPhiRow();
            f.PhiPolySpin->setValue(2);
            QVERIFY(f.SavePhiRow());
            QVERIFY(!f.SaveToDatabase());
            QVERIFY(f.isVisible());
            QCOMPARE(errors_.size(), 1);
        });
        QVERIFY(ReadBytes(set_->PolyPath(0)) == fileBefore);
    }

    // The window object is reused. A row left current for a three-polynomial substance must be
    // clamped when the next substance has fewer polynomials.
    void theKeptRowIsClampedToTheNextSubstance()
    {
        // This leaves row 2 current when the window closes.
        Run([](DataEditingWindow& f) { f.PhiGrid->setCurrentCell(2, 0); });
        GasSubstance one = water_;
        one.PolyCount = 1;
        WhenModal(this, [this](QWidget*) {
            QCOMPARE(form_->PhiGrid->rowCount(), 1);
            QCOMPARE(form_->PhiGrid->currentRow(), 0);
            QCOMPARE(form_->CpGrid->currentRow(), 0);
            QCOMPARE(form_->PhiStandard[1]->text(), Num("188.8"));
            QVERIFY(form_->EditPhiButton->isEnabled());
            form_->done(QDialog::Rejected);
        });
        // Edit is called directly because Run always edits water_.
        form_->Edit(one);
        GasSubstance none = water_;
        none.PolyCount = 0;
        WhenModal(this, [this](QWidget*) {
            // With no polynomials there are no rows, and every row button is disabled, so nothing
            // can edit a row that does not exist.
            QCOMPARE(form_->PhiGrid->rowCount(), 0);
            for (QPushButton* b :
                { form_->EditPhiButton, form_->SavePhiButton, form_->EditCpButton, form_->SaveCpButton })
                QVERIFY(!b->isEnabled());
            form_->done(QDialog::Rejected);
        });
        form_->Edit(none);
    }

    // Removing the polynomial file makes the database write fail. The window stays open with the
    // typed text, and the stored row stays in memory.
    void aFailedWriteKeepsTheWindowAndTheEdits()
    {
        // Deleting the file before the window opens means the failure comes from SaveToDatabase
        // and not from loading.
        std::filesystem::remove(set_->PolyPath(0));
        Run([this](DataEditingWindow& f) {
            f.EditPhiRow();
            f.PhiEdits[2]->setText(Num("-5000.5"));
            QVERIFY(f.SavePhiRow());
            QVERIFY(!f.SaveToDatabase());
            QVERIFY(f.isVisible());
            // What became impossible, then why, with the system's reason.
            QCOMPARE(errors_.size(), 2);
            QCOMPARE(errors_.first(), QStringLiteral("Работа с базой данных невозможна"));
            QCOMPARE(errors_.last(),
                QStringLiteral("Не могу открыть файл ") + QString::fromStdString(set_->PolyPath(0).string())
                    + QStringLiteral(": Нет такого файла"));
            QCOMPARE(f.PhiEdits[2]->text(), Num("-5000.5"));
        });
        // SavePhiRow had already stored the row, and the failed write does not undo that.
        QCOMPARE(water_.Poly(1).f[0], -5000.5f);
    }

    // There are three closings. With nothing edited, Cancel closes at once. With a stored row, the
    // answer decides: Cancel stays, No closes without writing. A typed standard value also counts,
    // and Yes stores it and writes.
    void closingAsksAboutUnsavedEdits()
    {
        // The file bytes are saved before the window opens, to check that answering No writes
        // nothing.
        const auto fileBefore = ReadBytes(set_->PolyPath(0));
        // Nothing edited: no question.
        Run([this](DataEditingWindow& f) {
            f.CancelButton->click();
            QVERIFY(!f.isVisible());
            QVERIFY(questions_.isEmpty());
        });
        // A stored row: "Отмена" of the question keeps the window, "Нет" closes it without writing
        // and the row stays in memory.
        Run([this](DataEditingWindow& f) {
            f.EditPhiRow();
            f.F1Edit->setText(Num("7.25"));
            QVERIFY(f.SavePhiRow());
            f.CancelButton->click();
            QVERIFY(f.isVisible());
            QCOMPARE(questions_.size(), 1);
            // The next Cancel click gets No, which closes without writing.
            answer_ = Answer::No;
            f.CancelButton->click();
            QVERIFY(!f.isVisible());
        });
        // The row stored before the question survives in memory even though it never reached the
        // file.
        QCOMPARE(water_.Poly(1).f[0], 7.25f);
        QVERIFY(ReadBytes(set_->PolyPath(0)) == fileBefore);
        // A typed standard value counts too; "Да" stores the typed row and writes the substance.
        questions_.clear();
        // Yes stores the typed S°298 first and then writes, so the window closes with Accepted.
        answer_ = Answer::Yes;
        const int result = Run([this](DataEditingWindow& f) {
            f.Pager->setCurrentIndex(1);
            f.EditCpRow();
            // S°298 is typed but never stored with SaveCpRow. The question still comes up because
            // the edit row differs.
            f.CpPageSEdit->setText(Num("190"));
            f.CancelButton->click();
            QCOMPARE(questions_.size(), 1);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(errors_.isEmpty());
        GasSubstance reread;
        reread.DbIndex = 0;
        reread.Load(*set_, 0);
        // 190 J per mol per K came from the typed field through the closing question alone.
        QVERIFY(std::fabs(reread.CalcS(1, kW0) - 190) < 1e-4);
        QVERIFY(reread.Polys == water_.Polys);
    }
};

// The formula editor adds each new substance to the global FoundSubstances list and passes it to
// the callback. Here the callback records it, or in the last test opens the editing window on it.
class FormulaEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<DatabaseSet> set_;
    // edit_ is used only by the last test's callback, which opens it on the new substance.
    std::unique_ptr<DataEditingWindow> edit_;
    std::unique_ptr<FormulaEditor> form_;
    // These are the substances passed to the callback, by address, in order. Tests compare them
    // with entries of FoundSubstances.
    std::vector<Substance*> handed_;
    QStringList errors_;

    // This is a real mouse click, so each key acts through its clicked signal as it does for the
    // user.
    static void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

private slots:
    // The confirmation sink always answers yes, so no test stops on a confirmation.
    void init()
    {
        ApplyEnergyUnit(false);
        errors_.clear();
        handed_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        SetConfirmationSink([](const QString&) { return true; });
        // FoundSubstances is shared by all tests. It is cleared here and in cleanup so no
        // substance from an earlier test is listed.
        FoundSubstances.ClearSubstances();
        dir_ = std::make_unique<TempDir>();
        WriteDatabase(dir_->Path(), 0, { Water() });
        set_ = std::make_unique<DatabaseSet>(dir_->Path());
        edit_ = std::make_unique<DataEditingWindow>(*set_);
        form_
            = std::make_unique<FormulaEditor>(*set_, FoundSubstances, [this](Substance& s) { handed_.push_back(&s); });
    }

    // form_ goes first because the last test's callback uses edit_. The list is cleared while both
    // are gone.
    void cleanup()
    {
        form_.reset();
        edit_.reset();
        FoundSubstances.ClearSubstances();
        SetErrorSink(nullptr);
        SetConfirmationSink(nullptr);
    }

    // Element keys are indexed by atomic number: 1 is H, 6 is C, 8 is O and 26 is Fe. DigitKeys[i]
    // types (i + 1) mod 10, so index 7 types "2" and index 9 types "0".
    void keysTypeAtTheCaretAndEnableNext()
    {
        WhenModal(this, [this](QWidget*) {
            FormulaEditor& f = *form_;
            QCOMPARE(f.windowTitle(), QStringLiteral("Редактирование формулы вещества"));
            QCOMPARE(f.ElementKeys.at(1)->text(), QStringLiteral("H"));
            QCOMPARE(f.ElementKeys.at(26)->toolTip(), QStringLiteral("Железо"));
            QCOMPARE(f.DigitKeys[9]->text(), QStringLiteral("0"));
            Press(f.ElementKeys.at(1));
            Press(f.DigitKeys[7]); // "2"
            Press(f.ElementKeys.at(8));
            QCOMPARE(f.FormulaEdit->text(), QStringLiteral("H2O"));
            // Backspace removes the character before the caret, which is at the end here.
            Press(f.BackspaceButton);
            QCOMPARE(f.FormulaEdit->text(), QStringLiteral("H2"));
            f.FormulaEdit->setCursorPosition(0); // a key inserts at the caret
            Press(f.ElementKeys.at(6));
            QCOMPARE(f.FormulaEdit->text(), QStringLiteral("CH2"));
            // Next needs both a formula and a chosen state.
            QVERIFY(!f.NextButton->isEnabled()); // no state yet
            f.GasRadio->setChecked(true);
            QVERIFY(f.NextButton->isEnabled());
            Press(f.ClearButton);
            QVERIFY(f.FormulaEdit->text().isEmpty());
            QVERIFY(!f.NextButton->isEnabled());
            f.FormulaEdit->setText(QString(25, QLatin1Char('C')));
            // Input stops at 20 characters, the width of the formula field in the index record.
            QCOMPARE(f.FormulaEdit->text().size(), 20); // the formula field of the index record
            f.reject();
        });
        // Rejecting creates nothing and adds nothing to the list.
        QCOMPARE(form_->Run(), int(QDialog::Rejected));
        QCOMPARE(FoundSubstances.Count(), std::size_t(0));
    }

    // Next builds the substance from the formula, state, names and polynomial count. It adds the
    // substance to the list, passes it on, and closes with Accepted.
    void nextMakesTheSubstanceAndHandsItOn()
    {
        WhenModal(this, [this](QWidget*) {
            form_->FormulaEdit->setText(QStringLiteral("Fe2O3"));
            form_->CondensedRadio->setChecked(true);
            form_->RussianNameEdit->setText(QStringLiteral("Гематит"));
            form_->SourceEdit->setText(QStringLiteral("справочник"));
            form_->PolyCountSpin->setValue(3);
            Press(form_->NextButton);
        });
        QCOMPARE(form_->Run(), int(QDialog::Accepted));
        QVERIFY(errors_.isEmpty());
        QCOMPARE(FoundSubstances.Count(), std::size_t(1));
        // The callback receives the very object held in the list.
        QCOMPARE(handed_, std::vector<Substance*> { &FoundSubstances.At(0) });
        const Substance& s = FoundSubstances.At(0);
        QVERIFY(!s.IsGas());
        // The name is the formula plus _0 for database 0, the only database here.
        QCOMPARE(s.Name, std::string("Fe2O3_0"));
        QCOMPARE(s.RusName, W("Гематит"));
        QCOMPARE(s.Source, W("справочник"));
        // IndexPos −1 marks a substance not yet written to any index.
        QCOMPARE(s.IndexPos, -1);
        QCOMPARE(s.DbIndex, uint8_t(0));
        // 2·55.845 + 3·15.999 ≈ 159.69.
        QVERIFY(std::fabs(s.Mass - 159.69f) < 0.01f);
        QCOMPARE(int(s.Comp[0]), 8); // O3 Fe2, nothing by substring
        QCOMPARE(int(s.Comp[1]), 3);
        QCOMPARE(int(s.Comp[2]), 26);
        QCOMPARE(int(s.Comp[3]), 2);
        QCOMPARE(int(s.Comp[4]), 0);
        // Comp[10] holds the state code. The element and count pairs come before it, with zero
        // after the last pair.
        QCOMPARE(int(s.Comp[10]), int(kStateCondensed));
        QCOMPARE(s.PolyCount, 3);
        // Each new polynomial starts as a zero-width range at 298.15 with all seven coefficients
        // zero.
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(s.Poly(n).Tmin, 298.15f);
            QCOMPARE(s.Poly(n).Tmax, 298.15f);
            QCOMPARE(s.Poly(n).f, (std::array<float, 7> {}));
        }
        // Shown again: empty texts, the state and the count as last time.
        WhenModal(this, [this](QWidget*) {
            QVERIFY(form_->FormulaEdit->text().isEmpty());
            QVERIFY(form_->RussianNameEdit->text().isEmpty());
            QVERIFY(form_->CondensedRadio->isChecked());
            QCOMPARE(form_->PolyCountSpin->value(), 3);
            form_->reject();
        });
        form_->Run();
    }

    // Each formula is refused with one error. "Н2О" uses Cyrillic look-alike letters. H2O is
    // already in database 0, which init writes.
    void refusedFormulasMakeNothing_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("unknown symbol") << QStringLiteral("Xy");
        QTest::newRow("Cyrillic") << QStringLiteral("Н2О");
        QTest::newRow("a sign") << QStringLiteral("Na+");
        QTest::newRow("already in the user's database") << QStringLiteral("H2O");
    }

    // A refused Next returns false, leaves the window open, adds nothing and passes nothing on.
    void refusedFormulasMakeNothing()
    {
        QFETCH(QString, formula);
        WhenModal(this, [this, formula](QWidget*) {
            form_->FormulaEdit->setText(formula);
            form_->GasRadio->setChecked(true);
            QVERIFY(!form_->OnNext());
            QVERIFY(form_->isVisible());
            form_->reject();
        });
        form_->Run();
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(FoundSubstances.Count(), std::size_t(0));
        QVERIFY(handed_.empty());
    }

    // A listed substance named CO_0 blocks CO. Cobalt's "Co" differs only in case and gets a new
    // entry.
    void aNameAlreadyListedIsRefused()
    {
        auto listed = std::make_unique<GasSubstance>();
        listed->Name = "CO_0"; // found by a search of another database folder: written there
        // A non-negative IndexPos marks the entry as written.
        listed->IndexPos = 49;
        FoundSubstances.Add(std::move(listed));
        WhenModal(this, [this](QWidget*) {
            form_->FormulaEdit->setText(QStringLiteral("CO"));
            form_->GasRadio->setChecked(true);
            QVERIFY(!form_->OnNext());
            form_->FormulaEdit->setText(QStringLiteral("Co"));
            QVERIFY(form_->OnNext());
        });
        form_->Run();
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(FoundSubstances.Count(), std::size_t(2));
        QCOMPARE(FoundSubstances.At(1).Name, std::string("Co_0"));
    }

    void aSubstanceNeverWrittenIsTakenUpAgainAndNamesAreCheckedAtNext()
    {
        // Entered, then the editing window cancelled: it is in memory only.
        const auto enter = [this](const QString& formula, const QString& rusName) {
            WhenModal(this, [this, formula, rusName](QWidget*) {
                form_->FormulaEdit->setText(formula);
                form_->GasRadio->setChecked(true);
                form_->RussianNameEdit->setText(rusName);
                if (!form_->OnNext())
                    form_->reject();
            });
            return form_->Run();
        };
        QCOMPARE(enter(QStringLiteral("NO3"), QStringLiteral("Нитрат")), int(QDialog::Accepted));
        QCOMPARE(FoundSubstances.Count(), std::size_t(1));
        Substance* first = &FoundSubstances.At(0);
        // The second NO3 finds the unwritten entry from before and reuses it. No second entry is
        // added, and the new Russian name replaces the old one.
        QCOMPARE(enter(QStringLiteral("NO3"), QStringLiteral("Нитрат-радикал")), int(QDialog::Accepted));
        QVERIFY(errors_.isEmpty());
        QCOMPARE(FoundSubstances.Count(), std::size_t(1)); // the same substance, taken up anew
        QCOMPARE(&FoundSubstances.At(0), first);
        QCOMPARE(first->RusName, W("Нитрат-радикал"));
        // The reused substance is passed on again, so the callback has now run twice.
        QCOMPARE(handed_.size(), std::size_t(2));
        // A name the database cannot store is refused here, naming the character, not at "Сохранить".
        QCOMPARE(enter(QStringLiteral("N2O5"), QStringLiteral("Азот — оксид")), int(QDialog::Rejected));
        QCOMPARE(errors_.size(), 1);
        // The dash outside the code page is quoted in the error, and the entry is refused before
        // anything is added.
        QVERIFY(errors_.front().contains(QStringLiteral("«—»")));
        QCOMPARE(FoundSubstances.Count(), std::size_t(1));
    }

    // From the formula to the user's database and back through a search.
    void aNewSubstanceReachesTheDatabase()
    {
        // The callback opens the editing window on the new substance. The nested step on the Cp
        // page types a constant Cp of 103.9 over 298.15 to 1500, with ΔH°298 of −824.2 kJ and
        // S°298 of 87.4, then writes it.
        form_ = std::make_unique<FormulaEditor>(*set_, FoundSubstances, [this](Substance& s) {
            WhenModal(this, [this](QWidget*) {
                DataEditingWindow& e = *edit_;
                e.Pager->setCurrentIndex(1);
                e.EditCpRow();
                const char* row[] = { "298.15", "1500", "103.9", "0", "0", "0", "0" };
                for (std::size_t i = 0; i < 7; ++i)
                    e.CpEdits[i]->setText(Num(row[i]));
                e.CpPageHEdit->setText(Num("-824.2"));
                e.CpPageSEdit->setText(Num("87.4"));
                QVERIFY(e.SaveCpRow());
                QVERIFY(e.SaveToDatabase());
            });
            edit_->Edit(s);
        });
        // The keys Fe and O give "FeO". With the caret after "Fe" (position 2), "2" gives "Fe2O",
        // and "3" at the end gives "Fe2O3".
        WhenModal(this, [this](QWidget*) {
            for (int n : { 26, 8 })
                Press(form_->ElementKeys.at(n));
            form_->FormulaEdit->setCursorPosition(2);
            Press(form_->DigitKeys[7]);
            form_->FormulaEdit->end(false);
            Press(form_->DigitKeys[8]);
            QCOMPARE(form_->FormulaEdit->text(), QStringLiteral("Fe2O3"));
            form_->CondensedRadio->setChecked(true);
            form_->PolyCountSpin->setValue(1);
            Press(form_->NextButton);
        });
        form_->Run();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        // Writing gives the substance an index position. Before that it was −1.
        QCOMPARE(FoundSubstances.At(0).IndexPos >= 0, true);

        // The search is restricted to elements Fe and O and to database 0 only. It reads the
        // substance back through the files just written.
        SubstanceList found;
        ElementSet fe;
        fe.set(26);
        fe.set(8);
        DatabaseMask user;
        user.set(0);
        SearchSubstances(*set_, fe, user, found);
        QCOMPARE(found.Count(), std::size_t(1));
        const Substance& s = found.At(0);
        QCOMPARE(s.Name, std::string("Fe2O3_0"));
        QVERIFY(!s.IsGas());
        QVERIFY(std::fabs(s.Mass - 159.69f) < 0.01f);
        // ΔH°298 comes back in J: −824.2 kJ is −824200 J, within 0.5.
        QVERIFY(std::fabs(s.CalcH(1, kW0) + 824200) < 0.5);
        QVERIFY(std::fabs(s.CalcS(1, kW0) - 87.4) < 1e-3);
        // The one row has a constant Cp, so any point inside its range gives 103.9.
        QVERIFY(std::fabs(s.CalcCp(1, 0.1) - 103.9) < 1e-3);
    }
};

// Both test objects run in one QApplication. The bitwise | evaluates both runs even when the first
// fails, and the result is nonzero if either had failures.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DataEditingWindowTest edit;
    FormulaEditorTest formula;
    return QTest::qExec(&edit, argc, argv) | QTest::qExec(&formula, argc, argv);
}
#include "data_editing_window_test.moc"
