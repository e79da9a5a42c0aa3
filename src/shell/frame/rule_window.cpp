#include "shell/frame/rule_window.h"

#include "platform/files/whole_file.h"
#include "platform/ui/choosers.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "ui_disprules.h"

namespace brevak {
namespace {

class RuleWindow : public Window {
public:
    RuleWindow() {
        ui_.setupUi(this);
        QFont font("monospace");
        font.setStyleHint(QFont::Monospace);
        ui_.listbox_rules->setFont(font);
        on(ui_.btn_saverules, &RuleWindow::btn_saverules_Callback);
        on(ui_.btn_cancel, &Window::dismiss);
    }

    void showLines(std::vector<std::string> lines) {
        rules_ = std::move(lines);
        ui_.listbox_rules->setSelectedLines({});
        ui_.listbox_rules->setLines(toText(rules_).replaceInStrings("\n", ""));
    }

private:
    void btn_saverules_Callback() {
        std::string text;
        for (const std::string& line : rules_) {
            if (!line.empty()) text += line + '\n';
        }
        const auto file = uiputfile(*this, "Save As", ".txt");
        if (!file) return;
        const std::optional<QString> failure =
            failedWrite("Failed to save text. The filename may be incorrect or the file may be opened by "
                        "another programme.",
                        [&] { writeWholeFile(*file, text, progress()); });
        uiwait(msgbox(*this, failure.value_or("Text saved.")));
    }

    Ui::disprules ui_;
    std::vector<std::string> rules_;
};

}  // namespace

Window& disprules(Workspace& workspace, std::vector<std::string> lines) {
    RuleWindow& window = workspace.open<RuleWindow>();
    window.showLines(std::move(lines));
    return window;
}

}  // namespace brevak
