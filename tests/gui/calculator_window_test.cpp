// The calculator and the saturated vapour pressure window, driven through their widgets with the
// program's dialogs, offscreen, in a Russian locale (decimal comma).

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "plots/graph_window.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/table_window.h"
#include "plots/target_chooser.h"
#include "tools/calculator_window.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_pressure_window.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace termika;
using namespace termika::testing;

namespace {

// W and its condensed form differ only in the state field. That is how W[к]_1 finds W_1 as its gas
// form in the vapour tests, while X[к]_1, whose composition no gas shares, finds none.
constexpr Composition kW { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
constexpr Composition kWc { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };

// Builds a one-polynomial substance of type T: constant Cp of 50 between 200 and 1000 K, with the
// given H and S at 298.15 K. It is added to FoundSubstances, which init and cleanup empty. Above
// 1000 K a value is outside the polynomial, which the windows show in blue.
template <class T> void Add(const char* name, double h298, double s298, Composition comp)
{
    auto s = std::make_unique<T>();
    s->Name = W(name);
    s->PolyCount = 1;
    s->Poly(1) = ConstantCpPoly(200, 1000, 50, 298.15, h298, s298);
    s->Comp = comp;
    FoundSubstances.Add(std::move(s));
}

} // namespace

// The fixture owns an MDI area and the dialogs that the tool windows reach through Context. init
// rebuilds all of them and the test substances before each test, and cleanup tears them down
// afterwards.
class CalculatorWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMdiArea> mdi_;
    std::unique_ptr<SubstanceChooser> chooser_;
    // select4_ picks the table a column goes to; in sendingToGraphsAndTables its row 1 is the
    // table already open.
    std::unique_ptr<GraphChooser> select3_;
    std::unique_ptr<TableChooser> select4_;
    std::unique_ptr<IntervalDialog> setX_;
    std::unique_ptr<LinePropertiesDialog> form2_;
    std::unique_ptr<TemperaturesDialog> setX2_;
    GraphSettings settings_;

    // The graph side gets the MDI area, graph chooser, interval dialog, line dialog and settings.
    // The table side gets the MDI area, table chooser, temperatures dialog and a null. The
    // substance chooser comes last. The pointers are valid only between init and cleanup.
    ToolsContext Context()
    {
        return { { mdi_.get(), select3_.get(), setX_.get(), form2_.get(), &settings_ },
            { mdi_.get(), select4_.get(), setX2_.get(), nullptr }, chooser_.get(), nullptr };
    }

    // addSubWindow gives the MDI area ownership of the window, and cleanup deletes it there.
    // Showing it gives the widgets the geometry that mouse clicks need.
    template <class W> W* Open()
    {
        auto* w = new W(Context());
        mdi_->addSubWindow(w)->show();
        return w;
    }

    // Rebuilt on each call, so the count includes graph windows opened since the last call.
    QList<GraphWindow*> Graphs() const
    {
        QList<GraphWindow*> out;
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* g = dynamic_cast<GraphWindow*>(s->widget()))
                out << g;
        return out;
    }

    // The tests read black as a valid value, blue as a value outside the polynomials, and red as
    // an error.
    static QColor TextColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

    // The clicks on the row and on Next run once the chooser is up as a modal dialog. Call this
    // before the click that opens the chooser, because that click returns only after the dialog
    // closes.
    void PickRow(int row)
    {
        WhenModal(this, [this, row](QWidget*) {
            QTest::mouseClick(chooser_->SubstanceTable->viewport(), Qt::LeftButton, {},
                chooser_->SubstanceTable->visualRect(chooser_->SubstanceTable->model()->index(row, 0)).center());
            QTest::mouseClick(chooser_->NextButton, Qt::LeftButton);
        });
    }

