#pragma once
// The chooser of the graph (GraphChooser) or the table (TableChooser) that receives a new line or column:
// a list of entries filled by the caller, each a text with an optional window; "принять" can
// only be pressed with an entry selected.

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

namespace termika {

class GraphChooser : public QDialog {
public:
    explicit GraphChooser(QWidget* parent = nullptr);

    QLabel *PromptLabel, *PromptEndLabel;
    QListWidget* List;
    QPushButton* AcceptButton; //!< "принять"
    QPushButton* CancelButton; //!< "отменить"

    void Clear();
    void AddEntry(const QString& text, QWidget* window = nullptr);
    //! Shows the dialog modally; true when confirmed with an entry selected.
    bool Execute();
    //! The entry selected at confirmation (−1 for none) and its window (null for none or gone).
    int SelectedIndex() const;
    QWidget* SelectedWindow() const;

    void OnEntrySelected();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QList<QPointer<QWidget>> windows_;
};

class TableChooser : public GraphChooser {
public:
    explicit TableChooser(QWidget* parent = nullptr);
};

//! Which open window of type W in the frame's area receives a new line or column: the chooser lists
//! `newEntry` and then every W in the frame's order, and asks only when there is one. Returns
//! false when the user cancelled (or the chosen window is gone meanwhile); `target` is null for
//! a new window.
template <class W> bool ChooseTarget(GraphChooser& chooser, QMdiArea* mdi, const QString& newEntry, W*& target);

template <class W> bool ChooseTarget(GraphChooser& chooser, QMdiArea* mdi, const QString& newEntry, W*& target)
{
    target = nullptr;
    chooser.Clear();
    chooser.AddEntry(newEntry);
    int open = 0;
    for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::CreationOrder))
        if (auto* w = dynamic_cast<W*>(sub->widget())) {
            chooser.AddEntry(w->windowTitle(), w);
            ++open;
        }
    if (open == 0)
        return true; // as if the new window had been chosen
    if (!chooser.Execute())
        return false;
    if (chooser.SelectedIndex() > 0) {
        target = dynamic_cast<W*>(chooser.SelectedWindow());
        if (!target)
            return false; // closed meanwhile
    }
    return true;
}

} // namespace termika
