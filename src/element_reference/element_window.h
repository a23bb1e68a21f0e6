#pragma once
// The element information window: a periodic table of keys and, for the element picked last, its
// names, number and mass with five pages of reference data read from element.bas and izotop.bas.
// The texts are element_reference/element_texts.

#include "element_reference/element_files.h"

#include <QDialog>
#include <filesystem>
#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace termika {

class ElementWindow : public QDialog {
public:
    //! `dataDir` holds element.bas and izotop.bas.
    explicit ElementWindow(std::filesystem::path dataDir, QWidget* parent = nullptr);

    QWidget* Panel1;
    QLabel* Label1; //!< the symbol
    QLineEdit *Edit20, *Edit1, *Edit21, *Edit22, *Edit23; //!< Russian, English name, number, mass, configuration
    std::map<int, QToolButton*> ElementKeys; //!< by element number
    QTabWidget* PageControl1;
    QLabel *Label3, *Label4; //!< the boiling and melting point captions
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12, *Edit13,
        *Edit14, *Edit15, *Edit16, *Edit17, *Edit18, *Edit19; //!< the value fields of the four data pages
    std::map<std::string, QLineEdit*> Fields; //!< the same, by name
    QPlainTextEdit* Memo1;
    QListWidget* CB1; //!< the isotope masses
    QLineEdit *Edit25, *Edit26, *Edit27; //!< abundance, half-life, decay of the isotope chosen

    //! Fills the panel and the pages for element n (1..109). When the files cannot be read the
    //! panel shows the element, the pages and the isotopes are emptied and the error is reported;
    //! false then.
    bool ShowElement(int n);
    void SpeedButtonClick(int n); //!< a key of the table: shows its element and remembers it
    void CB1Change(int row); //!< the isotope in row `row` (from 0); no isotope, nothing
    int Shown() const { return shown_; } //!< the element picked last, 0 before any

protected:
    void showEvent(QShowEvent* e) override; // FormShow

private:
    void ClearPages();
    bool Fill(int n, bool report);
    std::filesystem::path dataDir_;
    std::vector<IsotopeRec> isotopes_;
    int shown_ = 0;
};

} // namespace termika
