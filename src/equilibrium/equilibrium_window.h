#pragma once
// The equilibrium window: a starting mixture, a temperature or a range of them, a pressure and the
// candidate substances; the composition as a table and, for a range, the gas mole fractions
// against temperature on a logarithmic axis. A range is computed on a thread of its own with
// progress and a stop. The logic is equilibrium/equilibrium_model.

#include "equilibrium/equilibrium_model.h"
#include "tools/calculator_window.h"

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

class QCPItemText;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace termika {

class EquilibriumWindow : public QWidget {
public:
    explicit EquilibriumWindow(const ToolsContext& context, QWidget* parent = nullptr);
    ~EquilibriumWindow() override;

    QTableWidget* StartTable; //!< substance (or element) and amount, mol
    QRadioButton *SubstancesRadio, *ElementsRadio;
    QRadioButton *SingleRadio, *RangeRadio;
    QLineEdit *TemperatureEdit, *FromEdit, *ToEdit, *StepEdit, *PressureEdit;
    QLabel* TemperatureUnitLabel;
    QCheckBox* AdiabaticCheck; //!< the adiabatic temperature from the mixture at T
    QCheckBox* ExtrapolateCheck; //!< substances outside their polynomials' interval too
    QComboBox* PressureUnitCombo;
    QListWidget* CandidateList; //!< checkable
    QPushButton *ComputeButton, *StopButton, *HelpButton, *CopyButton, *SaveButton, *PictureButton;
    QProgressBar* Progress;
    QLabel* StatusLabel; //!< faults, or the state shown and its check
    QComboBox* StateCombo; //!< the temperature whose composition the table shows
    QTableWidget* ResultTable;
    QCustomPlot* Chart;

    std::vector<SweepPoint> Points; //!< the answers of the last computation

    //! The candidates for the mixture as typed, checked as before (all for a new name).
    void OnMixtureChanged();
    //! Computes: one state at once, a range on the worker thread.
    void OnCompute();
    void OnStop();
    void ShowState(int index);
    void OnCopy();
    void SaveWorkbook(const QString& fileName);
    //! True while a range is being computed.
    bool Busy() const { return worker_.joinable() && running_; }
    //! Waits for a running range to end (tests).
    void WaitForRange();

protected:
    bool event(QEvent* e) override; // UM_RECALC

private:
    ToolsContext context_;
    std::thread worker_;
    std::atomic<bool> stop_ { false };
    bool running_ = false;
    bool partial_ = false; //!< the adiabatic answer lies part way through a change of phase
    bool reactantsExtrapolated_ = false; //!< the adiabatic mixture's enthalpy at T used extrapolated data
    unsigned generation_ = 0;
    std::vector<const Substance*> candidates_;
    QCPItemText* emptyNote_ = nullptr; //!< over an empty chart: why there are no curves
    void JoinWorker();
    void Finish();
    void DrawCurves();
    //! The table of the state shown with its header, as copied and saved; empty without one.
    std::vector<std::vector<std::string>> ShownRows() const;
    EquilibriumProblem Problem(StartMixture& mixture);
};

} // namespace termika
