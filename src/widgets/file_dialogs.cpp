#include "widgets/file_dialogs.h"

#include <QFileDialog>

namespace termika {

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& filter, const QString& suffix)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), QString(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The default suffix is added before the dialog checks for an existing file, so "table"
    // over an existing table.txt is asked about like "table.txt". Qt's own dialog does that on
    // every desktop; a native one may add the suffix only after its own check.
    dialog->setDefaultSuffix(suffix);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix)
{
    const auto dialog = MakeSaveDialog(parent, filter, suffix);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

} // namespace termika
