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

class DataEditingWindow : public QDialog {
public:
    explicit DataEditingWindow(const DatabaseSet& databases, QWidget* parent = nullptr);

    Substance* EditedSub = nullptr;

    QTabWidget* Pager;
    QWidget *PhiPage, *CpPage; //!< the pages "Полином Ф" and "H, S, Cp"
    QTableWidget *PhiGrid, *CpGrid;
    QSpinBox *PhiPolySpin, *CpPolySpin; //!< the polynomial number of the Ф and Cp pages
    QLineEdit *PhiTminEdit, *PhiTmaxEdit, *F1Edit, *F2Edit, *F3Edit, *F4Edit, *F5Edit, *F6Edit, *F7Edit;
    QLineEdit *CpTminEdit, *CpTmaxEdit, *AEdit, *BEdit, *CEdit, *C4Edit, *C5Edit;
    QLineEdit *CpPageHEdit, *CpPageSEdit; //!< inputs of the Cp page
    QLineEdit *PhiPageHEdit, *PhiPageSEdit, *PhiPageCpEdit, *PhiPageGEdit, *PhiPageGrtEdit; //!< read-only, Ф page
    QLineEdit *CpPageCpEdit, *CpPageGEdit, *CpPageGrtEdit; //!< read-only, Cp page
    std::array<QLineEdit*, 9> PhiEdits {}; //!< the Ф edit row, left to right
    std::array<QLineEdit*, 7> CpEdits {}; //!< the Cp edit row, left to right
    //! The standard values of each page: H, S, Cp, G, −G/RT.
    std::array<QLineEdit*, 5> PhiStandard {}, CpStandard {};
    std::array<QLabel*, 5> PhiStandardUnits {}, CpStandardUnits {};
    QPushButton *EditPhiButton, *SavePhiButton, *EditCpButton, *SaveCpButton, *SaveButton, *CancelButton;

    //! Shows the window for a substance, modally.
    int Edit(Substance& s);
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
    void FillPhiGrid(); //!< PhiGrid from the substance, 18 significant digits
    void FillCpGrid(int digits); //!< CpGrid from the substance
    void SelectRow(int row); //!< makes `row` current in both grids, then ShowSub
    bool StoreTypedRows();
    std::array<QString, 9>
    CpInputs() const; //!< the Cp edit row, ΔH°298, S°298 //!< "Сохранить полином" on each page whose edit row was typed
    std::array<PolyRec, kMaxPolys> shownPolys_ {};
    // The texts the edit rows were filled from (unchanged fields keep their stored values) and the
    // texts of the last filling or storing (the unsaved-edits question).
    std::array<std::string, 9> phiShown_ {};
    std::array<std::string, 7> cpShown_ {};
    std::string hShown_, sShown_;
    std::array<QString, 9> phiBase_ {}, cpBase_ {}; // the Cp row with ΔH°298 and S°298
    int phiRow_ = 0, cpRow_ = 0; //!< the polynomials the edit rows were filled from (0: none)
    bool syncing_ = false;
    const DatabaseSet& databases_;
};

} // namespace termika
