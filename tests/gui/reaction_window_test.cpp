// The reaction window driven through its widgets, offscreen, in a Russian locale (decimal comma),
// with the program's graph and table dialogs.

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "plots/graph_window.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/table_window.h"
#include "plots/target_chooser.h"
#include "reactions/reaction_window.h"
#include "tools/substance_chooser.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

using namespace termika;
using namespace termika::testing;

namespace {

void Add(const char* name, Composition comp, double cp, double h298, double s298)
{
    auto s = std::make_unique<GasSubstance>();
    s->Name = W(name);
    s->PolyCount = 1;
    s->Poly(1) = ConstantCpPoly(200, 2000, cp, 298.15, h298, s298);
    s->Comp = comp;
    // Ownership moves into FoundSubstances; init and cleanup clear that store, so each test sees
    // only the three substances init adds.
    FoundSubstances.Add(std::move(s));
}

} // namespace

// Each test opens a fresh ReactionWindow in an MDI area built by init. The dialogs the window may
// raise are members, so a test can reach their widgets from inside WhenModal while the dialog
// runs.
class ReactionWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMdiArea> mdi_;
    std::unique_ptr<SubstanceChooser> chooser_;
    std::unique_ptr<GraphChooser> graphTarget_;
    std::unique_ptr<TableChooser> tableTarget_;
    // interval_ and temperatures_ are the modal dialogs raised by the graph and table buttons; the
    // tests answer them through WhenModal.
    std::unique_ptr<IntervalDialog> interval_;
    std::unique_ptr<LinePropertiesDialog> lineProperties_;
    std::unique_ptr<TemperaturesDialog> temperatures_;
    // Passed by address in the context, so it lives as long as the test object and outlives every
    // window Open makes.
    GraphSettings settings_;

    ReactionWindow* Open()
    {
        // The first group serves the graph button and the second the table button. Both name the
        // same MDI area, which is why Children finds the graph and table windows the buttons open.
        const ToolsContext context { { mdi_.get(), graphTarget_.get(), interval_.get(), lineProperties_.get(),
                                         &settings_ },
            { mdi_.get(), tableTarget_.get(), temperatures_.get(), nullptr }, chooser_.get(), nullptr };
        auto* w = new ReactionWindow(context);
        // The MDI area takes the window as a subwindow, so resetting mdi_ in cleanup deletes it.
        mdi_->addSubWindow(w)->show();
        return w;
    }

    // Collects the MDI subwindows whose widget is a T; dynamic_cast yields null for any other
    // kind, so mixed windows are filtered out.
    template <class T> QList<T*> Children() const
    {
        QList<T*> out;
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* t = dynamic_cast<T*>(s->widget()))
                out << t;
        return out;
    }

    // The window marks read-outs beyond the polynomials by their text colour: black inside the
    // range, blue (0, 0, 255) outside it.
    static QColor TextColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

