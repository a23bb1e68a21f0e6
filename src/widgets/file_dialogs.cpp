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

namespace {
    QString Run(QFileDialog& dialog)
    {
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }
} // namespace

QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix)
{
    return Run(*MakeSaveDialog(parent, filter, suffix));
}

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QList<FileType>& types)
{
    QStringList filters;
    for (const FileType& t : types)
        filters << t.Filter;
    auto dialog = MakeSaveDialog(parent, filters.join(QStringLiteral(";;")), types.value(0).Suffix);
    QFileDialog* d = dialog.get();
    QObject::connect(d, &QFileDialog::filterSelected, d, [d, types](const QString& filter) {
        for (const FileType& t : types)
            if (t.Filter == filter)
                d->setDefaultSuffix(t.Suffix);
    });
    return dialog;
}

QString AskSaveFileName(QWidget* parent, const QList<FileType>& types) { return Run(*MakeSaveDialog(parent, types)); }

} // namespace termika
