#pragma once
// The substance and polynomial chooser: one modal dialog for the whole run, in which the user
// picks a substance of the search result (optionally filtered by the caller) and, unless the
// automatic choice is ticked, one of its polynomials.

#include "tools/chooser_model.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

namespace termika {

class SubstanceChooser : public QDialog {
public:
    explicit SubstanceChooser(const SubstanceList& list = FoundSubstances, QWidget* parent = nullptr);

    QTableWidget* SubstanceTable;
    QGroupBox* PolynomialGroup;
    QTableWidget* PolynomialGrid;
    QCheckBox* AutomaticCheck; //!< "автоматический выбор"
    QPushButton* NextButton; //!< "далее >>"
    QPushButton* CancelButton; //!< "отменить"

    //! The choice after a confirmed Execute: a substance of the list and 0 (automatic) or a
    //! polynomial number. Both are reset when Execute starts.
    const Substance* Chosen = nullptr;
    int PolyNumber = 0;

    //! Lists the substances that pass the filter and shows the dialog modally; true when the user
    //! confirmed a substance (with "далее >>" or a double click on its row).
    bool Execute(const SubstanceFilter& filter = nullptr);
    //! Steps 1 to 5 of Execute: the result reset and the lists filled, without showing the dialog.
    void FillLists(const SubstanceFilter& filter);
    //! The choice as an expression names it: H2O_1, or H2O_1.2 for a chosen polynomial.
    std::string ResultText() const;

    void OnSubstanceSelected();
    void OnSubstanceDoubleClicked();
    void OnAutomaticToggled();
    //! Fills the polynomial grid with the rows of a substance.
    void ShowPolynomials(const Substance& s);

private:
    void ResetGrid();
    const SubstanceList& list_;
};

} // namespace termika
