// The calculator and the saturated vapour pressure window, driven through their widgets with the
// program's dialogs, offscreen, in a Russian locale (decimal comma).

#include "fixture_db.h"
#include "when_modal.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "plots/graph_window.h"
#include "plots/target_chooser.h"
#include "plots/interval_dialog.h"
#include "plots/table_window.h"
#include "plots/line_properties_dialog.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_pressure_window.h"
#include "tools/calculator_window.h"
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

constexpr Composition kW { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
constexpr Composition kWc { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };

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

class CalculatorWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMdiArea> mdi_;
    std::unique_ptr<SubstanceChooser> chooser_;
    std::unique_ptr<GraphChooser> select3_;
    std::unique_ptr<TableChooser> select4_;
    std::unique_ptr<IntervalDialog> setX_;
    std::unique_ptr<LinePropertiesDialog> form2_;
    std::unique_ptr<TemperaturesDialog> setX2_;
    GraphSettings settings_;

    ToolsContext Context()
    {
        return { { mdi_.get(), select3_.get(), setX_.get(), form2_.get(), &settings_ },
            { mdi_.get(), select4_.get(), setX2_.get(), nullptr }, chooser_.get(), nullptr };
    }

    template <class W> W* Open()
    {
        auto* w = new W(Context());
        mdi_->addSubWindow(w)->show();
        return w;
    }

    QList<GraphWindow*> Graphs() const
    {
        QList<GraphWindow*> out;
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* g = dynamic_cast<GraphWindow*>(s->widget()))
                out << g;
        return out;
    }

    static QColor TextColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

    void PickRow(int row)
    {
        WhenModal(this, [this, row](QWidget*) {
            QTest::mouseClick(chooser_->SubList->viewport(), Qt::LeftButton, {},
                chooser_->SubList->visualRect(chooser_->SubList->model()->index(row, 0)).center());
            QTest::mouseClick(chooser_->ButtonOk, Qt::LeftButton);
        });
    }

