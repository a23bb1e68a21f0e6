#include "tools/calculator_window.h"

#include "foundation/codepage.h"
#include "foundation/units.h"
#include "tools/calc_model.h"
#include "tools/substance_chooser.h"
#include "widgets/error_report.h"
#include "widgets/help_viewer.h"
#include "widgets/keypad.h"
#include "widgets/qtext.h"
#include "widgets/um_events.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

namespace termika {
namespace {

int CalculatorCount = 0; // calculators created in this run; numbers are never reused

// A combo box that rebuilds its list when it drops down.
class NameComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> DropDown;
    void showPopup() override
    {
        if (DropDown)
            DropDown();
        QComboBox::showPopup();
    }
};

// Refuses any change that would make the text longer than the compiler takes: a long paste is
// refused whole instead of being cut to a text the user never wrote.
class LengthValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return input.size() > static_cast<int>(Expr::kMaxTextLength) ? Invalid : Acceptable;
    }
};

// The expression field keeps its caret and selects nothing when the keyboard gives it the focus
// (a plain line edit selects all its text then, and the next key would replace the expression).
class ExpressionLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        const int caret = cursorPosition();
        const bool hadSelection = hasSelectedText();
        QLineEdit::focusInEvent(e);
        if (!hadSelection && hasSelectedText()) {
            deselect();
            setCursorPosition(caret);
        }
    }
};

} // namespace

