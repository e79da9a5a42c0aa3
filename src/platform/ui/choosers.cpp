#include "platform/ui/choosers.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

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

std::optional<std::filesystem::path> choose(Window& owner, QFileDialog& dialog,
                                            const std::vector<FileFilter>& filters) {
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
    QFileDialog dialog(&owner, title, startFolder.empty() ? QDir::currentPath() : toText(startFolder));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(owner, dialog, filters);
}

std::optional<std::filesystem::path> uigetfile(Window& owner, const QString& title,
                                               const QString& extension) {
    return uigetfile(owner, title, filterFor(extension), {});
}

std::optional<std::filesystem::path> uiputfile(Window& owner, const QString& title, const QString& extension,
                                               const SaveOptions& options) {
    QFileDialog dialog(&owner, title, QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!options.suggestedName.isEmpty()) dialog.selectFile(options.suggestedName);
    std::optional<std::filesystem::path> file = choose(owner, dialog, filterFor(extension));
    if (!file || !options.addExtension || toText(file->filename()).contains('.')) return file;

    *file += extension.toStdString();
    if (QFileInfo::exists(toText(*file)) && !mayReplace(owner, title, *file)) return std::nullopt;
    return file;
}

}  // namespace brevak
