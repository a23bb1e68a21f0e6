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

    QWidget* HeaderPanel;
    QLabel* SymbolLabel; //!< the symbol
    QLineEdit *RussianNameEdit, *EnglishNameEdit, *NumberEdit, *MassEdit,
        *ConfigurationEdit; //!< Russian, English name, number, mass, configuration
    std::map<int, QToolButton*> ElementKeys; //!< by element number
    QTabWidget* Pages;
    QLabel *BoilingLabel, *MeltingLabel; //!< the boiling and melting point captions
    QLineEdit *AtomicMassEdit, *BoilingPointEdit, *MeltingPointEdit, *DensityEdit, *MolarVolumeEdit, *AtomicRadiusEdit,
        *ValenceRadiusEdit, *ConfigurationPageEdit, *OxideValenceEdit, *ElectronegativityEdit, *IonizationPotentialEdit,
        *EvaporationHeatEdit, *FusionHeatEdit, *HeatCapacityEdit, *ThermalConductivityEdit, *ResistivityEdit,
        *ResistivityCoefficientEdit, *DebyeTemperatureEdit; //!< the value fields of the four data pages
    std::map<std::string, QLineEdit*> Fields; //!< the same, by name
    QPlainTextEdit* DescriptionMemo;
    QListWidget* IsotopeList; //!< the isotope masses
    QLineEdit *AbundanceEdit, *HalfLifeEdit, *DecayEdit; //!< abundance, half-life, decay of the isotope chosen

    //! Fills the panel and the pages for element n (1..109). When the files cannot be read the
    //! panel shows the element, the pages and the isotopes are emptied and the error is reported;
    //! false then.
    bool ShowElement(int n);
    void OnElementKey(int n); //!< a key of the table: shows its element and remembers it
    void OnIsotopeChosen(int row); //!< the isotope in row `row` (from 0); no isotope, nothing
    int Shown() const { return shown_; } //!< the element picked last, 0 before any

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ClearPages();
    bool Fill(int n, bool report);
    std::filesystem::path dataDir_;
    std::vector<IsotopeRec> isotopes_;
    int shown_ = 0;
};

} // namespace termika
