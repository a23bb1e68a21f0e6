/*
 * Builds the program's file choosers and remembers, for each kind, the folder where a file was
 * last chosen. One process-wide map from kind to folder is filled from the settings by
 * LoadDialogFolders. LastFolder reads it to start each chooser, RememberFolder updates it when a
 * chooser picks a file, and SaveDialogFolders writes it back. Save choosers are Qt's own dialogs
 * in AcceptSave mode, and their kind is their default suffix; the typed variant switches to the
 * chosen filter's suffix just before it accepts. FileUsable checks a chosen name and reports a
 * refusal to the user instead of throwing.
 */
#include "widgets/file_dialogs.h"

#include "foundation/binary_file.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "widgets/error_report.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <map>

namespace termika {

namespace {
constexpr const char* kFoldersSection = "Folders";

// A function-local static, so the map exists on first use whatever the order of static
// initialisation; every function below shares this one map.
std::map<QString, QString>& Folders()
{
    static std::map<QString, QString> folders;
    return folders;
}

// Starts the chooser where its kind chose last, and remembers where it chooses now.
void FollowFolder(QFileDialog& dialog, const QString& kind)
{
    // A folder remembered earlier but since removed comes back empty from LastFolder, so the
    // chooser then keeps its default directory.
    if (const QString last = LastFolder(kind); !last.isEmpty())
        dialog.setDirectory(last);
    // The lambda copies kind, so it stays valid after the caller's string is gone; the dialog is
    // both sender and context, so the connection ends with it.
    QObject::connect(
        &dialog, &QFileDialog::fileSelected, &dialog, [kind](const QString& file) { RememberFolder(kind, file); });
}
} // namespace

bool FileUsable(QWidget* parent, const QString& name, bool writing)
{
    // Only Error is caught: CheckFileToWrite or CheckFileToRead throws one for a name it refuses,
    // and any other exception passes on to the caller.
    try {
        const std::filesystem::path path(name.toStdString());
        writing ? CheckFileToWrite(path) : CheckFileToRead(path);
        return true;
    } catch (const Error& e) {
        ReportError(parent, e);
        return false;
    }
}

QString LastFolder(const QString& kind)
{
    const auto at = Folders().find(kind);
    // The stored folder is returned only while it is still a directory; a kind never stored and a
    // vanished folder both give the empty string.
    return at != Folders().end() && QFileInfo(at->second).isDir() ? at->second : QString();
}

void RememberFolder(const QString& kind, const QString& fileName)
{
    // An empty name, as from a cancelled chooser, leaves the remembered folder as it was;
    // otherwise the file's directory is stored, e.g. /home/u/out for /home/u/out/table.txt.
    if (!fileName.isEmpty())
        Folders()[kind] = QFileInfo(fileName).absolutePath();
}

void LoadDialogFolders(const IniFile& ini)
{
    // Clearing first makes a load replace the earlier map rather than merge into it; only these
    // five keys are read, and any other key in the section is ignored.
    Folders().clear();
    for (const char* kind : { "txt", "xlsx", "png", "import", "measurements" }) {
        // A missing key reads as the empty default, which decodes to an empty URL that is not a
        // local file, so that kind is skipped.
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(ini.ReadString(kFoldersSection, kind, "")));
        if (url.isLocalFile())
            Folders()[QString::fromLatin1(kind)] = url.toLocalFile();
    }
}

void SaveDialogFolders(IniFile& ini)
{
    // Every kind in the map is written, each folder stored as an encoded file URL so that any
    // folder name comes out as plain ASCII.
    for (const auto& [kind, folder] : Folders())
        ini.WriteString(kFoldersSection, kind.toStdString(), QUrl::fromLocalFile(folder).toEncoded().toStdString());
}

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
    // The kind of a save chooser is its suffix, so all exports with the same suffix share one
    // remembered folder.
    FollowFolder(*dialog, suffix);
    return dialog;
}

namespace {
    QString Run(QFileDialog& dialog)
    {
        // A cancel gives the empty string; an accepted dialog gives its first selected file, or
        // empty when the list is empty.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }
} // namespace

QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix)
{
    // The dialog is a temporary held by the unique_ptr and destroyed at the end of the full
    // expression, after Run has returned the name.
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
            // The filter text must match exactly; when no type matches, the suffix set earlier
            // stays, and when two types share a filter the last one wins.
            for (const termika::FileType& t : types_)
                if (t.Filter == selectedNameFilter())
                    setDefaultSuffix(t.Suffix);
            // The base accept comes last because that is where the default suffix just set is
            // read.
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
    // QList::value(0) gives a default FileType for an empty list, so an empty list means no suffix
    // and an empty kind rather than an out-of-range read.
    dialog->setDefaultSuffix(types.value(0).Suffix);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    FollowFolder(*dialog, types.value(0).Suffix);
    return dialog;
}

QString AskSaveFileName(QWidget* parent, const QList<FileType>& types) { return Run(*MakeSaveDialog(parent, types)); }

QString AskOpenFileName(
    QWidget* parent, const QString& caption, const QString& filter, const QString& kind, const QString& start)
{
    // An explicit start takes precedence over the remembered folder; this static call does not set
    // DontUseNativeDialog, unlike the save choosers.
    const QString name
        = QFileDialog::getOpenFileName(parent, caption, start.isEmpty() ? LastFolder(kind) : start, filter);
    // A cancelled chooser returns the empty string, which RememberFolder ignores.
    RememberFolder(kind, name);
    return name;
}

} // namespace termika
