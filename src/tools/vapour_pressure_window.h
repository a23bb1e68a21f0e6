#pragma once
// The saturated vapour pressure window: a condensed substance picked by the user, its gas of the
// same composition found in the search result, and the pressure at a temperature in pascals,
// millimetres of mercury or atmospheres, optionally as a decimal logarithm; sent to a graph or a
// table as a function of temperature. "все формы пара" adds every gas whose composition is a
// whole multiple of the substance's (S2 … S8 over sulfur): the read-out is then their total, a
// table below lists each form. The computation is tools/vapour_model.

#include "tools/calculator_window.h"
#include "tools/vapour_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace termika {

class VapourPressureWindow : public QWidget {
public:
    explicit VapourPressureWindow(const ToolsContext& context, QWidget* parent = nullptr);
    ~VapourPressureWindow() override;

    const Substance* CondensedForm = nullptr;
    const Substance* GasForm = nullptr;
    std::vector<VapourForm> Forms; //!< every gaseous form of CondensedForm in the search result

    QPushButton* SubstanceButton; //!< the substance
    QLabel* TemperatureLabel; //!< "Температура, K"
    QLineEdit *TemperatureEdit, *PressureEdit;
    QPushButton *GraphButton, *TableButton; //!< "График", "Таблица"
    QRadioButton* UnitRadios[3]; //!< "паскаль", "мм. рт. ст.", "атмосфера"
    QCheckBox* LogarithmCheck;
    QCheckBox* AllFormsCheck; //!< "все формы пара": the total over every form (off: the gas of the same composition)
    QTableWidget* FormsTable; //!< each form's partial pressure and share, shown with AllFormsCheck
    KeypadField* TemperatureKeypad; //!< on TemperatureEdit

    PressureUnit Unit() const;
    void OnChooseSubstance();
    //! Chooses the substance as SubstanceButton does after the chooser (tests and callers with a choice).
    void SetSubstance(const Substance* condensed);
    void Recalculate();
    //! To a graph (`toGraph`) or a table; with every form, a menu asks for the total or one form.
    void SendToGraphOrTable(bool toGraph);
    //! The total over every form (`form` −1) or one form's partial pressure, to a graph or a table.
    void SendForm(bool toGraph, int form);
    //! The window's height with and without the forms' table.
    static constexpr int kHeight = 250, kHeightWithForms = 420;

private:
    ToolsContext context_;
};

} // namespace termika
