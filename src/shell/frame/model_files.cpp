#include "shell/frame/model_files.h"

#include <iostream>

#include "platform/files/mat_file.h"
#include "platform/files/xml.h"

namespace brevak {

void saveModel(Window& owner, const QString& title, const std::string& variable, const Value& model,
               const SaveOptions& options) {
    if (const auto file = uiputfile(owner, title, ".mat", options)) writeMatFile(*file, {{variable, model}});
}

Value readVariable(const std::filesystem::path& file, std::string_view variable, Wanted wanted,
                   Progress& progress) {
    if (std::optional<Value> value = readMatVariable(file, variable, wanted, progress))
        return std::move(*value);
    throw Misfit(variable.empty() ? "it is empty" : fmt::format("it has no variable {}", variable));
}

Export savexml(Window& owner, std::string_view label, const Value& data) {
    const auto file = uiputfile(owner, "Save As", ".xml");
    if (!file) return Export::Cancelled;
    try {
        writeXmlFile(*file, data, label);
        return Export::Written;
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << '\n';
        return Export::Failed;
    }
}

}  // namespace brevak
