// The equilibrium window driven through its widgets, offscreen, in a Russian locale.

#include "equilibrium/equilibrium_window.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/table_window.h"
#include "plots/target_chooser.h"
#include "tools/substance_chooser.h"
#include "widgets/error_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>
#include <qcustomplot.h>

using namespace termika;
using namespace termika::testing;

namespace {

// Builds one substance with a single polynomial made by ConstantCpPoly from cp, h298 and s298 at
// 298.15 K over 200..6000, and adds it to the global FoundSubstances. The state code in comp[10]
// chooses a gas or a condensed substance.
void Add(const char* name, Composition comp, double cp, double h298, double s298)
{
    std::unique_ptr<Substance> s;
    if (comp[10] == kStateGas)
        s = std::make_unique<GasSubstance>();
    else
        s = std::make_unique<CondSubstance>();
    s->Name = W(name);
    s->Comp = comp;
    // Poly is indexed from 1, so the one polynomial goes in slot 1 to match PolyCount.
    s->PolyCount = 1;
    s->Poly(1) = ConstantCpPoly(200, 6000, cp, 298.15, h298, s298);
    FoundSubstances.Add(std::move(s));
}

// The table takes ownership of both new items. Setting cells is the same edit the window reacts
// to; oneStateAndItsCandidates relies on this when the candidate list fills after rows are set.
void SetRow(QTableWidget* t, int row, const QString& name, const QString& amount)
{
    t->setItem(row, 0, new QTableWidgetItem(name));
    t->setItem(row, 1, new QTableWidgetItem(amount));
}

// Reads column c of every row. Each row must have an item in that column, because item() returns
// null for an empty cell.
QStringList Column(const QTableWidget* t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, c)->text();
    return out;
}

} // namespace

// init rebuilds the MDI area and every chooser and dialog for each test slot. Windows from Open()
// belong to the MDI area and are destroyed when cleanup resets mdi_.
class EquilibriumWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMdiArea> mdi_;
    // Open() passes these objects to every window as raw pointers. cleanup destroys the windows
    // first, and these are only replaced in the next init, so no window outlives what it points
    // to.
    std::unique_ptr<SubstanceChooser> chooser_;
    std::unique_ptr<GraphChooser> graphTarget_;
    std::unique_ptr<TableChooser> tableTarget_;
    std::unique_ptr<IntervalDialog> interval_;
    std::unique_ptr<LinePropertiesDialog> lineProperties_;
    std::unique_ptr<TemperaturesDialog> temperatures_;
    // Passed by address into the graph part of the context, so every window in a slot shares these
    // settings.
    GraphSettings settings_;

    // The context has a graph part, a table part, the substance chooser and a final null. The
    // returned pointer stays valid until mdi_ is reset in cleanup.
    EquilibriumWindow* Open()
    {
        const ToolsContext context { { mdi_.get(), graphTarget_.get(), interval_.get(), lineProperties_.get(), &settings_ },
            { mdi_.get(), tableTarget_.get(), temperatures_.get(), nullptr }, chooser_.get(), nullptr };
        auto* w = new EquilibriumWindow(context);
        mdi_->addSubWindow(w)->show();
        return w;
    }

