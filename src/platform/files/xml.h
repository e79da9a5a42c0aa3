#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/value.h"
#include "platform/numeric/progress.h"

namespace brevak {

/// `value` as one XML element tree, its lines ended by line feeds. The root is named after `label`, with "_"
/// for whatever a name cannot hold, or "root" when the label is empty.
std::string xml_format(const Value& value, std::string_view label);

/// Writes that text with CR LF line ends, whole or not at all, the text made within the long call of the
/// write (whole_file.h). Throws std::runtime_error.
void writeXmlFile(const std::filesystem::path& path, const Value& value, std::string_view label,
                  Progress& progress = Progress::none());
/// The same for the value that `make` gives, which it makes within the long call too, so that a large
/// model is converted apart from the windows. `make` reads only what stays as it is until the write returns.
void writeXmlFile(const std::filesystem::path& path, const std::function<Value()>& make,
                  std::string_view label, Progress& progress = Progress::none());

}  // namespace brevak
