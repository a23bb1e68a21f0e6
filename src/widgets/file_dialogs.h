#pragma once
// The save-file chooser of every export: a name typed without an extension gets the export's own,
// and the chooser asks before it replaces an existing file under either form of the name.

#include <QList>
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace termika {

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

} // namespace termika