CalculatorWindow::CalculatorWindow(const ToolsContext& context, QWidget* parent)
    : QWidget(parent)
    , Expression(FoundSubstances)
    , context_(context)
{
    ++CalculatorCount;
    setWindowTitle(QStringLiteral("Калькулятор ") + QString::number(CalculatorCount));
    setFixedSize(560, 372);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    setFont(bold);
    auto* box = new QGroupBox(QStringLiteral(" КАЛЬКУЛЯТОР ТЕРМОДИНАМИЧЕСКИХ ФУНКЦИЙ "), this);
    box->setGeometry(4, 2, 552, 366);
    const auto label = [box](const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(text), box);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    label("выражение", 10, 20, 200);
    ExpressionEdit = new ExpressionLineEdit(box);
    ExpressionEdit->setGeometry(10, 38, 380, 24);
    ExpressionEdit->setValidator(new LengthValidator(ExpressionEdit));
    connect(ExpressionEdit, &QLineEdit::inputRejected, this, [this] {
        WarningsMemo->appendPlainText(
            QStringLiteral("Выражение длиннее %1 символов: ввод отклонён").arg(static_cast<int>(Expr::kMaxTextLength)));
    });
    auto* eq = label("=", 396, 38, 16);
    QFont big = bold;
    big.setPointSize(12);
    eq->setFont(big);
    ResultEdit = new QLineEdit(box);
    ResultEdit->setGeometry(414, 38, 128, 24);
    ResultEdit->setReadOnly(true);

    const auto button = [this, box](const QString& caption, int x, int y, int w, const QString& hint) {
        auto* b = new QPushButton(caption, box);
        b->setGeometry(x, y, w, 24);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus); // the expression buttons take no part in focus traversal
        b->installEventFilter(this);
        return b;
    };
    ErrorButton = button(QStringLiteral("ошибка"), 10, 68, 70, QStringLiteral("указывает предполагаемое место ошибки"));
    HelpButton = button(QStringLiteral("?"), 84, 68, 28, QStringLiteral("Справка"));
    CaretLeftButton = button(QStringLiteral("<-"), 160, 68, 40, QStringLiteral("на символ влево"));
    CaretRightButton = button(QStringLiteral("->"), 204, 68, 40, QStringLiteral("на символ вправо"));
    BackspaceButton = button(QStringLiteral("забой"), 248, 68, 64, QStringLiteral("забой символа слева"));
    ClearButton = button(QStringLiteral("очистить"), 316, 68, 74, QStringLiteral("стереть всё"));

    const QString u = ToQ(EnergyUnitName);
    // Substance functions (through the chooser), constants, functions, digits and operators.
    struct Key {
        const char* caption;
        QString hint;
        int kind; // 0 plain, 1 function "(", 2 substance function
    };
    const std::vector<std::vector<Key>> rows = {
        { { "Cp", QStringLiteral("теплоемкость, ") + u + QStringLiteral("/моль/К"), 2 },
            { "H", QStringLiteral("энтальпия, ") + u + QStringLiteral("/моль"), 2 },
            { "S", QStringLiteral("энтропия, ") + u + QStringLiteral("/моль/К"), 2 },
            { "G", QStringLiteral("энергия Гиббса, ") + u + QStringLiteral("/моль"), 2 }, { "Ф", QString(), 2 },
            { "M", QStringLiteral("молекулярная масса, а.е.м."), 2 } },
        { { "T", QStringLiteral("температура, К"), 0 },
            { "R", QStringLiteral("универсальная газовая постоянная, ") + u + QStringLiteral("/моль/K"), 0 },
            { "K", QStringLiteral("постоянная Больцмана, ") + u + QStringLiteral("/K"), 0 },
            { "N", QStringLiteral("постоянная Авогадро, 1/моль"), 0 },
            { "эВ", QStringLiteral("электронвольт, ") + u, 0 },
            { "aem", QStringLiteral("атомная единица массы, кг"), 0 } },
        { { "SQRT(", QStringLiteral("квадратный корень"), 1 }, { "LOG(", QStringLiteral("десятичный логарифм"), 1 },
            { "LN(", QStringLiteral("натуральный логарифм"), 1 }, { "EXP(", QStringLiteral("экспонента"), 1 },
            { "ABS(", QStringLiteral("модуль"), 1 }, { "^", QStringLiteral("возведение в степень"), 0 } },
        { { "7", QStringLiteral("7"), 0 }, { "8", QStringLiteral("8"), 0 }, { "9", QStringLiteral("9"), 0 },
            { "/", QStringLiteral("деление"), 0 }, { "(", QStringLiteral("левая скобка"), 0 },
            { ")", QStringLiteral("правая скобка"), 0 } },
        { { "4", QStringLiteral("4"), 0 }, { "5", QStringLiteral("5"), 0 }, { "6", QStringLiteral("6"), 0 },
            { "*", QStringLiteral("умножение"), 0 }, { "E", QStringLiteral("показатель степени"), 0 } },
        { { "1", QStringLiteral("1"), 0 }, { "2", QStringLiteral("2"), 0 }, { "3", QStringLiteral("3"), 0 },
            { "-", QStringLiteral("вычитание"), 0 } },
        { { "0", QStringLiteral("0"), 0 }, { ".", QStringLiteral("десятичная точка или разделитель"), 0 },
            { "+", QStringLiteral("сложение"), 0 } },
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Key& k = rows[r][c];
            const QString caption = QString::fromUtf8(k.caption);
            QPushButton* b = button(caption, 10 + static_cast<int>(c) * 64, 100 + static_cast<int>(r) * 28, 60, k.hint);
            InsertButtons << b;
            if (k.kind == 2)
                connect(b, &QPushButton::clicked, this, [this, caption] { OnInsertFunction(caption); });
            else
                connect(b, &QPushButton::clicked, this, [this, caption] { InsertText(caption); });
        }

    label("температура", 400, 100, 140);
    TemperatureEdit = new QLineEdit(box);
    TemperatureEdit->setGeometry(400, 118, 100, 24);
    TemperatureUnitLabel = label("K", 504, 120, 40);
    label("предупреждения", 400, 152, 140);
    WarningsMemo = new QPlainTextEdit(box);
    WarningsMemo->setGeometry(400, 170, 142, 118);
    WarningsMemo->setReadOnly(true);
    QPalette red = WarningsMemo->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    WarningsMemo->setPalette(red);

    auto* nameLabel = label("название выражения", 10, 300, 200);
    nameLabel->setToolTip(QStringLiteral("название выражения для графика или таблицы "));
    auto* combo = new NameComboBox(box);
    combo->DropDown = [this] { OnNameListOpening(); };
    NameCombo = combo;
    NameCombo->setEditable(true);
    NameCombo->setGeometry(10, 318, 380, 26);
    GraphButton = new QPushButton(QStringLiteral("график"), box);
    GraphButton->setGeometry(400, 300, 142, 24);
    GraphButton->setToolTip(QStringLiteral("нанести выражение на график"));
    TableButton = new QPushButton(QStringLiteral("таблица"), box);
    TableButton->setGeometry(400, 328, 142, 24);
    GraphButton->setEnabled(false);
    TableButton->setEnabled(false);

    connect(ErrorButton, &QPushButton::clicked, this, [this] { OnShowError(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (context_.ShowHelp)
            context_.ShowHelp(kHelpCalculator);
    });
    connect(CaretLeftButton, &QPushButton::clicked, this, [this] {
        ExpressionEdit->setFocus();
        ExpressionEdit->cursorBackward(false);
    });
    connect(CaretRightButton, &QPushButton::clicked, this, [this] {
        ExpressionEdit->setFocus();
        ExpressionEdit->cursorForward(false);
    });
    connect(BackspaceButton, &QPushButton::clicked, this, [this] {
        ExpressionEdit->setFocus();
        ExpressionEdit->backspace();
    });
    connect(ClearButton, &QPushButton::clicked, this, [this] {
        ExpressionEdit->setFocus();
        ExpressionEdit->clear();
    });
    connect(GraphButton, &QPushButton::clicked, this, [this] { OnPlot(); });
    connect(TableButton, &QPushButton::clicked, this, [this] { OnTabulate(); });

    // The keypad first, so that the field is coloured before the evaluation runs.
    TemperatureKeypad = new KeypadField(TemperatureEdit, [](long double x) { return x >= 0; });
    connect(ExpressionEdit, &QLineEdit::textChanged, this, [this] { OnExpressionChanged(); });
    connect(TemperatureEdit, &QLineEdit::textChanged, this, [this] { OnExpressionChanged(); });
    for (QWidget* w : std::initializer_list<QWidget*> {
             this, ExpressionEdit, ResultEdit, TemperatureEdit, NameCombo, WarningsMemo, GraphButton, TableButton })
        w->installEventFilter(this);
    OnExpressionChanged();
    TemperatureUnitLabel->setText(ToQ(TempUnitName));
    TemperatureEdit->setText(ToQ(StandardTemperatureText(DecimalSeparator())));
}

