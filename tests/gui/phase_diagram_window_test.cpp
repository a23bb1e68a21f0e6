// The phase diagram window and its chooser, driven through their widgets, with the computation on
// its worker thread, offscreen.

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "phase/measurements_dialog.h"
#include "phase/phase_diagram_window.h"
#include "phase/transition_chooser.h"
#include "when_modal.h"
#include "widgets/error_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

using namespace termika;
using namespace termika::testing;

namespace {

// A condensed substance with a transition 1 → 2 at dH/dS.
void AddCondensed(const char* name, double dH, double dS, int polys = 2)
{
    auto s = std::make_unique<CondSubstance>();
    s->Name = W(name);
    s->PolyCount = polys;
    const double Tt = dH / dS;
    s->Poly(1) = ConstantCpPoly(5, static_cast<float>(Tt), 30, 298.15, 0, 50);
    if (polys > 1)
        s->Poly(2) = ConstantCpPoly(static_cast<float>(Tt), 6000, 30, 298.15, dH, 50 + dS);
    FoundSubstances.Add(std::move(s));
}

} // namespace

class PhaseDiagramWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TransitionChooser> chooser_;
    StartupSettings settings_;

    std::unique_ptr<PhaseDiagramWindow> Window()
    {
        auto w = std::make_unique<PhaseDiagramWindow>(chooser_.get(), settings_);
        w->show();
        return w;
    }

    // Picks list rows in the chooser and confirms (or checks that it cannot be confirmed).
    void Choose(PhaseDiagramWindow& w, int row1, int row2, bool expectOk = true)
    {
        WhenModal(this, [this, row1, row2, expectOk](QWidget*) {
            chooser_->FirstList->setCurrentRow(row1);
            chooser_->SecondList->setCurrentRow(row2);
            QCOMPARE(chooser_->AcceptButton->isEnabled(), expectOk);
            if (expectOk)
                QTest::mouseClick(chooser_->AcceptButton, Qt::LeftButton);
            else
                chooser_->reject();
        });
        QTest::mouseClick(w.ChooseButton, Qt::LeftButton);
    }

    static bool Drawn(const PhaseDiagramWindow& w)
    {
        return w.FirstCurve->visible() && w.SecondCurve->data()->size() > 0;
    }