private slots:
    void init()
    {
        SetKelvin();
        ApplyEnergyUnit(false);
        FoundSubstances.ClearSubstances();
        Add<GasSubstance>("A_1", 0, 200, Composition { 26, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 });
        Add<CondSubstance>("W[к]_1", -40000, 100, kWc); // 1 atm at 400 K
        Add<GasSubstance>("W_1", 0, 200, kW);
        Add<CondSubstance>("X[к]_1", 0, 10, Composition { 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 });
        mdi_ = std::make_unique<QMdiArea>();
        mdi_->resize(1100, 800);
        mdi_->show();
        chooser_ = std::make_unique<SubstanceChooser>(FoundSubstances);
        select3_ = std::make_unique<GraphChooser>();
        select4_ = std::make_unique<TableChooser>();
        setX_ = std::make_unique<IntervalDialog>();
        form2_ = std::make_unique<LinePropertiesDialog>();
        setX2_ = std::make_unique<TemperaturesDialog>();
        SetErrorSink([](const QString&) {});
    }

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
        QCOMPARE(a->EditT->text(), QStringLiteral("298,15"));
        QCOMPARE(a->EditRes->text(), QString());
        QCOMPARE(a->Memo1->toPlainText(), QString());
        QVERIFY(!a->BtnGraph->isEnabled());
        QVERIFY(!a->BtnTabl->isEnabled());
        const int n = a->windowTitle().mid(QStringLiteral("Калькулятор ").size()).toInt();
        QVERIFY(a->windowTitle().startsWith(QStringLiteral("Калькулятор ")));
        mdi_->subWindowList().front()->close();
        CalculatorWindow* b = Open<CalculatorWindow>();
        QCOMPARE(b->windowTitle(), QStringLiteral("Калькулятор ") + QString::number(n + 1)); // never reused
        SetCelsius();
        CalculatorWindow* c = Open<CalculatorWindow>();
        QCOMPARE(c->EditT->text(), QStringLiteral("25,00"));
        QCOMPARE(c->Label5->text(), QStringLiteral("°C"));
    }

    void typingEvaluatesAtOnce()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        QTest::keyClicks(w->EditExpr, QStringLiteral("2+"));
        QCOMPARE(w->EditRes->text(), QString());
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("Нет баланса скобок либо незавершенная строка"));
        QVERIFY(!w->BtnGraph->isEnabled());
        QTest::keyClicks(w->EditExpr, QStringLiteral("3"));
        QCOMPARE(w->EditRes->text(), QStringLiteral("5"));
        QCOMPARE(TextColour(w->EditRes), QColor(0, 0, 0));
        QVERIFY(w->BtnGraph->isEnabled() && w->BtnTabl->isEnabled());
        w->EditT->setText(QStringLiteral("abc"));
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("Величина температуры указана неверно"));
        QCOMPARE(w->EditRes->text(), QString());
        QVERIFY(w->BtnGraph->isEnabled()); // sending follows the compilation alone
        w->EditT->setText(QStringLiteral("1500"));
        w->EditExpr->setText(QStringLiteral("A_1.Cp"));
        QCOMPARE(w->EditRes->text(), QStringLiteral("50"));
        QCOMPARE(TextColour(w->EditRes), QColor(0, 0, 255)); // above the polynomial
        w->EditExpr->setText(QStringLiteral("LN(0)"));
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("Попытка вычислить логарифм неположительного числа"));
        // Buttons type at the caret.
        w->EditExpr->clear();
        for (const char* caption : { "LN(", "7", ")", "*", "T" })
            for (QPushButton* b : w->InsertButtons)
                if (b->text() == QString::fromUtf8(caption))
                    QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->EditExpr->text(), QStringLiteral("LN(7)*T"));
        QTest::mouseClick(w->Button37, Qt::LeftButton); // "забой"
        QCOMPARE(w->EditExpr->text(), QStringLiteral("LN(7)*"));
    }

    void aLongPasteIsRefusedWholeAndTheKeyboardFocusSelectsNothing()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        QTest::keyClicks(w->EditExpr, QStringLiteral("2*"));
        QString ones = QStringLiteral("1");
        while (ones.size() < 10001)
            ones += QStringLiteral("+1");
        QApplication::clipboard()->setText(ones);
        w->EditExpr->setFocus();
        QTest::keySequence(w->EditExpr, QKeySequence::Paste);
        QCOMPARE(w->EditExpr->text(), QStringLiteral("2*")); // not a cut of the pasted text
        QVERIFY(w->Memo1->toPlainText().contains(QStringLiteral("длиннее 255 символов")));
        QVERIFY(!w->BtnGraph->isEnabled() && !w->BtnTabl->isEnabled());
        // A paste that fits is taken.
        QApplication::clipboard()->setText(QStringLiteral("3"));
        QTest::keySequence(w->EditExpr, QKeySequence::Paste);
        QCOMPARE(w->EditRes->text(), QStringLiteral("6"));
        // Tab into the field: the caret stays where it was and nothing is selected.
        w->EditExpr->setCursorPosition(1);
        w->EditT->setFocus();
        w->EditExpr->setFocus(Qt::TabFocusReason); // as the Tab key gives it
        QTRY_VERIFY(w->EditExpr->hasFocus());
        QVERIFY(!w->EditExpr->hasSelectedText());
        QCOMPARE(w->EditExpr->cursorPosition(), 1);
    }

    void errorButtonPlacesTheCaret()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        const struct {
            const char* text;
            int caret;
        } cases[] = { { "LN(2", 4 }, { "2+*3", 2 }, { "LN(0)", 5 }, { "ФФ+1", 2 } }; // characters, not bytes
        for (const auto& c : cases) {
            w->EditExpr->setText(QString::fromUtf8(c.text));
            w->EditExpr->setCursorPosition(1);
            QTest::mouseClick(w->BtnError, Qt::LeftButton);
            QCOMPARE(w->EditExpr->cursorPosition(), c.caret);
        }
        w->EditExpr->setText(QStringLiteral("2+3"));
        w->EditExpr->setCursorPosition(1);
        QTest::mouseClick(w->BtnError, Qt::LeftButton);
        QCOMPARE(w->EditExpr->cursorPosition(), 1); // nothing to show
    }

    void theNameTypedStaysUntilTheExpressionChanges()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        w->EditExpr->setText(QStringLiteral("T*2"));
        QCOMPARE(w->ComboName->currentText(), QStringLiteral("T*2"));
        w->ComboName->setEditText(QStringLiteral("моя линия"));
        w->EditT->setText(QStringLiteral("500"));
        QCOMPARE(w->ComboName->currentText(), QStringLiteral("моя линия"));
        QCOMPARE(w->EditRes->text(), QStringLiteral("1000"));
        // UM_RECALC evaluates again: a substance changed in place shows its new value, the name stays.
        w->EditExpr->setText(QStringLiteral("A_1.Cp"));
        w->ComboName->setEditText(QStringLiteral("моя линия"));
        Substance* a = FoundSubstances.FindByName("A_1");
        const PolyRec old = a->Poly(1);
        a->Poly(1) = ConstantCpPoly(200, 1000, 70, 298.15, 0, 200);
        QCOMPARE(w->EditRes->text(), QStringLiteral("50"));
        SendUserMessage(w, UM_RECALC, 0, 0);
        QCOMPARE(w->EditRes->text(), QStringLiteral("70"));
        QCOMPARE(w->ComboName->currentText(), QStringLiteral("моя линия"));
        a->Poly(1) = old;
        w->EditExpr->setText(QStringLiteral("T*2"));
        w->ComboName->setEditText(QStringLiteral("моя линия"));
        // Sent to a new graph under that name.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->BtnOk, Qt::LeftButton); });
        QTest::mouseClick(w->BtnGraph, Qt::LeftButton);
        QCOMPARE(Graphs().size(), 1);
        QCOMPARE(Graphs().front()->Lines[0]->Name, W("моя линия"));
        QCOMPARE(Graphs().front()->Lines[0]->Expression->GetText(), std::string("T*2"));
        w->EditExpr->setText(QStringLiteral("T*3"));
        QCOMPARE(w->ComboName->currentText(), QStringLiteral("T*3"));
        w->ComboNameDropDown();
        QCOMPARE(w->ComboName->count(), 2); // an empty name and the expression
        QCOMPARE(w->ComboName->itemText(1), QStringLiteral("T*3"));
    }

    void substanceButtonsGoThroughTheChooser()
    {
        CalculatorWindow* w = Open<CalculatorWindow>();
        QPushButton* cp = nullptr;
        for (QPushButton* b : w->InsertButtons)
            if (b->text() == QStringLiteral("Cp"))
                cp = b;
        PickRow(0);
        QTest::mouseClick(cp, Qt::LeftButton);
        QCOMPARE(w->EditExpr->text(), QStringLiteral("(A_1.Cp)"));
        QCOMPARE(w->EditRes->text(), QStringLiteral("50"));
        WhenModal(this, [this](QWidget*) { chooser_->reject(); });
        QTest::mouseClick(cp, Qt::LeftButton);
        QCOMPARE(w->EditExpr->text(), QStringLiteral("(A_1.Cp)")); // cancelled: nothing typed
    }

    void escapeClosesTheWindow()
    {
        for (int field = 0; field < 3; ++field) {
            CalculatorWindow* w = Open<CalculatorWindow>();
            QWidget* target = field == 0 ? static_cast<QWidget*>(w->EditT) : field == 1 ? static_cast<QWidget*>(w->EditExpr)
                                                                                       : w->ComboName->lineEdit();
            QCOMPARE(mdi_->subWindowList().size(), 1);
            QTest::keyClick(target, Qt::Key_Escape);
            QCOMPARE(mdi_->subWindowList().size(), 1); // closed after the key has been handled
            QTRY_COMPARE(mdi_->subWindowList().size(), 0);
        }
    }

    void sendingToGraphsAndTables()
    {
        CalculatorWindow* calc = Open<CalculatorWindow>();
        calc->EditExpr->setText(QStringLiteral("T/10"));
        VapourPressureWindow* vapour = Open<VapourPressureWindow>();
        vapour->SetSubstance(FoundSubstances.FindByName(W("W[к]_1")));
        const auto tables = [this] {
            QList<TableWindow*> out;
            for (QMdiSubWindow* s : mdi_->subWindowList())
                if (auto* t = dynamic_cast<TableWindow*>(s->widget()))
                    out << t;
            return out;
        };
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX2_->OKBtn, Qt::LeftButton); });
        QTest::mouseClick(calc->BtnTabl, Qt::LeftButton);
        QCOMPARE(tables().size(), 1);
        QCOMPARE(Graphs().size(), 0);
        TableWindow* t = tables().front();
        QCOMPARE(t->Grid->horizontalHeaderItem(1)->text(), QStringLiteral("T/10"));
        QCOMPARE(t->Grid->item(0, 1)->text(), QStringLiteral("30"));
        WhenModal(this, [this](QWidget*) {
            select4_->List->setCurrentRow(1);
            QTest::mouseClick(select4_->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(vapour->Button5, Qt::LeftButton);
        QCOMPARE(tables().size(), 1);
        QCOMPARE(t->Grid->horizontalHeaderItem(2)->text(), QStringLiteral("log P(W, Па)"));
        QCOMPARE(t->Data.Column(2)->Expression->GetText(), W("((W_1.Ф-W[к]_1.Ф)/R+LN(101325))/LN(10)"));
        QCOMPARE(Graphs().size(), 0);
    }

    // ---- the vapour pressure window ----

    void vapourPressure()
    {
        VapourPressureWindow* w = Open<VapourPressureWindow>();
        QCOMPARE(w->EditP->text(), QStringLiteral("нет данных"));
        QCOMPARE(TextColour(w->EditP), QColor(0, 0, 255));
        QCOMPARE(w->Button1->text(), QStringLiteral("Выберите вещество"));
        QCOMPARE(w->Label2->text(), QStringLiteral("Температура, K"));
        QTest::mouseClick(w->Button3, Qt::LeftButton); // nothing chosen: nothing sent
        QCOMPARE(Graphs().size(), 0);
        // Only condensed substances are offered; the polynomial follows the temperature.
        bool forced = false;
        WhenModal(this, [&](QWidget*) {
            forced = chooser_->CheckBox1->isChecked() && !chooser_->CheckBox1->isEnabled();
            QCOMPARE(chooser_->SubList->rowCount(), 2);
            QTest::mouseClick(chooser_->SubList->viewport(), Qt::LeftButton, {},
                chooser_->SubList->visualRect(chooser_->SubList->model()->index(0, 0)).center());
            QTest::mouseClick(chooser_->ButtonOk, Qt::LeftButton);
        });
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QVERIFY(forced);
        QVERIFY(chooser_->CheckBox1->isEnabled());
        QCOMPARE(w->Button1->text(), QStringLiteral("W"));
        QCOMPARE(w->GasForm, FoundSubstances.FindByName("W_1"));
        // At 400 K one atmosphere: 1 atm, 101325 Pa, 760 mm, and their logarithms.
        w->EditT->setText(QStringLiteral("400"));
        const struct {
            int unit;
            bool log;
            double value;
        } cases[] = { { 2, false, 1 }, { 0, false, 101325 }, { 1, false, 760 }, { 0, true, 5.00572 }, { 1, true, 2.88081 },
            { 2, true, 0 } };
        for (const auto& c : cases) {
            QTest::mouseClick(w->PGroup[c.unit], Qt::LeftButton, {}, QPoint(8, w->PGroup[c.unit]->height() / 2));
            w->Logarifm->setChecked(c.log);
            const double shown = w->EditP->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            QVERIFY2(std::fabs(shown - c.value) <= 1e-4 * std::max(1.0, std::fabs(c.value)), qPrintable(w->EditP->text()));
            QCOMPARE(TextColour(w->EditP), QColor(0, 0, 0));
        }
        // A fractional temperature in either notation, and 0 K.
        w->EditT->setText(QStringLiteral("399,5"));
        const QString comma = w->EditP->text();
        w->EditT->setText(QStringLiteral("399.5"));
        QCOMPARE(w->EditP->text(), comma);
        QVERIFY(comma.contains(QLatin1Char(',')));
        // Outside the polynomials' intervals: blue.
        w->EditT->setText(QStringLiteral("1500"));
        QCOMPARE(TextColour(w->EditP), QColor(0, 0, 255));
        w->EditT->setText(QStringLiteral("0"));
        QCOMPARE(w->EditP->text(), QStringLiteral("Error"));
        QCOMPARE(TextColour(w->EditP), QColor(255, 0, 0));
        // Sent to a graph with the millimetres and the logarithm.
        w->EditT->setText(QStringLiteral("400"));
        QTest::mouseClick(w->PGroup[1], Qt::LeftButton, {}, QPoint(8, w->PGroup[1]->height() / 2));
        w->Logarifm->setChecked(true);
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->BtnOk, Qt::LeftButton); });
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        QCOMPARE(Graphs().size(), 1);
        QCOMPARE(WinToUtf8(Graphs().front()->Lines[0]->Name), std::string("log P(W, мм.рт.ст)"));
    }

    void vapourWithoutPartner()
    {
        VapourPressureWindow* w = Open<VapourPressureWindow>();
        w->SetSubstance(FoundSubstances.FindByName(W("X[к]_1")));
        QCOMPARE(w->GasForm, nullptr);
        for (const char* T : { "300", "500" }) {
            w->EditT->setText(QString::fromLatin1(T));
            QCOMPARE(w->EditP->text(), QStringLiteral("нет данных"));
        }
        QTest::mouseClick(w->Button5, Qt::LeftButton);
        QCOMPARE(mdi_->subWindowList().size(), 1); // no table
    }
};

int main(int argc, char** argv)
{
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    CalculatorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "calculator_window_test.moc"