private slots:
    void init()
    {
        SetKelvin();
        // Resets the energy unit and the temperature unit before each slot, so the amounts and
        // temperatures typed below mean the same thing in every test.
        ApplyEnergyUnit(false);
        FoundSubstances.ClearSubstances();
        // Five substances made only of H and O. The condensed water's h298 of −285830 lies below
        // the gas's −241826, which makes liquid water the largest product at 300 K below.
        Add("H2_1", { 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
        Add("H_1", { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
        Add("O2_1", { 8, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
        Add("H2O_1", { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
        Add("H2O[к]_1", { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 75.3, -285830, 69.95);
        mdi_ = std::make_unique<QMdiArea>();
        mdi_->resize(1200, 900);
        mdi_->show();
        chooser_ = std::make_unique<SubstanceChooser>(FoundSubstances);
        graphTarget_ = std::make_unique<GraphChooser>();
        tableTarget_ = std::make_unique<TableChooser>();
        interval_ = std::make_unique<IntervalDialog>();
        lineProperties_ = std::make_unique<LinePropertiesDialog>();
        temperatures_ = std::make_unique<TemperaturesDialog>();
        // Reported messages are dropped; each test checks the status label and tables instead.
        SetErrorSink([](const QString&) {});
    }

    void cleanup()
    {
        mdi_.reset();
        FoundSubstances.ClearSubstances();
        SetErrorSink(nullptr);
        SetKelvin();
    }

    void oneStateAndItsCandidates()
    {
        EquilibriumWindow* w = Open();
        // Row 1 is left empty on purpose: a gap between filled rows must not stop the mixture from
        // being read. All five fixture substances then become candidates.
        SetRow(w->StartTable, 0, QStringLiteral("H2_1"), QStringLiteral("2"));
        SetRow(w->StartTable, 2, QStringLiteral("O2_1"), QStringLiteral("1"));
        QCOMPARE(w->CandidateList->count(), 5);
        w->TemperatureEdit->setText(QStringLiteral("3000"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QVERIFY2(w->StatusLabel->text().contains(QStringLiteral("проверка пройдена")), qPrintable(w->StatusLabel->text()));
        // Points holds one entry per computed state, so a single temperature gives exactly one.
        QCOMPARE(w->Points.size(), 1u);
        const QStringList names = Column(w->ResultTable, 0);
        QCOMPARE(names.front(), QStringLiteral("H2O_1")); // largest first
        QVERIFY(names.contains(QStringLiteral("H_1")));
        QVERIFY(!names.contains(QStringLiteral("H2O[к]_1"))); // no liquid at 3000 K
        QCOMPARE(w->ResultTable->item(0, 3)->text(), QStringLiteral("газ"));
        // Amounts are shown with the comma of the Russian locale that main sets up.
        QVERIFY(w->ResultTable->item(0, 2)->text().contains(QLatin1Char(','))); // the locale's comma

        // A candidate unchecked is left out.
        w->CandidateList->item(1)->setCheckState(Qt::Unchecked); // H_1
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QVERIFY(!Column(w->ResultTable, 0).contains(QStringLiteral("H_1")));
        // It stays unchecked while the mixture is edited.
        SetRow(w->StartTable, 3, QStringLiteral("H2O_1"), QStringLiteral("1"));
        QCOMPARE(w->CandidateList->item(1)->checkState(), Qt::Unchecked);

        // At room temperature the water is liquid.
        w->TemperatureEdit->setText(QStringLiteral("300"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(Column(w->ResultTable, 0).front(), QStringLiteral("H2O[к]_1"));
        QCOMPARE(w->ResultTable->item(0, 3)->text(), QStringLiteral("конд"));

        // The copy is tab-separated with CRLF line ends. It starts with a temperature line and a
        // pressure line, then the column headings and the rows.
        QTest::mouseClick(w->CopyButton, Qt::LeftButton);
        // The copy says at which temperature and pressure it was computed.
        QVERIFY2(QApplication::clipboard()->text().startsWith(
                     QStringLiteral("T, K\t300\r\np, атм\t1\r\nВещество\tмоль\tдоля в газе\tфаза\r\nH2O[к]_1\t")),
            qPrintable(QApplication::clipboard()->text()));
        // One state draws no curves and leaves no axes of an earlier range.
        QCOMPARE(w->Chart->graphCount(), 0);
        QVERIFY(!w->Chart->xAxis->visible() && !w->Chart->yAxis->visible());
    }

    void elementsAndTheAdiabaticTemperature()
    {
        EquilibriumWindow* w = Open();
        // In element mode the adiabatic option is disabled, and the rows name elements ("H", "O")
        // instead of substances.
        w->ElementsRadio->setChecked(true);
        QVERIFY(!w->AdiabaticCheck->isEnabled());
        SetRow(w->StartTable, 0, QStringLiteral("H"), QStringLiteral("2"));
        SetRow(w->StartTable, 1, QStringLiteral("O"), QStringLiteral("1"));
        w->TemperatureEdit->setText(QStringLiteral("2000"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QVERIFY2(w->StatusLabel->text().contains(QStringLiteral("проверка пройдена")), qPrintable(w->StatusLabel->text()));
        // From substances: hydrogen burnt in oxygen at 298.15 K reaches some thousands of kelvins.
        w->SubstancesRadio->setChecked(true);
        // Only the names are replaced. Row 0 keeps its amount of 2 and row 1 is set to 1, so the
        // mixture is 2 H2 + 1 O2.
        for (int r = 0; r < 2; ++r)
            w->StartTable->setItem(r, 0, new QTableWidgetItem(r == 0 ? QStringLiteral("H2_1") : QStringLiteral("O2_1")));
        w->StartTable->item(1, 1)->setText(QStringLiteral("1"));
        // "298,15" uses the locale's comma, so the temperature edit must accept it.
        w->TemperatureEdit->setText(QStringLiteral("298,15"));
        w->AdiabaticCheck->setChecked(true);
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(w->Points.size(), 1u);
        QVERIFY(w->Points[0].Result);
        // With adiabatic set, the edit gives the starting temperature, and Points[0].T holds the
        // computed end temperature. It must fall between 2500 and 5000 K.
        QVERIFY2(w->Points[0].T > 2500 && w->Points[0].T < 5000, qPrintable(QString::number(w->Points[0].T)));
    }

    void aRangeOnItsThreadAndItsCurves()
    {
        EquilibriumWindow* w = Open();
        SetRow(w->StartTable, 0, QStringLiteral("H2O_1"), QStringLiteral("1"));
        w->RangeRadio->setChecked(true);
        w->FromEdit->setText(QStringLiteral("1000"));
        w->ToEdit->setText(QStringLiteral("5000"));
        w->StepEdit->setText(QStringLiteral("250"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        // Blocks until the range thread finishes, so Points and the combo are complete when
        // checked.
        w->WaitForRange();
        // 1000..5000 K by 250 K gives (5000 − 1000) / 250 + 1 = 17 points, both ends included.
        // Index 16 of the combo is therefore 5000 K.
        QCOMPARE(w->Points.size(), 17u);
        QVERIFY(!w->Busy());
        QVERIFY(w->ComputeButton->isEnabled());
        QCOMPARE(w->StateCombo->count(), 17);
        QVERIFY(w->Chart->graphCount() >= 4); // H2O, H2, O2, H above 1e-5 somewhere
        w->StateCombo->setCurrentIndex(16);
        QCOMPARE(Column(w->ResultTable, 0).front(), QStringLiteral("H_1")); // dissociated at 5000 K

        // The legend from the most abundant gas down.
        const auto peak = [w](int k) {
            double m = 0;
            for (auto it = w->Chart->graph(k)->data()->constBegin(); it != w->Chart->graph(k)->data()->constEnd(); ++it)
                m = std::max(m, it->value);
            return m;
        };
        for (int k = 0; k + 1 < w->Chart->graphCount(); ++k)
            QVERIFY2(peak(k) >= peak(k + 1), qPrintable(w->Chart->graph(k)->name()));
        // The log axis ends at 1 and every label reads as the value it stands at.
        w->Chart->replot();
        QCOMPARE(w->Chart->yAxis->range().upper, 1.0);
        const QVector<double> ticks = w->Chart->yAxis->tickVector();
        const QVector<QString> labels = w->Chart->yAxis->tickVectorLabels();
        QCOMPARE(labels.size(), ticks.size());
        QVERIFY(ticks.size() >= 3);
        for (int i = 0; i < ticks.size(); ++i) {
            bool ok = false;
            // Each label is parsed in the Russian locale after turning E into e. The ratio to its
            // tick must be 1 within 1e-9, so a label cannot show a rounded or shifted value.
            const double read = QLocale(QLocale::Russian).toDouble(QString(labels[i]).replace(QLatin1Char('E'), QLatin1Char('e')), &ok);
            QVERIFY2(ok && std::fabs(read / ticks[i] - 1) < 1e-9, qPrintable(labels[i]));
        }
        // The workbook holds the state shown and the whole sweep, each on a named sheet.
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("sweep.xlsx"));
        w->SaveWorkbook(book);
        // The workbook is a zip archive, and xl/workbook.xml lists each sheet with a name
        // attribute. The check needs an unzip program on the PATH.
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), book, QStringLiteral("xl/workbook.xml") });
        QVERIFY(unzip.waitForFinished());
        const QString sheets = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char* name : { "Состав", "Количества, моль", "Доли в газе" })
            QVERIFY2(sheets.contains(QStringLiteral("name=\"%1\"").arg(QString::fromUtf8(name))), qPrintable(sheets));
        // A long range stopped: the thread ends, what was computed stays.
        w->FromEdit->setText(QStringLiteral("300"));
        w->StepEdit->setText(QStringLiteral("2,5"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QVERIFY(w->StopButton->isEnabled());
        QTest::mouseClick(w->StopButton, Qt::LeftButton);
        QVERIFY(!w->Busy());
        QVERIFY(w->ComputeButton->isEnabled());
        // Results posted before the stop are still queued. Processing them makes the combo catch
        // up with Points, one entry per computed state.
        QCoreApplication::processEvents(); // the answers posted before the stop, then the end
        QCOMPARE(w->StateCombo->count(), static_cast<int>(w->Points.size()));
        QVERIFY(w->Points.size() < 1881u); // 300…5000 K by 2.5 K: stopped before the end

        // One temperature after a range: the curves and their axes go.
        w->SingleRadio->setChecked(true);
        // Switching to one temperature after a range must remove the range's curves and hide the
        // axis.
        w->TemperatureEdit->setText(QStringLiteral("2000"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(w->Chart->graphCount(), 0);
        QVERIFY(!w->Chart->yAxis->visible());
    }

    void faultsAreShown()
    {
        EquilibriumWindow* w = Open();
        // Faults are checked in turn: no mixture, then a negative amount in 1-based row "Строка
        // 1", then zero pressure. Each leaves only a message in the status label.
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(w->StatusLabel->text(), QStringLiteral("Исходная смесь не задана"));
        SetRow(w->StartTable, 0, QStringLiteral("H2O_1"), QStringLiteral("-1"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(w->StatusLabel->text(), QStringLiteral("Строка 1: количество не может быть отрицательным"));
        w->StartTable->item(0, 1)->setText(QStringLiteral("1"));
        w->PressureEdit->setText(QStringLiteral("0"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(w->StatusLabel->text(), QStringLiteral("Давление должно быть положительным"));
        w->PressureEdit->setText(QStringLiteral("101325"));
        // 101325 in Па is one atmosphere. Leaving only H2_1 checked leaves no candidate to hold
        // oxygen, so nothing is computed and the result table is emptied.
        w->PressureUnitCombo->setCurrentIndex(1); // Па
        for (int k = 0; k < w->CandidateList->count(); ++k)
            w->CandidateList->item(k)->setCheckState(Qt::Unchecked);
        w->CandidateList->item(0)->setCheckState(Qt::Checked); // H2 alone cannot hold the oxygen
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QVERIFY2(w->StatusLabel->text().startsWith(QStringLiteral("Нет вещества-кандидата с элементом O")),
            qPrintable(w->StatusLabel->text()));
        QCOMPARE(w->ResultTable->rowCount(), 0);
        // Beyond every polynomial (6000 K) only with extrapolation, the names marked.
        for (int k = 0; k < w->CandidateList->count(); ++k)
            w->CandidateList->item(k)->setCheckState(Qt::Checked);
        // 6500 K lies above every polynomial's 6000 limit. Without extrapolation no rows are
        // shown; with it rows appear, and the names end in '*'.
        w->TemperatureEdit->setText(QStringLiteral("6500"));
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QCOMPARE(w->ResultTable->rowCount(), 0);
        w->ExtrapolateCheck->setChecked(true);
        QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
        QVERIFY(w->ResultTable->rowCount() > 0);
        QVERIFY(w->ResultTable->item(0, 0)->text().endsWith(QLatin1Char('*')));

        // A refused range says its one fault and leaves the answer shown.
        const int rows = w->ResultTable->rowCount();
        w->RangeRadio->setChecked(true);
        const struct {
            const char *from, *to, *step, *message;
        } ranges[] {
            { "300", "1000", "0", "Шаг должен быть положительным" },
            { "1000", "300", "10", "Начало интервала больше его конца" },
            { "300", "5000", "1", "В интервале больше 2000 точек: увеличьте шаг" },
        };
        for (const auto& r : ranges) {
            w->FromEdit->setText(QString::fromUtf8(r.from));
            w->ToEdit->setText(QString::fromUtf8(r.to));
            w->StepEdit->setText(QString::fromUtf8(r.step));
            QTest::mouseClick(w->ComputeButton, Qt::LeftButton);
            QCOMPARE(w->StatusLabel->text(), QString::fromUtf8(r.message));
            QCOMPARE(w->ResultTable->rowCount(), rows);
            QCOMPARE(w->Points.size(), 1u);
        }
    }
};

// A custom main sets LC_ALL before QApplication is built, so Qt picks up the Russian locale that
// the comma and message checks expect.
int main(int argc, char** argv)
{
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    EquilibriumWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "equilibrium_window_test.moc"