private slots:
    void init()
    {
        ApplyEnergyUnit(false);
        FoundSubstances.ClearSubstances();
        AddCondensed("A[к]_1", 10000, 10); // 1000 K
        AddCondensed("B[к]_1", 12000, 10); // 1200 K
        AddCondensed("C[к]_1", 0, 1, 1); // no transition
        settings_ = StartupSettings();
        chooser_ = std::make_unique<TransitionChooser>(FoundSubstances);
        SetErrorSink([](const QString&) {});
    }

    void cleanup()
    {
        chooser_.reset();
        FoundSubstances.ClearSubstances();
        SetErrorSink(nullptr);
    }

    void chooserListsAndTransitions()
    {
        // A gas with a transition of its polynomials is no component of a phase diagram.
        auto gas = std::make_unique<GasSubstance>();
        gas->Name = "G_1";
        gas->PolyCount = 2;
        gas->Poly(1) = ConstantCpPoly(5, 1000, 30, 298.15, 0, 50);
        gas->Poly(2) = ConstantCpPoly(1000, 6000, 30, 298.15, 0, 50);
        FoundSubstances.Add(std::move(gas));
        chooser_->Reset();
        QCOMPARE(chooser_->FirstList->count(), 3);
        QVERIFY(chooser_->FirstList->findItems(QStringLiteral("G_1"), Qt::MatchExactly).isEmpty());
        QVERIFY(chooser_->SecondList->findItems(QStringLiteral("G_1"), Qt::MatchExactly).isEmpty());
        QCOMPARE(chooser_->FirstList->item(0)->text(), QStringLiteral("A[к]_1"));
        QVERIFY(!chooser_->FirstTransitions->isEnabled());
        QCOMPARE(chooser_->FirstTransitions->item(0, 1)->text(), QStringLiteral("<нет>"));
        chooser_->FirstList->setCurrentRow(0);
        QVERIFY(chooser_->FirstTransitions->isEnabled());
        QCOMPARE(chooser_->FirstTransitions->rowCount(), 1);
        QCOMPARE(chooser_->FirstTransitions->item(0, 0)->text(), QStringLiteral(" 1-2"));
        QCOMPARE(chooser_->FirstTransitions->item(0, 1)->text(), QStringLiteral("1000,0"));
        chooser_->SecondList->setCurrentRow(0); // the same substance: no
        QVERIFY(!chooser_->AcceptButton->isEnabled());
        chooser_->SecondList->setCurrentRow(2); // no transition: no
        QVERIFY(!chooser_->AcceptButton->isEnabled());
        QCOMPARE(chooser_->SecondTransitions->item(0, 0)->text(), QStringLiteral("---"));
        chooser_->SecondList->setCurrentRow(1);
        QVERIFY(chooser_->AcceptButton->isEnabled());
        QCOMPARE(chooser_->TTrans2, 1200.0);
        chooser_->SecondTransitions->setCurrentCell(-1, -1); // no transition row selected: no
        QVERIFY(!chooser_->AcceptButton->isEnabled());
    }

    void anIdealCigarThenTheEutectic()
    {
        auto w = Window();
        QCOMPARE(w->windowTitle().left(10), QStringLiteral("Диаграмма "));
        QVERIFY(!w->ConstantEdits[0]->isEnabled());
        Choose(*w, 0, 1);
        QCOMPARE(w->ComponentTabs->tabText(0), QStringLiteral("A"));
        QCOMPARE(w->ComponentTabs->tabText(1), QStringLiteral("B"));
        QCOMPARE(w->Title->text(), QStringLiteral("A - B"));
        // The axes say what they hold: the temperature with its unit, the second substance's share.
        QCOMPARE(w->Chart->yAxis->label(), QStringLiteral("T, K"));
        QCOMPARE(w->Chart->xAxis->label(), QStringLiteral("x(B)"));
        QTRY_VERIFY(Drawn(*w));
        QCOMPARE(w->Chart->yAxis->range().lower, 980.0);
        QCOMPARE(w->Chart->yAxis->range().upper, 1220.0);
        QVERIFY(w->SecondCurve->data()->size() > 200);
        QCOMPARE(w->FirstCurve->data()->constBegin()->key, 0.0); // kept in order of composition
        // The eutectic: the model and the constants are off.
        QTest::mouseClick(w->EutecticKind, Qt::LeftButton, {}, QPoint(6, w->EutecticKind->height() / 2));
        QVERIFY(!w->Quasi->isEnabled());
        QTRY_VERIFY(Drawn(*w) && w->FirstCurve->data()->size() == 2);
        QCOMPARE(w->SecondCurve->data()->size(), 202);
        // Back to the cigar: the constants stay off with the ideal model, come on with the other.
        QTest::mouseClick(w->Cigar, Qt::LeftButton, {}, QPoint(6, w->Cigar->height() / 2));
        QVERIFY(w->Quasi->isEnabled());
        QVERIFY(!w->ConstantEdits[0]->isEnabled());
        QTest::mouseClick(w->Quasi, Qt::LeftButton, {}, QPoint(6, w->Quasi->height() / 2));
        QVERIFY(w->ConstantEdits[7]->isEnabled());
        QTRY_VERIFY(Drawn(*w));
    }

    void eachDrawnPairSatisfiesTheModelWithTheTypedConstants()
    {
        auto w = Window();
        Choose(*w, 0, 1);
        w->Quasi->click();
        // Typed where a user sees them: row "Конст. A"/"Конст. B", column "Фаза 1"/"Фаза 2".
        const double typed[2][2][2]
            = { { { 2000, 1 }, { 3000, 0.5 } }, { { 1000, 0 }, { 2500, 2 } } }; // [substance][phase][A, B]
        for (int page = 0; page < 2; ++page) {
            auto* grid = qobject_cast<QGridLayout*>(w->ComponentTabs->widget(page)->layout());
            QVERIFY(grid);
            QCOMPARE(qobject_cast<QLabel*>(grid->itemAtPosition(0, 1)->widget())->text(), QStringLiteral("Фаза 1"));
            QCOMPARE(qobject_cast<QLabel*>(grid->itemAtPosition(2, 0)->widget())->text(), QStringLiteral("Конст. B"));
            for (int phase = 0; phase < 2; ++phase)
                for (int c = 0; c < 2; ++c) {
                    auto* e = qobject_cast<QLineEdit*>(grid->itemAtPosition(1 + c, 1 + phase)->widget());
                    e->clear();
                    QTest::keyClicks(e, QString::number(typed[page][phase][c]));
                }
        }
        QTRY_VERIFY(Drawn(*w));
        // ln y − ln x + α(2,2)(1 − y²) − α(2,1)(1 − x²) + g2 = 0 and
        // ln(1 − y) − ln(1 − x) + α(1,2) y(2 − y) − α(1,1) x(2 − x) + g1 = 0, α(j,p) = (A/T − B)/R.
        const double R = 8.31441;
        const auto alpha
            = [&](int j, int p, double T) { return (typed[j - 1][p - 1][0] / T - typed[j - 1][p - 1][1]) / R; };
        const auto g = [R](double dH, double dS, double T) { return (dS - dH / T) / R; };
        int checked = 0;
        for (auto up = w->SecondCurve->data()->constBegin(); up != w->SecondCurve->data()->constEnd(); ++up) {
            const double x = up->key, T = up->value;
            if (x <= 0 || x >= 1)
                continue; // the pure substances
            auto low = std::find_if(w->FirstCurve->data()->constBegin(), w->FirstCurve->data()->constEnd(),
                [T](const QCPGraphData& d) { return d.value == T; });
            QVERIFY(low != w->FirstCurve->data()->constEnd());
            const double y = low->key;
            const double F1 = std::log(y) - std::log(x) + alpha(2, 2, T) * (1 - y * y) - alpha(2, 1, T) * (1 - x * x)
                + g(12000, 10, T);
            const double F2 = std::log(1 - y) - std::log(1 - x) + alpha(1, 2, T) * y * (2 - y)
                - alpha(1, 1, T) * x * (2 - x) + g(10000, 10, T);
            QVERIFY2(std::fabs(F1) < 1e-3 && std::fabs(F2) < 1e-3,
                qPrintable(QStringLiteral("x %1 T %2: %3 %4").arg(x).arg(T).arg(F1).arg(F2)));
            ++checked;
        }
        QVERIFY(checked > 100);
    }

    void margulesDiagramsTheirLabelsAndAFit()
    {
        auto w = Window();
        Choose(*w, 0, 1); // A melts at 1000 K, B at 1200 K
        QTest::mouseClick(w->MargulesModel, Qt::LeftButton, {}, QPoint(6, w->MargulesModel->height() / 2));
        for (QLineEdit* e : w->ConstantEdits)
            QVERIFY(e->isEnabled());
        // A regular solid of W = 12 kJ/mol and an ideal liquid: a cigar with a minimum.
        for (int k : { 2, 6 })
            w->ConstantEdits[k]->setText(QStringLiteral("12000"));
        QTRY_VERIFY(Drawn(*w) && !w->Labels.empty());
        const auto texts = [&w] {
            QStringList out;
            for (QCPItemText* label : w->Labels)
                out << label->text();
            return out;
        };
        QStringList shown = texts();
        QVERIFY2(shown.filter(QStringLiteral("минимум: ")).size() == 1, qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(shown.contains(QStringLiteral("Ж")) && shown.contains(QStringLiteral("Тв")));
        QVERIFY(shown.count(QStringLiteral("Ж+Тв")) == 2); // a lens on each side of the minimum
        QCOMPARE(w->InvariantDots->data()->size(), 1);

        // A Margules eutectic reads only the upper phase's constants.
        QTest::mouseClick(w->EutecticKind, Qt::LeftButton, {}, QPoint(6, w->EutecticKind->height() / 2));
        QVERIFY(w->ConstantEdits[0]->isEnabled() && !w->ConstantEdits[2]->isEnabled());
        w->ConstantEdits[0]->setText(QStringLiteral("-8000"));
        w->ConstantEdits[4]->setText(QStringLiteral("-8000"));
        QTRY_VERIFY(Drawn(*w) && !w->Labels.empty());
        shown = texts();
        QVERIFY2(shown.filter(QStringLiteral("эвтектика: ")).size() == 1, qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(shown.contains(QStringLiteral("Ж+Тв₁")) && shown.contains(QStringLiteral("Ж+Тв₂")));

        // Measured points of a known liquid constant: drawn, then fitted back.
        PhaseJob truth = *w->CurrentJob();
        truth.Comp1.A1 = truth.Comp2.A1 = -5000;
        QString text = QStringLiteral("# T x кривая\n");
        for (double x : { 0.1, 0.25, 0.75, 0.9 }) {
            MeasuredPoint p;
            p.X = x;
            text += QString::number(static_cast<double>(*ModelTemperature(truth, p)), 'g', 12) + QLatin1Char(' ')
                + QString::number(x) + QStringLiteral(" ж\n");
        }
        w->Ideal->setChecked(true); // a fit from the ideal model keeps the constants it does not fit
        MeasurementsDialog* m = w->OpenMeasurements();
        m->PointsEdit->setPlainText(text);
        QCOMPARE(w->MeasuredPoints->data()->size(), 4);
        QCOMPARE(m->PointsStatus->text(), QStringLiteral("Точек: 4"));
        QVERIFY(m->FitChecks[0]->isChecked() && !m->FitChecks[2]->isChecked()); // a eutectic: the liquid's A
        QTest::mouseClick(m->FitButton, Qt::LeftButton);
        QVERIFY2(m->ResultView->toPlainText().startsWith(QStringLiteral("A1 = -5000 ± ")), qPrintable(m->ResultView->toPlainText()));
        QCOMPARE(w->ConstantEdits[0]->text(), QStringLiteral("-5000"));
        QCOMPARE(w->ConstantEdits[4]->text(), QStringLiteral("-5000"));
        QCOMPARE(w->ConstantEdits[2]->text(), QStringLiteral("12000"));
        QVERIFY(w->MargulesModel->isChecked());
        QVERIFY(w->FitLabel->text().contains(QStringLiteral("невязка")));
        QTRY_VERIFY(Drawn(*w));
        // Saved with the diagram's settings and loaded back: the same points.
        const QString file = QDir::temp().filePath(QStringLiteral("termika-points-test.txt"));
        m->Save(file);
        m->PointsEdit->clear();
        QCOMPARE(w->MeasuredPoints->data()->size(), 0);
        m->Load(file);
        QFile::remove(file);
        // A named pipe in the file's place is refused both ways, without waiting for its other end;
        // the points stay.
        const QString pipe = QDir::temp().filePath(QStringLiteral("termika-points-pipe"));
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        QStringList errors;
        SetErrorSink([&errors](const QString& e) { errors << e; });
        m->Load(pipe);
        m->Save(pipe);
        SetErrorSink([](const QString&) {});
        QFile::remove(pipe);
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Не могу открыть файл ")) && errors[0].contains(QStringLiteral("Это не обычный файл")), qPrintable(errors[0]));
        QVERIFY2(errors[1].startsWith(QStringLiteral("Не удалось записать файл ")) && errors[1].contains(QStringLiteral("Это не обычный файл")), qPrintable(errors[1]));
        QVERIFY(m->PointsEdit->toPlainText().contains(
            QStringLiteral("# вещество 1: A[к]_1, переход 1-2; константы A1 B1 A2 B2: -5000 0 12000 0")));
        QVERIFY(m->PointsEdit->toPlainText().contains(QStringLiteral("# диаграмма: эвтектика; модель: Маргулес")));
        QCOMPARE(w->MeasuredPoints->data()->size(), 4);
        // A line that is no point is named, and nothing is drawn.
        m->PointsEdit->setPlainText(QStringLiteral("1000 0,2 ж\n1000 x ж\n"));
        QCOMPARE(m->PointsStatus->text(), QStringLiteral("Строка 2: не число"));
        QCOMPARE(w->MeasuredPoints->data()->size(), 0);
        if (qEnvironmentVariableIsSet("TERMIKA_GRAB"))
            w->grab().save(qEnvironmentVariable("TERMIKA_GRAB"));
    }

    void anImpossibleEutecticSaysWhy()
    {
        auto w = Window();
        Choose(*w, 0, 1);
        QTest::mouseClick(w->EutecticKind, Qt::LeftButton, {}, QPoint(6, w->EutecticKind->height() / 2));
        QTRY_VERIFY(Drawn(*w));
        QVERIFY(!w->EmptyReason->visible());
        // The lower phases begin above the eutectic (near 692 K): nothing to draw, and the reason.
        for (int i = 0; i < 2; ++i)
            FoundSubstances.At(static_cast<std::size_t>(i)).Poly(1).Tmin = 900;
        QTest::mouseClick(w->Cigar, Qt::LeftButton, {}, QPoint(6, w->Cigar->height() / 2));
        QTest::mouseClick(w->EutecticKind, Qt::LeftButton, {}, QPoint(6, w->EutecticKind->height() / 2));
        QTRY_VERIFY(w->EmptyReason->visible());
        QVERIFY(w->EmptyReason->text().startsWith(QStringLiteral("Уравнение эвтектики")));
        QCOMPARE(w->SecondCurve->data()->size(), 0);
    }

    void constantsThatAreNoNumberLeaveTheDiagramEmpty()
    {
        auto w = Window();
        Choose(*w, 0, 1);
        w->Quasi->click();
        QTRY_VERIFY(Drawn(*w));
        w->ConstantEdits[0]->clear();
        QTest::keyClicks(w->ConstantEdits[0], QStringLiteral("1e")); // "1" draws, "1e" is no number
        QTest::qWait(50);
        QCOMPARE(w->SecondCurve->data()->size(), 0);
        QTest::keyClicks(w->ConstantEdits[0], QStringLiteral("3"));
        QTRY_VERIFY(Drawn(*w));
        // A cancelled chooser computes again with the same pair.
        WhenModal(this, [this](QWidget*) { chooser_->reject(); });
        QTest::mouseClick(w->ChooseButton, Qt::LeftButton);
        QTRY_VERIFY(Drawn(*w));
        QCOMPARE(w->Title->text(), QStringLiteral("A - B"));
    }

    void theChooserKeepsItsChoiceForACompletePair()
    {
        auto w = Window();
        Choose(*w, 0, 1);
        // A window whose pair is complete opens the chooser as it was left.
        bool kept = false;
        WhenModal(this, [&](QWidget*) {
            kept = chooser_->FirstList->currentRow() == 0 && chooser_->SecondList->currentRow() == 1
                && chooser_->AcceptButton->isEnabled();
            chooser_->reject();
        });
        QTest::mouseClick(w->ChooseButton, Qt::LeftButton);
        QVERIFY(kept);
        // A new window (no pair yet) resets it.
        auto v = Window();
        WhenModal(this, [&](QWidget*) {
            kept = chooser_->FirstList->selectedItems().size() == 1;
            chooser_->reject();
        });
        QTest::mouseClick(v->ChooseButton, Qt::LeftButton);
        QVERIFY(!kept);
    }

    void closingMidComputationNeitherHangsNorCrashes()
    {
        settings_.RedrawDelay = 1000000; // a start delay of many hours
        auto w = Window();
        Choose(*w, 0, 1);
        QVERIFY(w->Solver().Running());
        w.reset(); // the window goes: the worker is stopped and joined, its tasks dropped
        settings_.RedrawDelay = 0;
        auto v = Window();
        Choose(*v, 1, 0);
        v.reset(); // possibly in the middle of the sweep
        QTest::qWait(20); // anything still queued for the windows is gone with them
    }
};

int main(int argc, char** argv)
{
    qputenv("LC_ALL", "ru_RU.UTF-8"); // a decimal-comma locale, as Russian users have
    QApplication app(argc, argv);
    PhaseDiagramWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "phase_diagram_window_test.moc"
