#pragma once
// The thermodynamic calculator: an expression over the found substances, evaluated at once at a
// temperature after every change; sent under a name to a graph or a table. The evaluation is
// tools/calc_model.

#include "expression/expr.h"
#include "plots/graph_window.h"
#include "plots/table_window.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace termika {

class KeypadField;
class SubstanceChooser;

//! What the calculator and the vapour pressure window need of the frame.
struct ToolsContext {
    GraphContext Graphs;
    TableContext Tables;
    SubstanceChooser* Chooser = nullptr;
    std::function<void(int)> ShowHelp;
};

class CalculatorWindow : public QWidget {
public:
    explicit CalculatorWindow(const ToolsContext& context, QWidget* parent = nullptr);
    ~CalculatorWindow() override;

    Expr Expression; //!< the working expression
    QLineEdit *ExpressionEdit, *ResultEdit, *TemperatureEdit;
    QLabel* TemperatureUnitLabel; //!< the temperature unit
    QPlainTextEdit* WarningsMemo; //!< the warnings
    QComboBox* NameCombo;
    QPushButton *ErrorButton, *HelpButton, *GraphButton, *TableButton;
    QPushButton *CaretLeftButton, *CaretRightButton, *BackspaceButton,
        *ClearButton; //!< "<-", "->", "забой", "очистить"
    //! The expression buttons by caption ("Cp", "T", "LN(", "7", …).
    QList<QPushButton*> InsertButtons;
    KeypadField* TemperatureKeypad; //!< on TemperatureEdit

    void OnExpressionChanged();
    void OnShowError();
    void OnPlot();
    void OnTabulate();
    void OnNameListOpening();
    //! Types text at the caret, as the keyboard would.
    void InsertText(const QString& text);
    //! "Cp", "H", …, "M": the chooser, then "(" + its result + "." + the function + ")".
    void OnInsertFunction(const QString& function);

protected:
    bool event(QEvent* e) override; // UM_RECALC
    bool eventFilter(QObject* watched, QEvent* e) override; // Esc in any control

private:
    QString lastText_; //!< the expression text the name field was last set from
    ToolsContext context_;
};

} // namespace termika
