#pragma once
// The save-file chooser of every export: a name typed without an extension gets the export's own,
// and the chooser asks before it replaces an existing file under either form of the name.

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace termika {

//! A modal save chooser with the filter ("текстовый файл (*.txt);;все файлы (*)") and default suffix.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& filter, const QString& suffix);

//! Runs that chooser; the chosen name, or the empty text when the user cancelled.
QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix);

} // namespace termika
