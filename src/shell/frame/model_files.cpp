#include "shell/frame/model_files.h"

#include "platform/files/mat_file.h"
#include "platform/files/xml.h"

namespace brevak {

void saveModel(Window& owner, const QString& title, const std::string& variable, const Value& model,
               const SaveOptions& options) {
    saveModel(owner, title, variable, std::function<Value()>([&model] { return model; }), options);
}

void saveModel(Window& owner, const QString& title, const std::string& variable,
               const std::function<Value()>& build, const SaveOptions& options) {
    if (const auto file = uiputfile(owner, title, ".mat", options))
        writeMatFile(*file, {{variable, build()}}, owner.progress());
}

Value readVariable(const std::filesystem::path& file, std::string_view variable, const Wanted& wanted,
                   Progress& progress) {
    if (std::optional<Value> value = readMatVariable(file, variable, wanted, progress))
        return std::move(*value);
    throw Misfit(variable.empty() ? "it is empty" : fmt::format("it has no variable {}", variable));
}

std::optional<std::optional<QString>> savexml(Window& owner, std::string_view label, const Value& data,
                                              const QString& failed) {
    const auto file = uiputfile(owner, "Save As", ".xml");
    if (!file) return std::nullopt;
    return failedWrite(failed, [&] { writeXmlFile(*file, data, label); });
}

}  // namespace brevak
