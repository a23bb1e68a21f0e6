#pragma once
// The chooser of the graph (TSelect3) or the table (TSelect4) that receives a new line or column:
// a list of entries filled by the caller, each a text with an optional window; "принять" can
// only be pressed with an entry selected.

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

namespace termika {

class TSelect3 : public QDialog {
public:
    explicit TSelect3(QWidget* parent = nullptr);

    QLabel *Label1, *Label2;
    QListWidget* List;
    QPushButton* Button1; //!< "принять"
    QPushButton* Button2; //!< "отменить"

    void Clear();
    void AddEntry(const QString& text, QWidget* window = nullptr);
    //! Shows the dialog modally; true when confirmed with an entry selected.
    bool Execute();
    //! The entry selected at confirmation (−1 for none) and its window (null for none or gone).
    int SelectedIndex() const;
    QWidget* SelectedWindow() const;

    void ListClick();

protected:
    void showEvent(QShowEvent* e) override; // FormShow

private:
    QList<QPointer<QWidget>> windows_;
};

class TSelect4 : public TSelect3 {
public:
    explicit TSelect4(QWidget* parent = nullptr);
};

} // namespace termika
