#pragma once
// The phase diagram window: two condensed substances at their transitions, the kind of diagram and
// the solution model, the model's constants, and the diagram recomputed on a worker thread after
// every change (phase/solver, phase/runner).

#include "foundation/settings.h"
#include "phase/runner.h"

#include <QWidget>
#include <memory>
#include <qcustomplot.h>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace termika {

class TransitionChooser;

class PhaseDiagramWindow : public QWidget, public PhaseSink {
public:
    //! `chooser` is the shared TransitionChooser; `settings` holds the eutectic search starts and the delay.
    PhaseDiagramWindow(TransitionChooser* chooser, const StartupSettings& settings, QWidget* parent = nullptr);
    ~PhaseDiagramWindow() override;

    //! The chosen pair: a component without a substance is not chosen.
    struct Component {
        const Substance* Subject = nullptr;
        int LowerPoly = 0;
    } Pair[2];

    QCustomPlot* Chart;
    QCPGraph *FirstCurve, *SecondCurve;
    QCPTextElement* Title;
    QCPItemText* EmptyReason; //!< why the diagram is empty, shown over the empty chart
    QTabWidget* ComponentTabs;
    QLineEdit* ConstantEdits[8]; //!< A, B of "Фаза 1", A, B of "Фаза 2", for substance 1 then 2
    QRadioButton *Cigar, *EutecticKind; //!< the kind of diagram
    QRadioButton *Ideal, *Quasi; //!< the model of the solutions
    QPushButton *PrintButton, *ChooseButton, *SavePicture; //!< "Печать", "Выбор веществ", addition

    void Restart();
    void StopSolver();
    void OnPrint(); //!< print
    void OnChooseSubstances(); //!< the chooser
    void OnKindChanged();
    void OnModelChanged();
    void OnSavePicture();
    //! The computation in progress (or last started).
    PhaseRunner& Solver() { return runner_; }

    // The hand-offs, on the window's thread.
    void AddPoint1(long double x, long double T) override;
    void AddPoint2(long double x, long double T) override;
    void ShowSeries(bool visible) override;
    void SetAxisRange(long double lo, long double hi) override;
    void ClearSeries() override;
    void NoDiagram(const std::string& reason) override;

private:
    TransitionChooser* chooser_;
    StartupSettings settings_;
    PhaseRunner runner_; // last: stopped and joined first when the window goes
};

} // namespace termika
