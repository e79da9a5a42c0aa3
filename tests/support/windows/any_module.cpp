#include "support/windows/any_module.h"

#include <QtWidgets>

namespace brevak::test {
namespace {

Window& opened(Workspace& workspace, const Module& module) {
    const QWidgetList before = QApplication::topLevelWidgets();
    module.open(workspace);
    settle();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(widget); window && !before.contains(widget)) return *window;
    }
    throw std::logic_error(std::string(module.tag) + " opened no window.");
}

/// The tags of the window's own controls of one kind that `wanted` accepts.
template <class Control>
std::vector<std::string> tagsOf(const QWidget& window, const std::function<bool(const Control&)>& wanted) {
    std::vector<std::string> tags;
    for (const Control* control : window.findChildren<Control*>()) {
        const auto* widget = qobject_cast<const QWidget*>(control);
        const QString tag = control->objectName();
        if (tag.isEmpty() || tag.startsWith("qt_") || (widget && widget->window() != &window)) continue;
        if (wanted(*control)) tags.push_back(tag.toStdString());
    }
    return tags;
}

bool isMainButton(const QObject& control) {
    return control.property("role") == "primary";
}

std::vector<std::string> datasetLists(const QWidget& window) {
    return tagsOf<QWidget>(
        window, [](const QWidget& list) { return list.objectName().startsWith("availabledatasets"); });
}

}  // namespace

AnyModule::AnyModule(Workspace& workspace, const Module& module) : Driver(opened(workspace, module)) {}

bool AnyModule::usable(const std::string& tag) const {
    return isOpen() && window().findChild<QObject*>(QString::fromStdString(tag)) && enabled(tag) &&
           visible(tag);
}

bool AnyModule::hasDatasets() const {
    return !datasetLists(window()).empty();
}

void AnyModule::selectDataset(int position) const {
    for (const std::string& list : datasetLists(window())) {
        if (usable(list)) choose(list, position);
    }
}

void AnyModule::prepare() const {
    if (hasDatasets()) return;
    const bool strategy = usable("edit40");
    // The windows without datasets maximise an expression.
    type(strategy ? "edit40" : "edit29", "10-(X1-3)^2");
    choose("listbox1", 0);
    choose(strategy ? "popupmenu3" : "popupmenu5", "Integer");
    type(strategy ? "edit36" : "edit31", "0");
    type(strategy ? "edit37" : "edit32", "7");
    type(strategy ? "edit39" : "edit33", "3");
    press(strategy ? "pushbutton8" : "pushbutton9");
}

std::string AnyModule::modePopup() const {
    const auto popups =
        tagsOf<QComboBox>(window(), [](const QComboBox& popup) { return popup.itemText(0) == "Train"; });
    return popups.empty() ? std::string() : popups.front();
}

int AnyModule::modeCount() const {
    return modePopup().empty() ? 1 : get<QComboBox>(modePopup()).count();
}

void AnyModule::start(int mode) const {
    // Set without handling events, so that what a test has queued arrives during the run.
    if (!modePopup().empty()) get<QComboBox>(modePopup()).setCurrentIndex(mode);
    // Cross-validation runs the sessions that its wizard makes.
    for (const char* step : {"btn_ClearSessions", "btn_CreateSession"}) {
        if (usable(step)) press(step);
    }
    if (!isOpen()) return;
    const std::vector<std::string> buttons = tagsOf<QPushButton>(window(), isMainButton);
    if (buttons.empty()) throw std::logic_error(title() + " has no main button.");
    usable(buttons.front()) ? press(buttons.front()) : settle();
}

void AnyModule::chooseEveryView() const {
    constexpr int mostItems = 6;
    const std::string mode = modePopup();
    for (const std::string& popup : tagsOf<QComboBox>(window(), [](const QComboBox&) { return true; })) {
        if (popup == mode || popup.starts_with("availabledatasets") || !usable(popup)) continue;
        for (int item = std::min(get<QComboBox>(popup).count(), mostItems) - 1; item >= 0; --item) {
            choose(popup, item);
            window().grab();
        }
    }
}

void AnyModule::pressEveryCommand() const {
    const auto isCommand = [](const QObject& control) {
        static const QRegularExpression leftOut(
            "Reset|New|Close|Exit|Load|Clear|Multi|Single|About|Documentation|Help");
        return !isMainButton(control) && !control.property("text").toString().remove('&').contains(leftOut);
    };
    std::vector<std::string> commands = tagsOf<QAbstractButton>(window(), isCommand);
    std::ranges::copy(tagsOf<QAction>(window(), isCommand), std::back_inserter(commands));
    for (const std::string& command : commands) {
        if (usable(command)) press(command);
    }
    window().grab();
}

std::vector<std::string> AnyModule::editBoxes() const {
    return tagsOf<QLineEdit>(window(),
                             [](const QLineEdit& box) { return box.isVisible() && !box.isReadOnly(); });
}

std::pair<std::string, std::string> AnyModule::modelCommands() const {
    const auto captioned = [this](const QString& verb) {
        const QRegularExpression caption("^" + verb + " (Model|Problem)\\.\\.\\.$");
        const auto tags = tagsOf<QAction>(
            window(), [&](const QAction& item) { return item.text().remove('&').contains(caption); });
        return tags.empty() ? std::string() : tags.front();
    };
    // The clustering window saves its model with a button.
    return {captioned("Load"), captioned("Save").empty() ? "btn_save" : captioned("Save")};
}

std::function<void(QDialog&)> obliging(const std::filesystem::path& folder) {
    return [folder, count = 0](QDialog& dialog) mutable {
        const std::string name = "result" + std::to_string(++count);
        if (auto* chooser = qobject_cast<QFileDialog*>(&dialog)) {
            chooser->findChild<QLineEdit*>("fileNameEdit")->setText((folder / name).c_str());
            return dialog.done(chooser->acceptMode() == QFileDialog::AcceptSave ? QDialog::Accepted
                                                                                : QDialog::Rejected);
        }
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        if (input && input->textValue().isEmpty()) input->setTextValue(QString::fromStdString(name));
        // Cancelling now and then ends a dialog that would ask again for ever.
        constexpr int patience = 101;
        if (count % patience == 0) return dialog.reject();
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->isDefault()) return button->click();
        }
        dialog.accept();
    };
}

arma::mat overlappingClasses(arma::uword samples) {
    Random random(1);
    const arma::vec labels = arma::ceil(random.uniformMatrix(samples, 1) * 3);
    return arma::join_rows(random.normalMatrix(samples, 10).each_col() + labels, labels);
}

}  // namespace brevak::test
