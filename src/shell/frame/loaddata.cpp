#include "shell/frame/loaddata.h"

#include <fmt/format.h>

#include "platform/numeric/refusal.h"
#include "platform/ui/choosers.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/data/cleaning.h"
#include "shell/data/readers.h"
#include "shell/dialogs/question.h"

namespace brevak {
namespace {

struct FileData {
    arma::mat matrix;
    MissingMarker marker = MissingMarker::Minus9999;
};

FileData readDataFile(Window& owner, const std::filesystem::path& file) {
    const QString name = toText(file.filename()).toLower();
    if (!name.contains('.')) {
        throw Refusal(file.string() + ": The name of a data file needs an extension, such as .txt");
    }
    if (name.endsWith(".mat")) return {loadmat(file, owner.progress()), MissingMarker::NaN};
    if (!name.endsWith(".csv")) return {loadascii(file, owner.progress())};

    FileData data{loadcsv(file, owner.progress())};
    // A file of a header line alone, or of no number at all, holds no data: the load fails as for any other
    // fault of a file, and adds nothing.
    if (data.matrix.is_empty()) {
        throw Refusal(file.string() + ": The file contains non-numeric data and caused data loading error.");
    }
    return data;
}

/// Offers to remove the columns of zero range, and gives the numbers of those removed.
arma::rowvec cleandata(Window& owner, arma::mat& matrix) {
    arma::uvec constant;
    owner.progress().runLong([&] { constant = zeroRangeColumns(matrix); });
    if (constant.is_empty()) return {};
    const QString answer =
        brevakquestdlg(owner,
                       "Feature with zero range is detected. It may cause some Brevak modules to "
                       "behave incorrectly. Would you like to have these variables removed?",
                       "Zero range variable detected", {"Yes", "No"}, "Yes");
    if (answer != "Yes") return {};
    owner.progress().runLong([&] { matrix.shed_cols(constant); });
    return arma::conv_to<arma::rowvec>::from(constant) + 1;
}

void addLoaded(Window& owner, DatasetList& list, Dataset dataset) {
    const std::optional<std::size_t> namesake = list.find(dataset.name);
    if (!namesake) return list.append(std::move(dataset));

    const QString answer =
        brevakquestdlg(owner, "A dataset with the same filename exists. What would you like to do?",
                       "Duplicate filename", {"Replace", "Rename", "Cancel"}, "Replace");
    if (answer == "Replace") {
        list.replace(*namesake, std::move(dataset));
    } else if (answer == "Rename") {
        const std::string taken = dataset.name;
        while (dataset.name == taken) {
            dataset.name =
                inputdlg(owner, "Please enter the different filename.", "Rename").value_or("").toStdString();
        }
        list.append(std::move(dataset));
    }
}

void load(Window& owner, DatasetList& list, const std::filesystem::path& file) {
    FileData data = readDataFile(owner, file);
    const arma::rowvec removedColumns = cleandata(owner, data.matrix);
    // The steps over the whole matrix run off the window's thread, as its reading pulses.
    std::optional<TreatedData> treated;
    try {
        owner.progress().runLong(
            [&] { treated.emplace(treatMissingValues(std::move(data.matrix), data.marker)); });
    } catch (const Refusal& refusal) {
        throw Refusal(fmt::format("{}: {}", file.string(), refusal.what()));
    }

    // Nothing can fail from here on, so a failed load leaves the list as it was.
    if (!removedColumns.is_empty()) list.append({"features_removed.txt", removedColumns});
    addLoaded(owner, list, {file.filename().string(), std::move(treated->data)});
    if (treated->removed.is_empty() && treated->filled == 0) return;
    brevakquestdlg(
        owner,
        "Missing Values detected, treatment applied. One or more samples are removed because they "
        "contain multiple missing values." +
            toText(treated->filled) +
            " samples with single missing value have been treated by approximate its value using the "
            "closest 5 samples.",
        "Missing Value", {"OK"}, "OK");
    list.append(
        {"samples_removed.txt", treated->removed.is_empty() ? arma::mat() : arma::mat(treated->removed)});
}

/// Whether a folder lies in one of the file systems in which the kernel shows itself as files: its processes
/// (/proc), its devices and drivers (/sys, /dev). None holds data files, and a look into one can wait on the
/// kernel.
bool isSystemFolder(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
    if (error || !real.has_root_directory() || ++real.begin() == real.end()) return false;
    const std::filesystem::path top = *++real.begin();
    return top == "proc" || top == "sys" || top == "dev";
}

}  // namespace

bool loaddata(Window& owner, Workspace& workspace, const std::filesystem::path& file) {
    const std::filesystem::path before = workspace.cpath;
    try {
        workspace.cpath = std::filesystem::absolute(file).parent_path();
        load(owner, workspace.brevakdata, file);
        return true;
    } catch (const std::exception& error) {
        // The chooser starts next in the folder of this file, also when it could not be read, but not in a
        // folder of the system: nobody keeps data there.
        if (isSystemFolder(workspace.cpath)) workspace.cpath = before;
        errordlg(owner, errorText(error), "Data Not Loaded");
        return false;
    }
}

bool loaddata(Window& owner, Workspace& workspace) {
    const auto file = uigetfile(owner, "Please select a data file.",
                                {{"Recognisable Data Files (*.txt,*.mat,*.csv)", "*.txt *.mat *.csv"},
                                 {"TXT files(*.txt)", "*.txt"},
                                 {"MAT files (*.mat)", "*.mat"},
                                 {"CSV files (*.csv)", "*.csv"},
                                 {"All Files (*.*)", "*"}},
                                workspace.cpath);
    return file && loaddata(owner, workspace, *file);
}

}  // namespace brevak
