#pragma once
// The element selection window: a periodic table of element buttons, the databases to search,
// a preview of what the search would find, and the search itself.

#include "database/search.h"
#include "shell/environment.h"

#include <QDialog>
#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace termika {

class HelpViewer;

class ElementSelectionWindow : public QDialog {
public:
    //! `calorieChecked` tells whether the frame's "калория" item is checked.
    ElementSelectionWindow(Environment& env, std::function<bool()> calorieChecked, std::function<void(int)> showHelp,
        QWidget* parent = nullptr);
    ~ElementSelectionWindow() override;

    //! The elements whose buttons were down at the last preview or search with a database checked:
    //! one character per element, its code the element number.
    std::string SelectedElements;

    // The controls.
    QTableWidget* PreviewGrid;
    QPushButton* ClearListButton; //!< "Очистить список"
    QPushButton* CancelButton; //!< "Отмена"
    QPushButton* DoneButton; //!< "Готово"
    QPushButton* HelpButton; //!< help
    QCheckBox* DatabaseChecks[kDatabaseCount];
    //! The element buttons by element number.
    std::map<int, QToolButton*> ElementButtons;

    //! The preview after every click on an element button or a database check box.
    void Preview();
    void OnClearList();
    void OnCancel();
    void OnDone();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ResetGrid();
    void ShowPreviewRows(const std::vector<PreviewRow>& rows);
    void RestoreButtons();
    ElementSet PressedElements() const;
    DatabaseMask CheckedDatabases() const;

    Environment& env_;
    std::function<bool()> calorieChecked_;
    std::function<void(int)> showHelp_;
};

} // namespace termika
