#include "crossval/windows/wizard.h"

#include "crossval/windows/paramfig.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/data/samples.h"
#include "shell/dialogs/menudlg.h"

namespace brevak::crossval {
namespace {

constexpr const char* userSpecifies = "User Specifies";

/// Each step fills in its share of the settings, and gives false when it is cancelled.
class Wizard {
public:
    Wizard(Window& owner, const arma::mat& data)
        : owner_(owner), samples_(data.n_rows), inputs_(data.n_cols - 1) {}

    std::optional<CvSettings> run() {
        if (askMethod() && askParameters() && askResampling() && askTraining() && askFeatures())
            return settings_;
        return std::nullopt;
    }

private:
    enum class Numbers { Any, Whole };

    /// The chosen item; empty when cancelled.
    std::string ask(const QString& title, const QString& prompt, const QStringList& items) {
        return menudlg(owner_, {{prompt, items}}, title).value(0).toStdString();
    }

    /// The typed text, asked for until it is a number in the range; empty when cancelled.
    std::string askNumber(const QString& title, const QString& question, int lowest, arma::uword highest,
                          Numbers numbers = Numbers::Any) {
        const QString prompt = QString("%1 (%2-%3)").arg(question).arg(lowest).arg(highest);
        while (const std::optional<QString> typed = inputdlg(owner_, prompt, title)) {
            const double number = str2double(typed->toStdString());
            const bool inRange = number >= lowest && number <= static_cast<double>(highest);
            if (inRange && (numbers == Numbers::Any || isint(number))) return typed->toStdString();
        }
        return {};
    }

    bool askMethod() {
        const std::string type =
            ask("Step 1: Modelling Type", "Which type of modelling would you like to perform?",
                {toText(taskName(Task::Prediction)), toText(taskName(Task::Classification))});
        if (type.empty()) return false;
        const Task task = type == taskName(Task::Prediction) ? Task::Prediction : Task::Classification;

        QStringList labels;
        for (const Method& method : methods()) {
            if (method.task == task) labels << toText(method.label);
        }
        const std::string network =
            ask("Step 2: Modelling Technique", "Which modelling technique would you like to use?", labels);
        if (network.empty()) return false;
        settings_.method = &findMethod(task, network);
        return true;
    }

    bool askParameters() {
        const Method& method = *settings_.method;
        if (method.items.empty()) return true;
        const auto answers = paramfig(owner_, toText(method.dialogTitle), method.items);
        if (answers) settings_.param = *answers;
        return answers.has_value();
    }

    bool askResampling() {
        const QStringList samplings{"Sequential", "Random", "Interleave"};  // in the order of SplitMode
        const QStringList answers = menudlg(
            owner_,
            {{"Which cross validation mode would you like to use?", {"K-Fold", "Leave-One-Out", "Holdout"}},
             {"Which sampling method would you like to use?", samplings},
             {"Is normalisation required?", {"Yes", "No"}}},
            "Step 3: Resampling");
        if (answers.isEmpty()) return false;
        settings_.resamplemode = static_cast<SplitMode>(samplings.indexOf(answers[1]));
        settings_.normalise = answers[2] == "Yes";
        const std::string folds = askFolds(answers[0]);
        settings_.folds = str2double(folds);
        return !folds.empty();
    }

    std::string askFolds(const QString& cvmode) {
        if (cvmode == "Leave-One-Out") return std::to_string(samples_);
        if (cvmode == "Holdout") {
            return ask("Step 3.1: Holdout split Ratio", "Please select the split ratio for training dataset.",
                       {"0.1", "0.2", "0.3", "0.4", "0.45", "0.5", "0.6", "0.7", "0.8", "0.9"});
        }
        std::string folds = ask("Step 3.1: Number of Folds", "How many folds would you like?",
                                {"3", "5", "10", "20", "30", userSpecifies});
        if (folds != userSpecifies) return folds;
        return askNumber("Step 3.1.1: Number of Folds", "Please specify the number of folds", 2, samples_,
                         Numbers::Whole);
    }

    bool askTraining() {
        const std::string training =
            ask("Step 4: Training Method", "Which training method would you like to use?",
                {choice::inductive, "Transductive"});
        return training == choice::inductive || (!training.empty() && askNeighbourhood());
    }

    bool askNeighbourhood() {
        QStringList sizes{choice::squareRoot, choice::twoEighths, choice::threeEighths};
        if (settings_.classifies()) sizes << choice::smallestClass;
        sizes << userSpecifies;
        const QStringList answers =
            menudlg(owner_,
                    {{"How to decide the number of transductive training samples? (N = sample size)", sizes},
                     {"Please select a distance measure.", {choice::euclidean, choice::manhattan}}},
                    "Step 4.1: Transductive Parameter");
        if (answers.isEmpty()) return false;
        settings_.distance_measure = answers[1].toStdString();
        settings_.trainmode = answers[0] == userSpecifies
                                  ? askNumber("Step 4.1.1: Number of Samples",
                                              "How many samples would you like to use?", 1, samples_)
                                  : answers[0].toStdString();
        return !settings_.trainmode.empty();
    }

    /// Cancelling the first question only declines feature selection.
    bool askFeatures() {
        if (!settings_.classifies()) return true;
        const bool inductive = settings_.inductive();
        settings_.feature_selection =
            ask(inductive ? "Step 4.1: Feature selection" : "Step 4.3: Feature selection",
                QString("Would you like to perform feature selection?") + (inductive ? " (unbiased)" : ""),
                {choice::allFeatures, choice::signalNoiseRatio});
        if (settings_.feature_selection != choice::signalNoiseRatio) return true;
        const std::string count =
            askNumber(inductive ? "Step 4.2: Number of Features" : "Step 4.4: Number of Features",
                      "How many features would you like to select?", 1, inputs_);
        settings_.feature_num = str2double(count);
        return !count.empty();
    }

    Window& owner_;
    arma::uword samples_;
    arma::uword inputs_;
    CvSettings settings_;
};

}  // namespace

std::optional<CvSettings> askSettings(Window& owner, const arma::mat& data) {
    return Wizard(owner, data).run();
}

}  // namespace brevak::crossval
