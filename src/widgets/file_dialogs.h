#pragma once
// The save-file chooser of every export: a name typed without an extension gets the export's own,
// and the chooser asks before it replaces an existing file under either form of the name.

#include <QList>
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace termika {

class IniFile;

//! A modal save chooser with the filter ("текстовый файл (*.txt);;все файлы (*)") and default suffix.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& filter, const QString& suffix);

//! Runs that chooser; the chosen name, or the empty text when the user cancelled.
QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix);

//! A chooser of several file types, each a filter with its own default suffix; the suffix added to
//! a bare name follows the type chosen.
struct FileType {
    QString Filter; //!< "Документ PDF (*.pdf)"
    QString Suffix; //!< "pdf"
};
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QList<FileType>& types);
QString AskSaveFileName(QWidget* parent, const QList<FileType>& types);

//! Whether a file may be written (`writing`) or read at `name` without the risk of blocking in
//! open() or reading without end; when not (a folder, a named pipe, a device), the user is told
//! why and the answer is false. Every save and open of the windows asks it first.
bool FileUsable(QWidget* parent, const QString& name, bool writing);

//! An open chooser starting in `start`, or where the chooser of this kind chose last.
QString AskOpenFileName(
    QWidget* parent, const QString& caption, const QString& filter, const QString& kind, const QString& start = {});

//! The folder a chooser of this kind chose a file in last ("" when none): save choosers are of the
//! kind of their first suffix ("txt", "xlsx", "png"), open choosers name theirs.
QString LastFolder(const QString& kind);
void RememberFolder(const QString& kind, const QString& fileName);
//! The last folders in the settings file, section [Folders], a key a kind, the folder as a file
//! URL (plain ASCII, whatever the folder's name); read at start-up, written at exit.
void LoadDialogFolders(const IniFile& ini);
void SaveDialogFolders(IniFile& ini);

} // namespace termika