CalculatorWindow::~CalculatorWindow() = default;

void CalculatorWindow::OnExpressionChanged()
{
    WarningsMemo->clear();
    ResultEdit->clear();
    CalcOutcome o;
    std::string text;
    try {
        text = FromQ(ExpressionEdit->text());
        o = CalcRecalculate(Expression, text, TemperatureEdit->text().toStdString(), DecimalSeparator());
    } catch (const std::exception& e) {
        Expression.SetText(""); // nothing of a text the program cannot hold is kept
        o.Warnings.push_back(e.what());
    }
    ResultEdit->setText(ToQ(o.Value));
    QPalette p = ResultEdit->palette();
    p.setColor(QPalette::Text, o.OutOfRange ? QColor(0, 0, 255) : QColor(0, 0, 0));
    ResultEdit->setPalette(p);
    for (const std::string& w : o.Warnings)
        WarningsMemo->appendPlainText(ToQ(w));
    GraphButton->setEnabled(o.CanSend);
    TableButton->setEnabled(o.CanSend);
    // The name follows the expression, but a name the user typed stays until the expression changes.
    if (ExpressionEdit->text() != lastText_) {
        lastText_ = ExpressionEdit->text();
        NameCombo->setEditText(lastText_);
    }
}

void CalculatorWindow::OnNameListOpening()
{
    const QString current = NameCombo->currentText();
    NameCombo->clear();
    NameCombo->addItem(QString());
    if (!ExpressionEdit->text().isEmpty())
        NameCombo->addItem(ExpressionEdit->text());
    NameCombo->setEditText(current);
}

void CalculatorWindow::InsertText(const QString& text)
{
    ExpressionEdit->setFocus();
    ExpressionEdit->insert(text); // replaces a selection, as typing does
}

void CalculatorWindow::OnInsertFunction(const QString& function)
{
    if (!context_.Chooser)
        return;
    if (!context_.Chooser->Execute())
        return;
    InsertText(QLatin1Char('(') + ToQ(context_.Chooser->ResultText()) + QLatin1Char('.') + function + QLatin1Char(')'));
}

void CalculatorWindow::OnShowError()
{
    ExpressionEdit->setFocus();
    bool failed = !Expression.ErrorText.empty();
    if (!failed) {
        try {
            Expression.Evaluate();
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (!failed)
        return;
    // The compiler counts characters of the program's code page; each is one character of the field.
    ExpressionEdit->setCursorPosition(
        std::min(ErrorCaret(Expression, static_cast<std::size_t>(ExpressionEdit->text().size())),
            static_cast<int>(ExpressionEdit->text().size())));
}

void CalculatorWindow::OnPlot()
{
    try {
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText(FromQ(ExpressionEdit->text()));
        PlotExpression(context_.Graphs, FromQ(NameCombo->currentText()), std::move(e));
    } catch (const std::exception& ex) {
        ReportError(this, ex); // a name the program's code page cannot hold
    }
}

void CalculatorWindow::OnTabulate()
{
    try {
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText(FromQ(ExpressionEdit->text()));
        TabulateExpression(context_.Tables, FromQ(NameCombo->currentText()), std::move(e));
    } catch (const std::exception& ex) {
        ReportError(this, ex);
    }
}

bool CalculatorWindow::event(QEvent* e)
{
    if (e->type() == UmEvent::EventType()) {
        if (static_cast<UmEvent*>(e)->Message == UM_RECALC)
            OnExpressionChanged();
        return true;
    }
    return QWidget::event(e);
}

bool CalculatorWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Closed once the key has been handled: nothing of the window is in use any more then.
        QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        QTimer::singleShot(0, window, &QWidget::close);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace termika
