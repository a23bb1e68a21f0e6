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

namespace {
    // Takes the default suffix of the type chosen before Qt's own check for an existing file.
    class TypedSaveDialog : public QFileDialog {
    public:
        TypedSaveDialog(QWidget* parent, const QList<termika::FileType>& types)
            : QFileDialog(parent)
            , types_(types)
        {
        }
        void accept() override
        {
            for (const termika::FileType& t : types_)
                if (t.Filter == selectedNameFilter())
                    setDefaultSuffix(t.Suffix);
            QFileDialog::accept();
        }

    private:
        QList<termika::FileType> types_;
    };
} // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QList<FileType>& types)
{
    QStringList filters;
    for (const FileType& t : types)
        filters << t.Filter;
    std::unique_ptr<QFileDialog> dialog = std::make_unique<TypedSaveDialog>(parent, types);
    dialog->setNameFilters(filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(types.value(0).Suffix);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

QString AskSaveFileName(QWidget* parent, const QList<FileType>& types) { return Run(*MakeSaveDialog(parent, types)); }

} // namespace termika
