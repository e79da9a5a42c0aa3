#include "crossval/windows/crossval_window.h"

#include <numeric>

#include "crossval/report.h"
#include "crossval/validation.h"
#include "crossval/windows/paramfig.h"
#include "crossval/windows/wizard.h"
#include "platform/numeric/refusal.h"
#include "platform/ui/layout.h"
#include "shell/editor/array_editor.h"
#include "shell/frame/module_window.h"
#include "shell/frame/network_files.h"
#include "shell/frame/normalisation_messages.h"
#include "shell/frame/rule_window.h"
#include "ui_cvgui.h"

namespace brevak::crossval {
namespace {

constexpr const char* noneSelected =
    "None of the sessions are selected. Please select one or more sessions first";

void savenetwork(Window& owner, const CvSession& session) {
    const Method& method = *session.plan->method;
    if (method.variable.empty()) {
        warndlg(owner, "The models of " + toText(method.label) + " sessions cannot be saved.");
    } else if (!session.model && !session.poutput) {
        warnNothingToSave(owner);
    } else if (!session.model) {
        uiwait(warndlg(
            owner,
            QString::fromStdString("This session has run, but keeps no model: " + session.noModel + "."),
            "Error on saving network"));
    } else {
        // A session may train its model again to save it, once the file is chosen.
        saveNetworkFile(owner, "Save As", method.variable,
                        [&](Progress& progress) { return savedModel(session, progress); });
    }
}

class CrossValidationWindow : public ModuleWindow {
public:
    explicit CrossValidationWindow(Workspace& workspace) : ModuleWindow(workspace) {
        using Self = CrossValidationWindow;
        ui_.setupUi(this);
        datasets_ = &addDatasetPanel({ui_.availabledatasets, ui_.txt_variables, ui_.txt_samples});
        onLoad(ui_.mLoadData);
        onHelp(ui_.mDoc, "doc/crossvalidation.htm");
        on(ui_.btn_CreateSession, &Self::btn_CreateSession_Callback);
        on(ui_.btn_Start, &Self::btn_Start_Callback);
        on(ui_.btn_ViewParameter, &Self::btn_ViewParameter_Callback);
        on(ui_.btn_ViewTrainingData, [this] { viewData(&SessionData::traindata, "_TrainData"); });
        on(ui_.btn_ViewTestingData, [this] { viewData(&SessionData::testdata, "_TestData"); });
        on(ui_.btn_Visualise, &Self::btn_Visualise_Callback);
        on(ui_.btn_SaveNetwork, &Self::btn_SaveNetwork_Callback);
        on(ui_.btn_ClearSessions, &Self::btn_ClearSessions_Callback);
    }

private:
    void btn_CreateSession_Callback() {
        const std::optional<Dataset> cdata = datasets_->selected();
        if (!cdata || cdata->matrix().is_empty()) {
            warndlg(*this, "Please select the correct dataset first");
            return;
        }
        const std::optional<CvSettings> settings = askSettings(*this, cdata->matrix());
        if (!settings) return;
        const NewSessions created = createsessions(*settings, *cdata, workspace().random, progress());
        showNormalisationMessages(*this, created);

        std::vector<std::size_t> newLines(created.sessions.size());
        std::iota(newLines.begin(), newLines.end(), model_sessions_.size());
        model_sessions_.insert(model_sessions_.end(), created.sessions.begin(), created.sessions.end());
        showSessions();
        ui_.listbox_sessions->setSelectedLines(newLines);
    }

    void btn_Start_Callback() {
        if (model_sessions_.empty()) {
            warndlg(*this, noneSelected, "Session not selected");
            return;
        }
        const std::vector<std::size_t> lines = ui_.listbox_sessions->selection();
        std::size_t finished = 0;
        try {
            finished = runSessions(lines);
        } catch (const std::exception&) {
            showSessions();
            throw;
        } catch (const Stopped&) {
            showSessions();  // the sessions that were done keep their results
            throw;
        }
        showSessions();
        msgbox(*this, finished == lines.size()
                          ? "Selected sessions have been processed."
                          : QString("%1 of the %2 selected sessions have been processed.")
                                .arg(finished)
                                .arg(lines.size()));
    }

    /// Gives the number of sessions whose data were not refused.
    std::size_t runSessions(const std::vector<std::size_t>& lines) {
        Steps steps(progress(), static_cast<double>(lines.size()),
                    "Processing Cross Validation sessions. Please wait...");
        std::size_t finished = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            try {
                validatenetwork(model_sessions_.at(lines[k]), workspace().random, progress());
                ++finished;
            } catch (const DataRefused& refusal) {
                uiwait(warndlg(*this, errorText(refusal)));
            }
            steps.advance();
        }
        return finished;
    }

    void btn_ViewParameter_Callback() {
        if (model_sessions_.empty()) {
            throw Refusal("Session parameter was not set during the creation process");
        }
        const CvSession* session = onlySelected("Please view the parameter of one session at a time");
        if (!session) return;
        std::vector<ParamItem> items = session->plan->method->items;
        if (items.empty()) {
            msgbox(*this, "The selected session does not require network parameters");
            return;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].style = ParamItem::Style::Edit;
            items[i].value = {session->plan->param.at(i)};
        }
        paramfig(*this, "Network Parameters (Read Only)", items);
    }

    void viewData(arma::mat SessionData::*part, const char* suffix) {
        if (const CvSession* session = onlySelected("Please selected only one session")) {
            arrayeditor(*this, workspace(), {session->line() + suffix, session->data().*part});
        }
    }

    void btn_Visualise_Callback() {
        std::vector<CvSession> sessions;
        for (const std::size_t line : ui_.listbox_sessions->selection()) {
            const CvSession& session = sessions.emplace_back(model_sessions_.at(line));
            if (!session.poutput || session.poutput->is_empty()) {
                warndlg(*this, "Predicted output not available");
                return;
            }
        }
        if (sessions.empty()) throw Refusal(noneSelected);
        Window& shown = disprules(workspace(), report(sessions));
        shown.setWindowTitle("Brevak Plus Cross Validation Report");
        tagged<QAbstractButton>(shown, "btn_saverules")->setText("Save");
    }

    void btn_SaveNetwork_Callback() {
        if (const CvSession* session = onlySelected("Please select only one session at a time.")) {
            savenetwork(*this, *session);
        }
    }

    void btn_ClearSessions_Callback() {
        model_sessions_.clear();
        showSessions();
    }

    /// The selected session if there is exactly one; else null, after the warning.
    const CvSession* onlySelected(const QString& warning) {
        const std::vector<std::size_t> lines = ui_.listbox_sessions->selection();
        if (lines.size() == 1) return &model_sessions_.at(lines.front());
        warndlg(*this, warning);
        return nullptr;
    }

    void showSessions() {
        QStringList lines;
        for (const CvSession& session : model_sessions_) lines << toText(session.line());
        ui_.listbox_sessions->setLines(lines);
    }

    Ui::cvgui ui_;
    DatasetSelector* datasets_ = nullptr;
    std::vector<CvSession> model_sessions_;  ///< one per line of the session list
};

}  // namespace

Window& cvgui(Workspace& workspace) {
    return workspace.open<CrossValidationWindow>();
}

}  // namespace brevak::crossval