private slots:
    // Kelvin and one energy unit first, since a test may leave Celsius set. The substances are A_1
    // as a gas, a condensed/gas pair W[к]_1 and W_1, and X[к]_1 with no gas of its composition.
    void init()
    {
        SetKelvin();
        ApplyEnergyUnit(false);
        FoundSubstances.ClearSubstances();
        Add<GasSubstance>("A_1", 0, 200, Composition { 26, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 });
        Add<CondSubstance>("W[к]_1", -40000, 100, kWc); // 1 atm at 400 K
        // With equal Cp, evaporation has ΔH = 0 − (−40000) = 40000 J/mol and ΔS = 200 − 100 = 100
        // J/(mol·K) at every temperature. So ΔG = 40000 − 400·100 = 0 at 400 K, where the pressure
        // is 1 atm.
        Add<GasSubstance>("W_1", 0, 200, kW);
        Add<CondSubstance>("X[к]_1", 0, 10, Composition { 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 });
        mdi_ = std::make_unique<QMdiArea>();
        mdi_->resize(1100, 800);
        mdi_->show();
        // The chooser lists the substances just added.
        chooser_ = std::make_unique<SubstanceChooser>(FoundSubstances);
        select3_ = std::make_unique<GraphChooser>();
        select4_ = std::make_unique<TableChooser>();
        setX_ = std::make_unique<IntervalDialog>();
        form2_ = std::make_unique<LinePropertiesDialog>();
        setX2_ = std::make_unique<TemperaturesDialog>();
        // Error reports go to a sink that does nothing, so no report window opens during a test.
        SetErrorSink([](const QString&) {});
    }

    // The windows go first, so none outlives the substances it points to, such as a vapour
    // window's GasForm. The error sink and Kelvin are then restored for the next test.
    void cleanup()
    {
        mdi_.reset();
        FoundSubstances.ClearSubstances();
        SetErrorSink(nullptr);
        SetKelvin();
    }

    // ---- the calculator ----

    void aNewCalculator()
    {
        CalculatorWindow* a = Open<CalculatorWindow>();
        // The decimal comma comes from the Russian locale set in main.
        QCOMPARE(a->TemperatureEdit->text(), QStringLiteral("298,15"));
        QCOMPARE(a->ResultEdit->text(), QString());
        QCOMPARE(a->WarningsMemo->toPlainText(), QString());
        QVERIFY(!a->GraphButton->isEnabled());
        QVERIFY(!a->TableButton->isEnabled());
        // The number is read from the title, so the next window can be checked against it whatever
        // earlier tests opened.
        const int n = a->windowTitle().mid(QStringLiteral("Калькулятор ").size()).toInt();
        QVERIFY(a->windowTitle().startsWith(QStringLiteral("Калькулятор ")));
        mdi_->subWindowList().front()->close();
        CalculatorWindow* b = Open<CalculatorWindow>();
        QCOMPARE(b->windowTitle(), QStringLiteral("Калькулятор ") + QString::number(n + 1)); // never reused
        SetCelsius();
        CalculatorWindow* c = Open<CalculatorWindow>();
        // In Celsius the default 298.15 K reads as 25 with two decimals.
        QCOMPARE(c->TemperatureEdit->text(), QStringLiteral("25,00"));
        QCOMPARE(c->TemperatureUnitLabel->text(), QStringLiteral("°C"));
    }

    void typingEvaluatesAtOnce()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        QTest::keyClicks(w->ExpressionEdit, QStringLiteral("2+"));
        // An incomplete expression gives no result, only the warning, and sending stays off until
        // the text compiles.
        QCOMPARE(w->ResultEdit->text(), QString());
        QCOMPARE(w->WarningsMemo->toPlainText(), QStringLiteral("Нет баланса скобок либо незавершенная строка"));
        QVERIFY(!w->GraphButton->isEnabled());
        QTest::keyClicks(w->ExpressionEdit, QStringLiteral("3"));
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("5"));
        QCOMPARE(TextColour(w->ResultEdit), QColor(0, 0, 0));
        QVERIFY(w->GraphButton->isEnabled() && w->TableButton->isEnabled());
        w->TemperatureEdit->setText(QStringLiteral("abc"));
        QCOMPARE(w->WarningsMemo->toPlainText(), QStringLiteral("Величина температуры указана неверно"));
        QCOMPARE(w->ResultEdit->text(), QString());
        QVERIFY(w->GraphButton->isEnabled()); // sending follows the compilation alone
        w->TemperatureEdit->setText(QStringLiteral("1500"));
        w->ExpressionEdit->setText(QStringLiteral("A_1.Cp"));
        // 1500 K lies above the 1000 K end of A_1's polynomial. The constant Cp still gives 50,
        // shown in blue.
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("50"));
        QCOMPARE(TextColour(w->ResultEdit), QColor(0, 0, 255)); // above the polynomial
        w->ExpressionEdit->setText(QStringLiteral("LN(0)"));
        QCOMPARE(w->WarningsMemo->toPlainText(), QStringLiteral("Попытка вычислить логарифм неположительного числа"));
        // Buttons type at the caret.
        w->ExpressionEdit->clear();
        // Each caption in turn clicks the insert button that carries it, so the text builds up at
        // the caret in that order.
        for (const char* caption : { "LN(", "7", ")", "*", "T" })
            for (QPushButton* b : w->InsertButtons)
                if (b->text() == QString::fromUtf8(caption))
                    QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->ExpressionEdit->text(), QStringLiteral("LN(7)*T"));
        QTest::mouseClick(w->BackspaceButton, Qt::LeftButton); // "забой"
        QCOMPARE(w->ExpressionEdit->text(), QStringLiteral("LN(7)*"));
    }

    void aLongPasteIsRefusedWholeAndTheKeyboardFocusSelectsNothing()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        QTest::keyClicks(w->ExpressionEdit, QStringLiteral("2*"));
        QString ones = QStringLiteral("1");
        // Builds "1+1+…" past 10000 characters, well beyond the 255-character limit.
        while (ones.size() < 10001)
            ones += QStringLiteral("+1");
        QApplication::clipboard()->setText(ones);
        w->ExpressionEdit->setFocus();
        QTest::keySequence(w->ExpressionEdit, QKeySequence::Paste);
        QCOMPARE(w->ExpressionEdit->text(), QStringLiteral("2*")); // not a cut of the pasted text
        QVERIFY(w->WarningsMemo->toPlainText().contains(QStringLiteral("длиннее 255 символов")));
        QVERIFY(!w->GraphButton->isEnabled() && !w->TableButton->isEnabled());
        // A paste that fits is taken.
        QApplication::clipboard()->setText(QStringLiteral("3"));
        QTest::keySequence(w->ExpressionEdit, QKeySequence::Paste);
        // The fitting paste lands after the "2*" kept from before, giving 2*3 = 6.
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("6"));
        // Tab into the field: the caret stays where it was and nothing is selected.
        w->ExpressionEdit->setCursorPosition(1);
        w->TemperatureEdit->setFocus();
        w->ExpressionEdit->setFocus(Qt::TabFocusReason); // as the Tab key gives it
        QTRY_VERIFY(w->ExpressionEdit->hasFocus());
        QVERIFY(!w->ExpressionEdit->hasSelectedText());
        QCOMPARE(w->ExpressionEdit->cursorPosition(), 1);
    }

    void errorButtonPlacesTheCaret()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        const struct {
            const char* text;
            int caret;
        } cases[] = { { "LN(2", 4 }, { "2+*3", 2 }, { "LN(0)", 5 }, { "ФФ+1", 2 } }; // characters, not bytes
        for (const auto& c : cases) {
            w->ExpressionEdit->setText(QString::fromUtf8(c.text));
            w->ExpressionEdit->setCursorPosition(1);
            QTest::mouseClick(w->ErrorButton, Qt::LeftButton);
            QCOMPARE(w->ExpressionEdit->cursorPosition(), c.caret);
        }
        w->ExpressionEdit->setText(QStringLiteral("2+3"));
        w->ExpressionEdit->setCursorPosition(1);
        QTest::mouseClick(w->ErrorButton, Qt::LeftButton);
        QCOMPARE(w->ExpressionEdit->cursorPosition(), 1); // nothing to show
    }

    void theNameTypedStaysUntilTheExpressionChanges()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        w->ExpressionEdit->setText(QStringLiteral("T*2"));
        QCOMPARE(w->NameCombo->currentText(), QStringLiteral("T*2"));
        w->NameCombo->setEditText(QStringLiteral("моя линия"));
        w->TemperatureEdit->setText(QStringLiteral("500"));
        QCOMPARE(w->NameCombo->currentText(), QStringLiteral("моя линия"));
        // The name no longer follows the expression, yet the value is still evaluated again at 500
        // K: 500·2 = 1000.
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("1000"));
        // UM_RECALC evaluates again: a substance changed in place shows its new value, the name stays.
        w->ExpressionEdit->setText(QStringLiteral("A_1.Cp"));
        w->NameCombo->setEditText(QStringLiteral("моя линия"));
        Substance* a = FoundSubstances.FindByName("A_1");
        const PolyRec old = a->Poly(1);
        // The polynomial changes in place, so the window cannot know of it. The old value 50 stays
        // until UM_RECALC asks for a new evaluation.
        a->Poly(1) = ConstantCpPoly(200, 1000, 70, 298.15, 0, 200);
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("50"));
        SendUserMessage(w, UM_RECALC, 0, 0);
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("70"));
        QCOMPARE(w->NameCombo->currentText(), QStringLiteral("моя линия"));
        // The old polynomial is put back so the graph steps below start from the unchanged A_1.
        a->Poly(1) = old;
        w->ExpressionEdit->setText(QStringLiteral("T*2"));
        w->NameCombo->setEditText(QStringLiteral("моя линия"));
        // Sent to a new graph under that name.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->NextButton, Qt::LeftButton); });
        QTest::mouseClick(w->GraphButton, Qt::LeftButton);
        QCOMPARE(Graphs().size(), 1);
        QCOMPARE(Graphs().front()->Lines[0]->Name, W("моя линия"));
        QCOMPARE(Graphs().front()->Lines[0]->Expression->GetText(), std::string("T*2"));
        w->ExpressionEdit->setText(QStringLiteral("T*3"));
        // A new expression drops the typed name, and the name again follows the text.
        QCOMPARE(w->NameCombo->currentText(), QStringLiteral("T*3"));
        w->OnNameListOpening();
        QCOMPARE(w->NameCombo->count(), 2); // an empty name and the expression
        QCOMPARE(w->NameCombo->itemText(1), QStringLiteral("T*3"));
    }

    void substanceButtonsGoThroughTheChooser()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        QPushButton* cp = nullptr;
        for (QPushButton* b : w->InsertButtons)
            if (b->text() == QStringLiteral("Cp"))
                cp = b;
        // Row 0 is A_1, the first substance added in init. The button then inserts the property in
        // brackets after the chosen name.
        PickRow(0);
        QTest::mouseClick(cp, Qt::LeftButton);
        QCOMPARE(w->ExpressionEdit->text(), QStringLiteral("(A_1.Cp)"));
        QCOMPARE(w->ResultEdit->text(), QStringLiteral("50"));
        WhenModal(this, [this](QWidget*) { chooser_->reject(); });
        QTest::mouseClick(cp, Qt::LeftButton);
        QCOMPARE(w->ExpressionEdit->text(), QStringLiteral("(A_1.Cp)")); // cancelled: nothing typed
    }

    void escapeClosesTheWindow()
    {
        // Once for each field that takes the key: the temperature, the expression and the name
        // combo's editor.
        for (int field = 0; field < 3; ++field) {
            CalculatorWindow* w = Open<CalculatorWindow>();
            QWidget* target = field == 0 ? static_cast<QWidget*>(w->TemperatureEdit)
                : field == 1             ? static_cast<QWidget*>(w->ExpressionEdit)
                                         : w->NameCombo->lineEdit();
            QCOMPARE(mdi_->subWindowList().size(), 1);
            QTest::keyClick(target, Qt::Key_Escape);
            QCOMPARE(mdi_->subWindowList().size(), 1); // closed after the key has been handled
            // QTRY waits for the deferred close to happen.
            QTRY_COMPARE(mdi_->subWindowList().size(), 0);
        }
    }

    void sendingToGraphsAndTables()
    {
        CalculatorWindow* calc = Open<CalculatorWindow>();
        calc->ExpressionEdit->setText(QStringLiteral("T/10"));
        VapourPressureWindow* vapour = Open<VapourPressureWindow>();
        vapour->SetSubstance(FoundSubstances.FindByName(W("W[к]_1")));
        const auto tables = [this] {
            QList<TableWindow*> out;
            for (QMdiSubWindow* s : mdi_->subWindowList())
                if (auto* t = dynamic_cast<TableWindow*>(s->widget()))
                    out << t;
            return out;
        };
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX2_->OkButton, Qt::LeftButton); });
        // OK in the temperatures dialog opens a new table rather than a graph.
        QTest::mouseClick(calc->TableButton, Qt::LeftButton);
        QCOMPARE(tables().size(), 1);
        QCOMPARE(Graphs().size(), 0);
        TableWindow* t = tables().front();
        QCOMPARE(t->Grid->horizontalHeaderItem(1)->text(), QStringLiteral("T/10"));
        // T/10 = 30 in the first row, so the table starts at 300 K.
        QCOMPARE(t->Grid->item(0, 1)->text(), QStringLiteral("30"));
        WhenModal(this, [this](QWidget*) {
            // Row 1 sends the vapour column to the open table t instead of a new one. The count
            // stays 1, and the column lands in position 2.
            select4_->List->setCurrentRow(1);
            QTest::mouseClick(select4_->AcceptButton, Qt::LeftButton);
        });
        QTest::mouseClick(vapour->TableButton, Qt::LeftButton);
        QCOMPARE(tables().size(), 1);
        QCOMPARE(t->Grid->horizontalHeaderItem(2)->text(), QStringLiteral("log P(W, Па)"));
        // ln P in Pa is (Φgas − Φcondensed)/R + ln 101325, and dividing by LN(10) gives log10.
        QCOMPARE(t->Data.Column(2)->Expression->GetText(), W("((W_1.Ф-W[к]_1.Ф)/R+LN(101325))/LN(10)"));
        QCOMPARE(Graphs().size(), 0);
    }

    // ---- the vapour pressure window ----

    void vapourPressure()
    {
        VapourPressureWindow* w = Open<VapourPressureWindow>();
        QCOMPARE(w->PressureEdit->text(), QStringLiteral("нет данных"));
        QCOMPARE(TextColour(w->PressureEdit), QColor(0, 0, 255));
        QCOMPARE(w->SubstanceButton->text(), QStringLiteral("Выберите вещество"));
        QCOMPARE(w->TemperatureLabel->text(), QStringLiteral("Температура, K"));
        // With no substance chosen, the graph button sends nothing.
        QTest::mouseClick(w->GraphButton, Qt::LeftButton); // nothing chosen: nothing sent
        QCOMPARE(Graphs().size(), 0);
        // Only condensed substances are offered; the polynomial follows the temperature.
        bool forced = false;
        WhenModal(this, [&](QWidget*) {
            // While choosing for the vapour window, the automatic check is forced on and locked.
            // Afterwards it is enabled again.
            forced = chooser_->AutomaticCheck->isChecked() && !chooser_->AutomaticCheck->isEnabled();
            // Two rows, W[к]_1 and X[к]_1: the gases A_1 and W_1 are not offered.
            QCOMPARE(chooser_->SubstanceTable->rowCount(), 2);
            QTest::mouseClick(chooser_->SubstanceTable->viewport(), Qt::LeftButton, {},
                chooser_->SubstanceTable->visualRect(chooser_->SubstanceTable->model()->index(0, 0)).center());
            QTest::mouseClick(chooser_->NextButton, Qt::LeftButton);
        });
        QTest::mouseClick(w->SubstanceButton, Qt::LeftButton);
        QVERIFY(forced);
        QVERIFY(chooser_->AutomaticCheck->isEnabled());
        QCOMPARE(w->SubstanceButton->text(), QStringLiteral("W"));
        QCOMPARE(w->GasForm, FoundSubstances.FindByName("W_1"));
        // At 400 K one atmosphere: 1 atm, 101325 Pa, 760 mm, and their logarithms.
        w->TemperatureEdit->setText(QStringLiteral("400"));
        const struct {
            int unit;
            bool log;
            double value;
        } cases[] = { { 2, false, 1 }, { 0, false, 101325 }, { 1, false, 760 }, { 0, true, 5.00572 },
            { 1, true, 2.88081 }, { 2, true, 0 } };
        for (const auto& c : cases) {
            QTest::mouseClick(
                w->UnitRadios[c.unit], Qt::LeftButton, {}, QPoint(8, w->UnitRadios[c.unit]->height() / 2));
            w->LogarithmCheck->setChecked(c.log);
            const double shown = w->PressureEdit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            // The tolerance is relative, 1e-4 of the value, but never below 1e-4 for the zero
            // case.
            QVERIFY2(std::fabs(shown - c.value) <= 1e-4 * std::max(1.0, std::fabs(c.value)),
                qPrintable(w->PressureEdit->text()));
            QCOMPARE(TextColour(w->PressureEdit), QColor(0, 0, 0));
        }
        // A fractional temperature in either notation, and 0 K.
        w->TemperatureEdit->setText(QStringLiteral("399,5"));
        const QString comma = w->PressureEdit->text();
        w->TemperatureEdit->setText(QStringLiteral("399.5"));
        // Point and comma input give the same read-out, and the read-out always uses the comma.
        QCOMPARE(w->PressureEdit->text(), comma);
        QVERIFY(comma.contains(QLatin1Char(',')));
        // Outside the polynomials' intervals: blue.
        w->TemperatureEdit->setText(QStringLiteral("1500"));
        QCOMPARE(TextColour(w->PressureEdit), QColor(0, 0, 255));
        w->TemperatureEdit->setText(QStringLiteral("0"));
        // At 0 K the read-out is "Error" in red, not a number.
        QCOMPARE(w->PressureEdit->text(), QStringLiteral("Error"));
        QCOMPARE(TextColour(w->PressureEdit), QColor(255, 0, 0));
        // Sent to a graph with the millimetres and the logarithm.
        w->TemperatureEdit->setText(QStringLiteral("400"));
        QTest::mouseClick(w->UnitRadios[1], Qt::LeftButton, {}, QPoint(8, w->UnitRadios[1]->height() / 2));
        w->LogarithmCheck->setChecked(true);
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->NextButton, Qt::LeftButton); });
        QTest::mouseClick(w->GraphButton, Qt::LeftButton);
        QCOMPARE(Graphs().size(), 1);
        // The line name carries both the millimetre unit and the logarithm chosen just before.
        QCOMPARE(WinToUtf8(Graphs().front()->Lines[0]->Name), std::string("log P(W, мм.рт.ст)"));
    }

    // "все формы пара": the total over the monomer and a dimer, a row each, the window grown by
    // the table; the graph of one form chosen from the menu by its number.
    void vapourOverEveryForm()
    {
        // For 2 W[к] → W2, ΔCp = 100 − 2·50 = 0, ΔH = −20000 − 2(−40000) = 60000 and ΔS = 350 −
        // 2·100 = 150. So ΔG = 60000 − 400·150 = 0 at 400 K, and the dimer's partial pressure is 1
        // atm.
        auto dimer = std::make_unique<GasSubstance>(); // 1 atm at 400 K too, as the monomer
        dimer->Name = W("W2_1");
        dimer->PolyCount = 1;
        dimer->Poly(1) = ConstantCpPoly(200, 1000, 100, 298.15, -20000, 350);
        dimer->Comp = Composition { 8, 2, 1, 4, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
        FoundSubstances.Add(std::move(dimer));
        VapourPressureWindow* w = Open<VapourPressureWindow>();
        // Placed near the bottom of the viewport so that growing the window for the table must
        // keep it in view.
        w->parentWidget()->move(20, mdi_->viewport()->height() - w->parentWidget()->height() - 10); // near the bottom
        w->SetSubstance(FoundSubstances.FindByName(W("W[к]_1")));
        w->TemperatureEdit->setText(QStringLiteral("400"));
        QTest::mouseClick(w->UnitRadios[2], Qt::LeftButton, {}, QPoint(8, w->UnitRadios[2]->height() / 2));
        w->LogarithmCheck->setChecked(false);
        // Off by default: the gas of the same composition alone, in the window's own size.
        QVERIFY(!w->AllFormsCheck->isChecked());
        QVERIFY(w->FormsTable->isHidden());
        QCOMPARE(w->size(), QSize(430, VapourPressureWindow::kHeight));
        QCOMPARE(w->PressureEdit->text(), QStringLiteral("1"));
        w->AllFormsCheck->setChecked(true);
        // The total is the monomer's 1 atm plus the dimer's 1 atm.
        QCOMPARE(w->PressureEdit->text(), QStringLiteral("2"));
        QCOMPARE(TextColour(w->PressureEdit), QColor(0, 0, 0));
        QCOMPARE(w->size(), QSize(430, VapourPressureWindow::kHeightWithForms));
        QVERIFY(w->FormsTable->isVisible());
        QVERIFY(mdi_->viewport()->rect().contains(w->parentWidget()->geometry())); // grown, still in view
        QCOMPARE(w->FormsTable->rowCount(), 2);
        QCOMPARE(w->FormsTable->item(1, 0)->text(), QStringLiteral("W2_1"));
        QCOMPARE(w->FormsTable->item(1, 1)->text(), QStringLiteral("1"));
        // Each form holds half of the total of 2, which the third column shows as 50,0.
        QCOMPARE(w->FormsTable->item(1, 2)->text(), QStringLiteral("50,0"));
        QCOMPARE(w->FormsTable->horizontalHeaderItem(1)->text(), QStringLiteral("p, атмосфера"));
        // Beyond the polynomials (1000 K): blue, as for one gas.
        w->TemperatureEdit->setText(QStringLiteral("1200"));
        // 1200 K is past the 1000 K end of every polynomial, so no form gives a value.
        QCOMPARE(w->PressureEdit->text(), QStringLiteral("нет данных")); // no form reaches it
        QCOMPARE(TextColour(w->PressureEdit), QColor(0, 0, 255));
        w->TemperatureEdit->setText(QStringLiteral("400"));
        // "График": a menu of the total and each form; its "2" sends the dimer's partial pressure.
        QStringList offered;
        // The graph button's click returns only after the menu closes, so this zero-delay timer
        // reads the open popup instead. It records the offered actions, readies the interval
        // dialog's Next, and presses the "&2" accelerator. Without a popup it does nothing, and
        // the comparison below then fails.
        QTimer::singleShot(0, this, [this, &offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                offered << a->text();
            WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->NextButton, Qt::LeftButton); });
            QTest::keyClick(menu, Qt::Key_2);
        });
        QTest::mouseClick(w->GraphButton, Qt::LeftButton);
        QCOMPARE(offered,
            QStringList({ QStringLiteral("&общее давление"), QStringLiteral("&1 W_1"), QStringLiteral("&2 W2_1") }));
        QCOMPARE(Graphs().size(), 1);
        QCOMPARE(WinToUtf8(Graphs().front()->Lines[0]->Name), std::string("P(W2_1), атм"));
        // The total to a table: a live expression that gives the read-out.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX2_->OkButton, Qt::LeftButton); });
        // Called directly; with -1 it sends the total, as the header below shows.
        w->SendForm(false, -1);
        TableWindow* t = nullptr;
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            if (auto* table = dynamic_cast<TableWindow*>(sub->widget()))
                t = table;
        QVERIFY(t);
        QCOMPARE(t->Grid->horizontalHeaderItem(1)->text(), QStringLiteral("P(W, все формы), атм"));
        Expr* total = t->Data.Column(1)->Expression.get();
        total->T = 400;
        // At 400 K the column's expression gives the same 2 atm as the read-out.
        QVERIFY(std::fabs(static_cast<double>(total->Evaluate()) - 2) < 1e-4);
        // Off again: the window of before.
        w->AllFormsCheck->setChecked(false);
        QCOMPARE(w->PressureEdit->text(), QStringLiteral("1"));
        QCOMPARE(w->size(), QSize(430, VapourPressureWindow::kHeight));
        QVERIFY(w->FormsTable->isHidden());
    }

    // A temperature near 0 K typed with "все формы пара" ticked: the liquid's 1/T² term overflows
    // a double; the window reads "Error" in red and says why in the field's hint, and stays alive
    // for the next temperature.
    void vapourNearZeroKelvin()
    {
        auto cold = std::make_unique<CondSubstance>();
        cold->Name = W("V[к]_1");
        cold->PolyCount = 1;
        cold->Poly(1) = ConstantCpPoly(200, 1000, 50, 298.15, -40000, 100);
        // The added f[2]/w² term, with w = T/10000, gives 1/(1e-204)² = 1e408 at T = 1e-200 K.
        // That is past the largest double, about 1.8e308.
        cold->Poly(1).f[2] = 1;
        cold->Comp = Composition { 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };
        const Substance* condensed = &FoundSubstances.Add(std::move(cold));
        Add<GasSubstance>("V_1", 0, 200, Composition { 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 });
        // The overflow must read the same with and without the forms table.
        for (const bool allForms : { true, false }) {
            VapourPressureWindow* w = Open<VapourPressureWindow>();
            w->SetSubstance(condensed);
            w->AllFormsCheck->setChecked(allForms);
            w->TemperatureEdit->clear();
            QTest::keyClicks(w->TemperatureEdit, QStringLiteral("1e-200"));
            QCOMPARE(w->PressureEdit->text(), QStringLiteral("Error"));
            QCOMPARE(TextColour(w->PressureEdit), QColor(255, 0, 0));
            QVERIFY2(w->PressureEdit->toolTip().contains(QStringLiteral("overflow"), Qt::CaseInsensitive)
                    || w->PressureEdit->toolTip().contains(QStringLiteral("переполн"), Qt::CaseInsensitive),
                qPrintable(w->PressureEdit->toolTip()));
            // The monomer's row is left blank rather than showing a number.
            if (allForms)
                QCOMPARE(w->FormsTable->item(0, 1)->text(), QString());
            // A normal temperature afterwards clears both the error and the hint.
            w->TemperatureEdit->setText(QStringLiteral("400"));
            QVERIFY(w->PressureEdit->text() != QStringLiteral("Error"));
            QCOMPARE(w->PressureEdit->toolTip(), QString());
            w->parentWidget()->close();
        }
    }

    void vapourWithoutPartner()
    {
        VapourPressureWindow* w = Open<VapourPressureWindow>();
        w->SetSubstance(FoundSubstances.FindByName(W("X[к]_1")));
        // No gas shares X's composition, so no gas form is found and the window has nothing to
        // compute.
        QCOMPARE(w->GasForm, nullptr);
        for (const char* T : { "300", "500" }) {
            w->TemperatureEdit->setText(QString::fromLatin1(T));
            QCOMPARE(w->PressureEdit->text(), QStringLiteral("нет данных"));
        }
        QTest::mouseClick(w->TableButton, Qt::LeftButton);
        // Only the vapour window itself is open: with no gas form the table button creates
        // nothing.
        QCOMPARE(mdi_->subWindowList().size(), 1); // no table
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the program's locale has the decimal comma that the
    // tests compare against.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    CalculatorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "calculator_window_test.moc"
