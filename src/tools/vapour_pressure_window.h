#pragma once
// The saturated vapour pressure window: a condensed substance picked by the user, its gas of the
// same composition found in the search result, and the pressure at a temperature in pascals,
// millimetres of mercury or atmospheres, optionally as a decimal logarithm; sent to a graph or a
// table as a function of temperature. The computation is tools/vapour_model.

#include "tools/calculator_window.h"
#include "tools/vapour_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace termika {

class VapourPressureWindow : public QWidget {
public:
    explicit VapourPressureWindow(const ToolsContext& context, QWidget* parent = nullptr);
    ~VapourPressureWindow() override;

    const Substance* CondensedForm = nullptr;
    const Substance* GasForm = nullptr;

    QPushButton* SubstanceButton; //!< the substance
    QLabel* TemperatureLabel; //!< "Температура, K"
    QLineEdit *TemperatureEdit, *PressureEdit;
    QPushButton *GraphButton, *TableButton; //!< "График", "Таблица"
    QRadioButton* UnitRadios[3]; //!< "паскаль", "мм. рт. ст.", "атмосфера"
    QCheckBox* LogarithmCheck;
    KeypadField* TemperatureKeypad; //!< on TemperatureEdit

    PressureUnit Unit() const;
    void OnChooseSubstance();
    //! Chooses the substance as SubstanceButton does after the chooser (tests and callers with a choice).
    void SetSubstance(const Substance* condensed);
    void Recalculate();
    //! To a graph (`toGraph`) or a table.
    void SendToGraphOrTable(bool toGraph);

private:
    ToolsContext context_;
};

} // namespace termika
