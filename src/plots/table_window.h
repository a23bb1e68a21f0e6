#pragma once
// Table windows: named expressions tabulated over a list of temperatures in kelvins, one column
// each; values computed with a polynomial outside its interval are blue, failures "ошибка".
// TabulateExpression hands a new expression to a new or an open table. The data live in
// plots/table_model.

#include "plots/table_model.h"
#include "widgets/merged_menus.h"

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>

class QLineEdit;
class QMdiArea;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace termika {

class KeypadField;
class TableChooser;

//! The temperature dialog ("Параметры таблицы"), one for the whole run; its fields keep their texts.
class TemperaturesDialog : public QDialog {
public:
    explicit TemperaturesDialog(QWidget* parent = nullptr);

    TableParams Params; //!< the last confirmed values
    QLineEdit *StartEdit, *StepEdit;
    QSpinBox* CountSpin;
    QPushButton *OkButton, *CancelButton;

    //! Shows the dialog until it is cancelled or its values can be read.
    bool Execute();
};

//! The decimal separator of a saved table ("Сохранение в файл"), one for the whole run.
class SeparatorDialog : public QDialog {
public:
    explicit SeparatorDialog(QWidget* parent = nullptr);
    QRadioButton *PointRadio, *CommaRadio; //!< "точку", "запятую"
    QPushButton *OkButton, *CancelButton;
    char Separator() const;
};

struct TableContext {
    QMdiArea* Mdi = nullptr;
    TableChooser* Chooser = nullptr;
    TemperaturesDialog* Temperatures = nullptr;
    SeparatorDialog* SaveSeparator = nullptr;
    int* Digits = nullptr; //!< significant digits of every table, kept in the settings file
};

class TableWindow : public QWidget, public MergedMenus {
public:
    static constexpr int kWidth = 314;
    static constexpr int kHeight = 239;

    explicit TableWindow(const TableContext& context, QWidget* parent = nullptr);
    ~TableWindow() override;

    TableData Data;
    QTableWidget* Grid;
    QMenu* TableMenu; //!< "Таблица"
    QAction *TemperaturesAction, *RenameColumnAction, *DeleteColumnAction, *SaveTextAction;
    QAction* DigitsAction; //!< addition: significant digits of the cells
    QAction *CopyTable, *SaveWorkbookAction; //!< additions: the table to the clipboard, to a workbook

    //! The temperature dialog; on confirmation new rows and every column computed again.
    bool SetTemperatures();
    void AddColumn(const std::string& name, std::unique_ptr<Expr> expression);
    //! The grid column of the selected cell (−1 for none).
    int CurrentColumn() const;
    void OnRenameColumn(); //!< rename the current column
    void OnDeleteColumn(); //!< delete the current column
    void OnSaveText(); //!< save as a text file
    //! Asks for the number of significant digits, shown in every table.
    void AskDigits();
    //! Writes the table text with this separator; false (and the message) when it fails.
    bool SaveText(const QString& fileName, char separator);
    QString ClipboardText() const;
    void SaveWorkbook(const QString& fileName);
    //! The grid shown again from the data.
    void ShowData();

    QList<QAction*> MenuBarActions() const override;

private:
    bool CheckValueColumn();
    TableContext context_;
};

//! Where a column comes from when a window of its own range sends it (a reaction's functions): a
//! new table offers that range (texts in the shown unit) and shows as many digits as that window.
struct TableOrigin {
    QString From, To, Step;
    int Digits = kTableDefaultDigits;
};

//! Adds the expression as a column to a table the user chooses, or to a new one (asking for its
//! temperatures, offered from `origin` when given).
void TabulateExpression(const TableContext& context, const std::string& name, std::unique_ptr<Expr> expression,
    const TableOrigin* origin = nullptr);

} // namespace termika
