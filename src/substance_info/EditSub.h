#pragma once
// The data editing window: the polynomials of one substance of the user's database, entered as
// Ф coefficients or as Cp coefficients with the standard enthalpy and entropy, stored in memory
// row by row ("Сохранить полином") and written to the database with "Сохранить". The arithmetic
// is substance_info/edit_model.

#include "database/substance.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace termika {

class TFormEditSub : public QDialog {
public:
    explicit TFormEditSub(const DatabaseSet& databases, QWidget* parent = nullptr);

    TSubstance* EditedSub = nullptr;

    QTabWidget* Pager;
    QTableWidget *polF, *PolCp;
    QSpinBox *SpinEdit2, *SpinEdit1; //!< the polynomial number of the Ф and Cp pages
    std::array<QLineEdit*, 9> PhiEdits {}; //!< EditTmin1, EditTmax1, EditF1..EditF7
    std::array<QLineEdit*, 7> CpEdits {}; //!< EditTmin2, EditTmax2, Edita, Editb, EditC, EditC4, EditC5
    QLineEdit *EditH2, *EditS2; //!< inputs of the Cp page
    //! The standard values shown on both pages: H, S, Cp, G, −G/RT.
    std::array<QLineEdit*, 5> Std1 {}, Std2 {};
    std::array<QLabel*, 5> StdUnits1 {}, StdUnits2 {};
    QPushButton *Button4, *Button3, *Button24, *Button23, *Button1, *Button2;

    //! Shows the window for a substance, modally.
    int Edit(TSubstance& s);
    void ShowSub();
    void EditPhiRow(); //!< "Редактировать полином", Ф page
    void EditCpRow(); //!< "Редактировать полином", Cp page
    bool SavePhiRow(); //!< "Сохранить полином", Ф page; false when refused (the message shown)
    bool SaveCpRow();
    bool SaveToDatabase(); //!< "Сохранить": checked, written; false when refused or failed
    //! Edits not written to the database: polynomials changed since showing, or an edit row typed.
    bool Unsaved() const;

protected:
    void reject() override; // "Отмена", Esc and the close button ask about unsaved edits

private:
    void Fill();
    int CurrentRow() const;
    void FillGrids();
    void SelectRow(int row); //!< makes `row` current in both grids, then ShowSub
    std::array<TPolyRec, kMaxPolys> shownPolys_ {};
    // What the edit rows were filled with, for unchanged fields and the unsaved-edits question.
    std::array<std::string, 9> phiShown_ {}, phiBase_ {};
    std::array<std::string, 7> cpShown_ {}, cpBase_ {};
    std::string hShown_, sShown_;
    int phiRow_ = 0, cpRow_ = 0; //!< the polynomials the edit rows were filled from (0: none)
    bool syncing_ = false;
    const DatabaseSet& databases_;
};

} // namespace termika
