#pragma once
// The window "Импорт коэффициентов": a coefficient file read and fitted on a thread of its own
// (progress and a stop), its species listed with the name each would get, its fit quality and
// what stands in its way, and the checked ones written to the user's database. The logic is
// coefficients/user_import.

#include "coefficients/user_import.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace termika {

class ImportWindow : public QWidget {
public:
    ImportWindow(const DatabaseSet& databases, std::function<void(int)> showHelp, QWidget* parent = nullptr);
    ~ImportWindow() override;

    QLineEdit* FileEdit;
    QPushButton *ChooseButton, *ReadButton, *StopButton, *WriteButton, *CheckAllButton, *CheckNoneButton, *HelpButton;
    QComboBox* FormatCombo; //!< 0 recognised from the text, then NASA-7, NASA-9, Shomate
    QProgressBar* Progress;
    QLabel* StatusLabel;
    QTableWidget* SpeciesTable; //!< one checkable row per species of the file
    QRadioButton *SkipRadio, *SuffixRadio; //!< a name database 0 already has

    import::ImportPlan Plan; //!< the species of the file read last

    //! Reads and fits `path` on the worker thread.
    void Open(const QString& path);
    void OnChooseFile();
    void OnStop();
    //! Writes the checked species; a summary in the status line.
    void OnWrite();
    bool Busy() const { return running_; }
    //! Waits until the file being read is done (tests).
    void WaitForPlan();

private:
    //! What the worker shares with the window; it outlives the window, so that closing the window
    //! never waits for a fit: the worker is told to stop and left to finish on its own.
    struct Job {
        std::mutex mutex;
        QObject* receiver = nullptr; //!< the window, or nothing once it is gone
        std::atomic<bool> stop { false };
        std::atomic<bool> done { false };
    };
    const DatabaseSet& databases_;
    std::function<void(int)> showHelp_;
    std::thread worker_;
    std::shared_ptr<Job> job_;
    //! Tells the worker to stop and lets it go: joined when already done, else detached.
    void ReleaseWorker();
    bool running_ = false;
    unsigned generation_ = 0;
    void JoinWorker();
    void ShowPlan();
    void ShowFailure(const QString& message);
    void SetBusy(bool busy);
};

} // namespace termika
