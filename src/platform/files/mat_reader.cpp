#include <fmt/format.h>
#include <limits>

#include "platform/files/mat_check.h"
#include "platform/files/mat_file.h"
#include "platform/files/whole_file.h"

namespace brevak {
namespace {

std::vector<Variable> readVariables(const std::filesystem::path& path, std::size_t most, Progress& progress) {
    const std::string bytes = readWholeFile(path);
    try {
        return readMatVariables(bytes, most, progress);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(fmt::format("{}: {}.", path.string(), error.what()));
    }
}

}  // namespace

std::vector<Variable> readMatFile(const std::filesystem::path& path, Progress& progress) {
    return readVariables(path, std::numeric_limits<std::size_t>::max(), progress);
}

Variable readFirstMatVariable(const std::filesystem::path& path, Progress& progress) {
    std::vector<Variable> variables = readVariables(path, 1, progress);
    if (variables.empty()) throw std::runtime_error(path.string() + ": The MAT-file holds no variable.");
    return std::move(variables.front());
}

}  // namespace brevak
