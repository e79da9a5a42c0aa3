#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

// The table of what sets one network window apart from the others. The defaults are what most of them say.

namespace brevak {

inline const QString unableToProcess =
    "Unable to process data, please check the data used for training/testing is in correct format.";

/// How a failed run is reported.
struct RunFailure {
    enum Kind {
        Warning,     ///< a warning with `text`
        OwnText,     ///< a warning with the error's own text
        NotHandled,  ///< left to the window's guard
    };
    Kind kind = Warning;
    QString text = unableToProcess;
    QString title = "Error on Data processing";
    QString status;      ///< empty: the status line keeps what the run last wrote
    bool waits = false;  ///< until the warning is closed
};

/// The status line in the course of a run, and its failure.
struct RunTexts {
    QString started;
    QString working;  ///< once the data are accepted; may be empty
    QString finished;
    RunFailure failure;
};

struct SaveOutputTexts {
    QString missing = "Output is not available";
    QString title = "Save As";
    QString failed = "Save output data failed. File may be in use or incorrect filename";
    bool waits = false;  ///< until each message is closed
};

inline const SaveOutputTexts actualOutputTexts{.missing = "Actual Output is not available", .waits = true};

/// For the windows that have the menu item mExportNetwork.
struct ExportTexts {
    std::string label;  ///< names the root element
    QString method;     ///< as in "MLP network was exported successfully"
    QString noModel;    ///< the refusal to export without a model; empty: that of Save
};

struct NetworkTexts {
    std::string variable;  ///< holds the model in its MAT-file
    std::filesystem::path help;
    RunTexts train{"Initialise Network", "Training Network", "Training Finished"};
    RunTexts test{.started = "Testing", .finished = "Testing Finished"};
    RunTexts recall{.started = "Recalling", .finished = "Recall Finished"};
    QString reset = "Initialised, Ready";  ///< empty: Reset leaves the status line alone
    std::vector<QString> keptByReset;      ///< the tags of score boxes that Reset leaves filled
    SaveOutputTexts saveOutput;
    ExportTexts exported;
};

}  // namespace brevak
