#pragma once
// The reaction window: an equation over the found substances read and balanced as it is typed,
// its functions at a temperature, the temperatures where K = 1, a table over a range, and any
// function sent to a graph or a table as an ordinary expression line. The logic is
// reactions/reaction_model.

#include "reactions/reaction.h"
#include "tools/calculator_window.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace termika {

class KeypadField;

class ReactionWindow : public QWidget {
public:
    explicit ReactionWindow(const ToolsContext& context, QWidget* parent = nullptr);
    ~ReactionWindow() override;

    std::optional<Reaction> Current; //!< the last equation read without fault

    QLineEdit* EquationEdit;
    QLabel* ErrorLabel; //!< the fault of the equation or the temperature, red
    QLabel* CaretLabel; //!< the equation with a caret under the fault
    QLabel* EquationLabel; //!< the balanced equation with formula markup
    QLineEdit* TemperatureEdit;
    QLabel* TemperatureUnitLabel;
    QList<QPair<QLabel*, QString>> EnergyUnitLabels; //!< each with what follows the energy unit
    KeypadField* TemperatureKeypad;
    QLineEdit *CpEdit, *HEdit, *SEdit, *GEdit, *LgKEdit, *KEdit; //!< the read-outs at the temperature
    QLabel* EquilibriumLabel; //!< the temperatures where K = 1
    QLabel* RangeWarningLabel; //!< the substances used outside their polynomials
    QLineEdit *FromEdit, *ToEdit, *StepEdit;
    QTableWidget* ValuesTable;
    QLabel* TableErrorLabel;
    QPushButton *CopyButton, *SaveButton, *ErrorButton, *HelpButton;
    QComboBox* FunctionCombo; //!< the function to send
    QPushButton *GraphButton, *TableButton;

    void OnEquationChanged();
    void OnRangeChanged();
    //! The temperature and energy units of the labels, as the settings are now.
    void ShowUnits();
    void OnShowError();
    //! The chosen function, as an expression line, to a graph or a table (through their choosers).
    void Send(bool toGraph);
    void OnCopy();
    void SaveWorkbook(const QString& fileName);

protected:
    bool event(QEvent* e) override; // UM_RECALC: the units changed

private:
    ToolsContext context_;
    int errorPosition_ = 0;
    std::vector<std::vector<std::string>> rows_; //!< the table as shown, without its header
};

} // namespace termika
