#include "platform/ui/choosers.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTreeView>
#include <functional>

#include "platform/ui/controls.h"

namespace brevak {
namespace {

/// Qt's own chooser cuts sizes and dates short. A desktop's native one has no such table.
void fitColumns(QFileDialog& dialog) {
    constexpr QSize size(780, 480);
    const auto* files = dialog.findChild<QTreeView*>("treeView");
    if (!files) return;
    files->header()->setStretchLastSection(false);
    files->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    dialog.resize(size);
}

/// Labels the files that a chooser lists by their names alone, as every chooser must. To tell a file's type
/// by its content would read the file, and a read of some files of the system, such as the kernel's log,
/// waits for good.
class LabelsByName : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& file) const override {
        if (file.isRoot()) return QFileIconProvider::icon(Drive);
        if (!file.isFile()) return QFileIconProvider::icon(file.isDir() ? Folder : File);
        const QMimeType type = typeByName(file);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(), QFileIconProvider::icon(File)));
    }

    QString type(const QFileInfo& file) const override {
        // Only an ordinary file would be read; a folder, a device or a link is labelled by what it is.
        if (!file.isFile()) return QFileIconProvider::type(file);
        const QMimeType type = typeByName(file);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    static QMimeType typeByName(const QFileInfo& file) {
        return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    }
};

/// Shows Qt's own chooser, set up by `mode`, and gives the file chosen.
std::optional<std::filesystem::path> choose(Window& owner, const QString& title, const QString& folder,
                                            const std::vector<FileFilter>& filters,
                                            const std::function<void(QFileDialog&)>& mode) {
    LabelsByName labels;  // declared first, so that it outlives the dialog, whose model asks it
    QFileDialog dialog(&owner, title, folder);
    // The dialog lists its folder at once, but labels the files only once events are handled.
    dialog.setIconProvider(&labels);
    mode(dialog);
    QStringList nameFilters;
    for (const FileFilter& filter : filters) nameFilters << filter.label + " (" + filter.patterns + ")";
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters);
    dialog.setModal(true);
    fitColumns(dialog);
    if (owner.waitFor(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

std::vector<FileFilter> filterFor(const QString& extension) {
    return {{"*" + extension, "*" + extension}, {"All Files (*.*)", "*"}};
}

bool mayReplace(Window& owner, const QString& title, const std::filesystem::path& file) {
    QMessageBox question(QMessageBox::Warning, title,
                         toText(file.filename()) + " already exists.\nDo you want to replace it?",
                         QMessageBox::Yes | QMessageBox::No, &owner);
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::No);
    return owner.waitFor(question) == QMessageBox::Yes;
}

}  // namespace

std::optional<std::filesystem::path> uigetfile(Window& owner, const QString& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::filesystem::path& startFolder) {
    return choose(owner, title, startFolder.empty() ? QDir::currentPath() : toText(startFolder), filters,
                  [](QFileDialog& dialog) { dialog.setFileMode(QFileDialog::ExistingFile); });
}

std::optional<std::filesystem::path> uigetfile(Window& owner, const QString& title,
                                               const QString& extension) {
    return uigetfile(owner, title, filterFor(extension), {});
}

std::optional<std::filesystem::path> uiputfile(Window& owner, const QString& title, const QString& extension,
                                               const SaveOptions& options) {
    std::optional<std::filesystem::path> file =
        choose(owner, title, QDir::currentPath(), filterFor(extension), [&](QFileDialog& dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            if (!options.suggestedName.isEmpty()) dialog.selectFile(options.suggestedName);
        });
    if (!file || !options.addExtension || toText(file->filename()).contains('.')) return file;

    *file += extension.toStdString();
    if (QFileInfo::exists(toText(*file)) && !mayReplace(owner, title, *file)) return std::nullopt;
    return file;
}

}  // namespace brevak
