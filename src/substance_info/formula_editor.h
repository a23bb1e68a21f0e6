#pragma once
// The formula editor: the first step of a new substance. The formula is composed with element
// and digit keys or typed; "Далее >>" checks it, makes the substance with empty polynomials, adds
// it to the substance list and hands it to the data editing window.

#include "database/database_files.h"

#include <QDialog>
#include <array>
#include <functional>
#include <map>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace termika {

class DatabaseSet;
class Substance;
class SubstanceList;

class FormulaEditor : public QDialog {
public:
    //! `editNew` shows the data editing window for the substance just made.
    FormulaEditor(const DatabaseSet& databases, SubstanceList& list, std::function<void(Substance&)> editNew,
        QWidget* parent = nullptr);

    QGroupBox* FormulaGroup;
    std::map<int, QToolButton*> ElementKeys; //!< by element number
    std::array<QToolButton*, 10> DigitKeys {}; //!< "7" "8" "9" "4" "5" "6" "1" "2" "3" "0"
    QLineEdit* FormulaEdit; //!< the formula
    QPushButton *BackspaceButton, *ClearButton;
    QGroupBox* StateGroup; //!< " Агрегатное состояние "
    QRadioButton *GasRadio, *CondensedRadio; //!< its items
    QLineEdit *EnglishNameEdit, *RussianNameEdit, *SourceEdit; //!< English name, Russian name, literature source
    QSpinBox* PolyCountSpin;
    QPushButton *CancelButton, *NextButton;

    //! Shows the editor modally: text fields emptied, state and polynomial count as last time.
    int Run();
    //! "Далее >>": the new substance, or nullptr when the formula or name is refused (message shown).
    Substance* OnNext();

private:
    //! A new substance from the fields: never written, its polynomials unfilled (298.15–298.15 K).
    void FillNew(Substance& s, const std::string& formula, const std::string& name, const Composition& comp, bool gas);
    void UpdateOk();
    const DatabaseSet& databases_;
    SubstanceList& list_;
    std::function<void(Substance&)> editNew_;
    QButtonGroup* state_;
};

} // namespace termika
