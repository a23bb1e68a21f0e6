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
    QLineEdit *EditExpr, *EditRes, *EditT;
    QLabel* Label5; //!< the temperature unit
    QPlainTextEdit* Memo1; //!< the warnings
    QComboBox* ComboName;
    QPushButton *BtnError, *BitBtn1, *BtnGraph, *BtnTabl;
    QPushButton *Button35, *Button36, *Button37, *Button39; //!< "<-", "->", "забой", "очистить"
    //! The expression buttons by caption ("Cp", "T", "LN(", "7", …).
    QList<QPushButton*> InsertButtons;
    KeypadField* Keypad; //!< on EditT

    void EditExprChange();
    void BtnErrorClick();
    void BtnGraphClick();
    void BtnTablClick();
    void ComboNameDropDown();
    //! Types text at the caret, as the keyboard would.
    void InsertText(const QString& text);
    //! "Cp", "H", …, "M": the chooser, then "(" + its result + "." + the function + ")".
    void OnInsertStringS(const QString& function);

protected:
    bool event(QEvent* e) override; // UM_RECALC
    bool eventFilter(QObject* watched, QEvent* e) override; // Esc in any control

private:
    QString lastText_; //!< the expression text the name field was last set from
    ToolsContext context_;
};

} // namespace termika
