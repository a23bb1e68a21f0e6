#pragma once
// The chooser of the two substances of a phase diagram and their transitions (polynomial k to
// k + 1), one modal instance shared by every diagram window.

#include "database/substance.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace termika {

class TransitionChooser : public QDialog {
public:
    explicit TransitionChooser(const SubstanceList& list = FoundSubstances, QWidget* parent = nullptr);

    QListWidget *FirstList, *SecondList;
    QTableWidget *FirstTransitions, *SecondTransitions;
    QPushButton *AcceptButton, *CancelButton;

    const Substance *Subst1 = nullptr, *Subst2 = nullptr;
    double TTrans1 = 0, TTrans2 = 0; //!< [K]
    int Lower1 = 0, Upper1 = 0, Lower2 = 0, Upper2 = 0;

    //! Resets the chooser unless `keep`, then shows it; true when confirmed with "принять".
    bool Execute(bool keep);
    void Reset();
    void OnSubstanceSelected(int which); //!< 1 or 2
    //! "принять" only for two different substances, each with a transition row selected.
    void Validate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowTransitions(QTableWidget* grid, const Substance* s);
    const SubstanceList& list_;
    std::vector<const Substance*> listed_; //!< the substance of each list entry
};

} // namespace termika
