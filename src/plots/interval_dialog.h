#pragma once
// The temperature interval dialog of the graph windows: one instance for the whole run, keeping
// its two fields in kelvins between uses and showing them in the unit of the moment.

#include "plots/interval_model.h"

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace termika {

class IntervalDialog : public QDialog {
public:
    explicit IntervalDialog(QWidget* parent = nullptr);

    int Confirmed = -1; //!< 0 after "далее >>" or Enter, −1 otherwise
    int IntervalMin = 0, IntervalMax = 0; //!< the values of the last confirmation, in the display unit

    QSpinBox *MinSpin, *MaxSpin;
    QPushButton *NextButton, *CancelButton;

    //! Shows the dialog until it is cancelled or confirmed with a minimum below the maximum;
    //! true when confirmed, with IntervalMin < IntervalMax in the display unit.
    bool Execute();
    void OnNext();
    void OnCancel();
};

} // namespace termika