private slots:
    // Runs before every test: Kelvin and joules, three substances, a shown 1200×900 MDI area, and
    // new dialogs.
    void init()
    {
        SetKelvin();
        ApplyEnergyUnit(false);
        FoundSubstances.ClearSubstances();
        Add("H2_1", { 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
        Add("O2_1", { 8, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
        Add("H2O_1", { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
        mdi_ = std::make_unique<QMdiArea>();
        mdi_->resize(1200, 900);
        mdi_->show();
        chooser_ = std::make_unique<SubstanceChooser>(FoundSubstances);
        graphTarget_ = std::make_unique<GraphChooser>();
        tableTarget_ = std::make_unique<TableChooser>();
        interval_ = std::make_unique<IntervalDialog>();
        lineProperties_ = std::make_unique<LinePropertiesDialog>();
        temperatures_ = std::make_unique<TemperaturesDialog>();
        // Swallows error reports, so only a test that installs its own sink, as
        // theTableFollowsTheRange does, collects them.
        SetErrorSink([](const QString&) {});
    }

    // Puts the units back to joules and Kelvin, so a test that switched them, such as
    // theUnitsMessageRecomputes, leaves nothing behind for the next one.
    void cleanup()
    {
        mdi_.reset();
        FoundSubstances.ClearSubstances();
        SetErrorSink(nullptr);
        ApplyEnergyUnit(false);
        SetKelvin();
    }

    void typingBalancesAndEvaluates()
    {
        ReactionWindow* w = Open();
        QVERIFY(!w->GraphButton->isEnabled());
        QTest::keyClicks(w->EquationEdit, QStringLiteral("H2 + O2 "));
        w->EquationEdit->insert(QStringLiteral("→")); // no key types it here
        QTest::keyClicks(w->EquationEdit, QStringLiteral(" H2O"));
        QVERIFY(w->Current.has_value());
        QCOMPARE(w->ErrorLabel->text(), QString());
        QVERIFY(!w->CaretLabel->isVisible());
        QCOMPARE(
            w->EquationLabel->text(), QStringLiteral("<b>2</b>H<sub>2</sub> + O<sub>2</sub> = <b>2</b>H<sub>2</sub>O"));
        // ΔH and ΔG of 2H2 + O2 = 2H2O at 298.15 K by hand, printed with the locale's comma.
        const double dH = -2 * 241826.0, dS = 2 * 188.83 - 2 * 130.68 - 205.15, dG = dH - 298.15 * dS;
        // An exact compare holds because at 298.15 K ΔH is just the sum of the stored enthalpies:
        // 2·(−241826) = −483652.
        QCOMPARE(w->HEdit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), dH);
        QVERIFY(std::fabs(w->GEdit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble() - dG) < 0.1);
        QVERIFY(w->GEdit->text().contains(QLatin1Char(',')));
        // dS = 377.66 − 261.36 − 205.15 = −88.85, so dG ≈ −483652 + 26490.6 = −457161.4. That
        // gives lgK ≈ 457161.4 / (8.31451·298.15·2.302585) ≈ 80.09.
        const double lgK = -dG / (8.314510 * 298.15 * std::log(10.0)); // the data's gas constant
        QVERIFY(std::fabs(w->LgKEdit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble() - lgK) < 1e-4);
        QCOMPARE(TextColour(w->GEdit), QColor(0, 0, 0));
        QVERIFY(w->EquilibriumLabel->text().startsWith(QStringLiteral("K = 1 не достигается")));
        QVERIFY(w->GraphButton->isEnabled());

        // Beyond the polynomials every read-out is blue and the warning names the substances.
        w->TemperatureEdit->setText(QStringLiteral("2500"));
        // 2500 K is above the 2000 K bound Add gives every substance, so all three are named in
        // the warning.
        QCOMPARE(TextColour(w->GEdit), QColor(0, 0, 255));
        QVERIFY(w->RangeWarningLabel->text().contains(QStringLiteral("H2_1, O2_1, H2O_1")));
        // Text that is not a number leaves the read-outs empty.
        w->TemperatureEdit->setText(QStringLiteral("абв"));
        QCOMPARE(w->ErrorLabel->text(), QStringLiteral("Величина температуры указана неверно"));
        QCOMPARE(w->GEdit->text(), QString());
    }

    void aFaultShowsItsPlace()
    {
        ReactionWindow* w = Open();
        w->EquationEdit->setText(QStringLiteral("H2 + O2 = H2O"));
        QCoreApplication::processEvents();
        // The table's top is measured with a valid equation first, so the later check shows that
        // the error and caret lines take no extra height.
        const int tableTop = w->ValuesTable->mapTo(w, QPoint()).y();
        w->EquationEdit->clear();
        QTest::keyClicks(w->EquationEdit, QStringLiteral("H2 + Xy = H2O"));
        QVERIFY(!w->Current.has_value());
        QVERIFY(w->ErrorLabel->text().startsWith(QStringLiteral("Неизвестное вещество Xy")));
        QVERIFY(w->CaretLabel->isVisible());
        // "H2 + " is five characters long, so the caret stands under index 5, the X of Xy.
        QCOMPARE(w->CaretLabel->text(), QStringLiteral("H2 + Xy = H2O\n     ^"));
        QCoreApplication::processEvents();
        QCOMPARE(w->ValuesTable->mapTo(w, QPoint()).y(), tableTop); // the error line moves nothing below it
        QVERIFY(!w->GraphButton->isEnabled());
        QCOMPARE(w->ValuesTable->rowCount(), 0);
        // An empty table shows its captions whole.
        for (int c = 0; c < w->ValuesTable->columnCount(); ++c)
            QVERIFY(w->ValuesTable->columnWidth(c)
                >= w->ValuesTable->horizontalHeader()->fontMetrics().horizontalAdvance(
                    w->ValuesTable->horizontalHeaderItem(c)->text()));
        // Puts the cursor at the end of the 13-character text; the error button then moves it back
        // to the fault's place, 5.
        w->EquationEdit->setCursorPosition(13);
        QTest::mouseClick(w->ErrorButton, Qt::LeftButton);
        QCOMPARE(w->EquationEdit->cursorPosition(), 5);
        // A bracket without its pair is shown at its own place, not as an unknown name.
        w->EquationEdit->setText(QStringLiteral("H2 + O2 = H2O)"));
        QCOMPARE(w->ErrorLabel->text(), QStringLiteral("Закрывающая скобка без открывающей"));
        // The stray ")" is at index 13, the last character of the text.
        QCOMPARE(w->CaretLabel->text(), QStringLiteral("H2 + O2 = H2O)\n             ^"));
        w->EquationEdit->setText(QStringLiteral("H2 + O2 = (H2O"));
        QCOMPARE(w->ErrorLabel->text(), QStringLiteral("Открывающая скобка без закрывающей"));
        // The unpaired "(" is at index 10.
        QCOMPARE(w->CaretLabel->text(), QStringLiteral("H2 + O2 = (H2O\n          ^"));
        // A balance fault has no place: no caret, the message only.
        w->EquationEdit->setText(QStringLiteral("H2 + O2 = 3H2O"));
        // 3H2O holds 6 hydrogens against the 2 in H2, so the balance fails, and this kind of fault
        // has no position.
        QVERIFY(w->ErrorLabel->text().startsWith(QStringLiteral("Не сбалансирован H: слева 2, справа 6")));
        QVERIFY(!w->CaretLabel->isVisible());
        QVERIFY(!w->ErrorButton->isEnabled());
        // A character the program's code page lacks is a fault, not a crash.
        w->EquationEdit->setText(QStringLiteral("H2 + O2 = H2O ✓"));
        QVERIFY(!w->Current.has_value());
        QVERIFY(!w->ErrorLabel->text().isEmpty());
    }

    void theTableFollowsTheRange()
    {
        ReactionWindow* w = Open();
        w->EquationEdit->setText(QStringLiteral("2H2 + O2 = 2H2O"));
        w->FromEdit->setText(QStringLiteral("300"));
        w->ToEdit->setText(QStringLiteral("1000"));
        w->StepEdit->setText(QStringLiteral("100"));
        // 300 to 1000 by 100 gives 300, 400, …, 1000: eight rows, the last printed as "1000,00".
        QCOMPARE(w->ValuesTable->rowCount(), 8);
        QCOMPARE(w->ValuesTable->columnCount(), 7);
        QCOMPARE(w->ValuesTable->horizontalHeaderItem(4)->text(), QStringLiteral("ΔG, Дж/моль"));
        QCOMPARE(w->ValuesTable->item(7, 0)->text(), QStringLiteral("1000,00"));
        // The row at 1000 K agrees with the read-out at 1000 K.
        w->TemperatureEdit->setText(QStringLiteral("1000"));
        QCOMPARE(w->ValuesTable->item(7, 4)->text(), w->GEdit->text());
        QCOMPARE(w->ValuesTable->item(7, 6)->text(), w->KEdit->text());

        QTest::mouseClick(w->CopyButton, Qt::LeftButton);
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // One header line plus eight rows, split on CRLF.
        QCOMPARE(lines.size(), 9);
        QVERIFY(lines[0].startsWith(QStringLiteral("T, K\tΔCp")));
        QVERIFY(lines[8].startsWith(QStringLiteral("1000,00\t")));

        TempDir dir;
        const QString file = QString::fromStdString((dir / "reaction.xlsx").string());
        w->SaveWorkbook(file);
        QVERIFY(QFileInfo(file).size() > 0);
        // A named pipe in the workbook's place: refused with its reason, at once, not waited on.
        const auto pipe = dir / "pipe.xlsx";
        // A FIFO stands where the file should go. Opening a FIFO for writing with no reader would
        // block, so SaveWorkbook has to refuse it before writing.
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        QStringList errors;
        SetErrorSink([&errors](const QString& e) { errors << e; });
        w->SaveWorkbook(QString::fromStdString(pipe.string()));
        SetErrorSink([](const QString&) {});
        QCOMPARE(errors, QStringList { QStringLiteral("Не удалось записать файл ") + QString::fromStdString(pipe.string())
                                         + QStringLiteral(": Это не обычный файл") });
        // The refusal leaves the pipe in place rather than replacing it with a file.
        QVERIFY(std::filesystem::is_fifo(pipe));

        // A zero step yields no rows, shows the error label and disables copying.
        w->StepEdit->setText(QStringLiteral("0"));
        QVERIFY(w->TableErrorLabel->isVisibleTo(w));
        QCOMPARE(w->ValuesTable->rowCount(), 0);
        QVERIFY(!w->CopyButton->isEnabled());
        // 300 to 1000 by 0,001 would be 700001 rows, above the 10000-row limit.
        w->StepEdit->setText(QStringLiteral("0,001"));
        QVERIFY(w->TableErrorLabel->text().startsWith(QStringLiteral("В окне не больше 10000 строк")));
        w->StepEdit->setText(QStringLiteral("шаг"));
        QCOMPARE(w->TableErrorLabel->text(), QStringLiteral("Начало, конец и шаг — числа"));
    }

    void sendingDeltaGToAGraphAndATable()
    {
        ReactionWindow* w = Open();
        w->EquationEdit->setText(QStringLiteral("H2 + O2 = H2O"));
        w->FunctionCombo->setCurrentIndex(0);
        QCOMPARE(w->FunctionCombo->currentText(), QStringLiteral("ΔG — энергия Гиббса"));
        // The answer is registered before the click, because the modal interval dialog blocks the
        // click until it closes.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(interval_->NextButton, Qt::LeftButton); });
        QTest::mouseClick(w->GraphButton, Qt::LeftButton);
        QCOMPARE(Children<GraphWindow>().size(), 1);
        const GraphLine& line = *Children<GraphWindow>().front()->Lines[0];
        // The line takes the balanced coefficients and the stored substance names, and its
        // expression is the same sum written for the expression engine.
        QCOMPARE(WinToUtf8(line.Name), std::string("G(2H2_1 + O2_1 = 2H2O_1)"));
        QCOMPARE(line.Expression->GetText(), std::string("2*H2O_1.G-2*H2_1.G-O2_1.G"));

        // Index 6 of FunctionCombo is lg K; index 0 is ΔG, as checked above.
        w->FunctionCombo->setCurrentIndex(6); // lg K
        w->FromEdit->setText(QStringLiteral("300"));
        w->ToEdit->setText(QStringLiteral("3000"));
        w->StepEdit->setText(QStringLiteral("100"));
        // The new table offers the window's own range: 300 to 3000 by 100 is 28 rows.
        QString start, step;
        int count = 0;
        WhenModal(this, [&](QWidget*) {
            start = temperatures_->StartEdit->text();
            step = temperatures_->StepEdit->text();
            count = temperatures_->CountSpin->value();
            QTest::mouseClick(temperatures_->OkButton, Qt::LeftButton);
        });
        QTest::mouseClick(w->TableButton, Qt::LeftButton);
        QCOMPARE(start, QStringLiteral("300"));
        QCOMPARE(step, QStringLiteral("100"));
        // (3000 − 300) / 100 + 1 = 28.
        QCOMPARE(count, 28);
        QCOMPARE(Children<TableWindow>().size(), 1);
        TableWindow* t = Children<TableWindow>().front();
        QCOMPARE(t->Data.Temperatures.size(), 28u);
        // As many digits as the window shows: its lg K at 300 K reads the same in the table.
        QCOMPARE(t->Data.Digits, 7);
        QCOMPARE(t->Grid->horizontalHeaderItem(1)->text(), QStringLiteral("lgK(2H2_1 + O2_1 = 2H2O_1)"));
        // The column, computed by the expression engine, agrees with the reaction's own sums.
        const TableColumn::Cell& cell = t->Data.Column(1)->Cells.at(0);
        // The row's temperature text, 300, is parsed back with StrToReal and evaluated by the
        // reaction itself. The two results must agree to a relative 1e-9.
        const long double lgK = w->Current->At(StrToReal(t->Data.Temperatures.at(0))).LgK;
        QVERIFY(!cell.Failed);
        QVERIFY(std::fabs(cell.Value - lgK) < 1e-9L * std::fabs(lgK));
    }

    void theUnitsMessageRecomputes()
    {
        ReactionWindow* w = Open();
        w->EquationEdit->setText(QStringLiteral("2H2 + O2 = 2H2O"));
        const double joules = w->HEdit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        ApplyEnergyUnit(true);
        // The energy unit is a global setting; the window picks up the change only when it gets
        // UM_RECALC, which redoes the read-outs and captions.
        SendUserMessage(w, UM_RECALC, 0, 0);
        const double calories = w->HEdit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        // 4.1855 J per calorie is the factor this check assumes. The 0.1 tolerance covers both
        // read-outs being rounded to seven digits.
        QVERIFY(std::fabs(calories - joules / 4.1855) < 0.1); // seven digits of each
        QCOMPARE(w->EnergyUnitLabels.front().first->text(), QStringLiteral("кал/моль"));
        QCOMPARE(w->ValuesTable->horizontalHeaderItem(2)->text(), QStringLiteral("ΔH, кал/моль"));
        // The temperature unit also changes globally and takes effect on the next UM_RECALC.
        SetCelsius();
        SendUserMessage(w, UM_RECALC, 0, 0);
        QCOMPARE(w->TemperatureUnitLabel->text(), QStringLiteral("°C"));
    }
};

// A custom main sets the locale before the application starts.
int main(int argc, char** argv)
{
    // Set before QApplication is built, so the whole run uses the Russian locale with its decimal
    // comma that the checks on "," rely on.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    ReactionWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "reaction_window_test.moc"
