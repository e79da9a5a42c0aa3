#include <fmt/format.h>

#include "platform/files/file_stamp.h"
#include "platform/files/mat_check.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/files/whole_file.h"

namespace brevak {
namespace {

/// The bytes of a file, read piece by piece where a reader asks for them, so that what it passes over is
/// never loaded. Another program may truncate or rewrite the file meanwhile, which its stamp tells.
class FileBytes : public MatBytes {
public:
    explicit FileBytes(const std::filesystem::path& path) : file_(path), stamp_(file_.descriptor()) {}

    std::uint64_t size() const override { return stamp_.size(); }

    void copy(std::uint64_t offset, char* into, std::size_t count) override {
        if (file_.read(offset, into, count) < count) throw Refusal("The file changed while it was read");
    }

    bool changed() const { return FileStamp(file_.descriptor()) != stamp_; }

private:
    FileToRead file_;
    FileStamp stamp_;
};

/// Runs `read` over the bytes of the file, and names the file in its failures. A Misfit is the reader's own.
/// A file that changed while it was read is refused as such, whatever the reading made of it.
auto withBytes(const std::filesystem::path& path, const auto& read) {
    FileBytes file(path);
    auto result = [&] {
        try {
            return read(file);
        } catch (const Misfit&) {
            if (file.changed()) refuseChanged(path);
            throw;
        } catch (const std::runtime_error& error) {
            if (file.changed()) refuseChanged(path);
            if (dynamic_cast<const Refusal*>(&error))
                throw Refusal(fmt::format("{}: {}.", path.string(), error.what()));
            throw std::runtime_error(fmt::format("{}: {}.", path.string(), error.what()));
        }
    }();
    if (file.changed()) refuseChanged(path);
    return result;
}

}  // namespace

std::vector<Variable> readMatFile(const std::filesystem::path& path, Progress& progress) {
    return withBytes(path, [&](MatBytes& bytes) { return readMatVariables(bytes, progress); });
}

std::vector<std::string_view> readMatVariablesAmong(const std::filesystem::path& path,
                                                    std::span<const std::string_view> names) {
    return withBytes(path, [&](MatBytes& bytes) { return matVariablesAmong(bytes, names); });
}

std::size_t checkMatFile(const std::filesystem::path& path) {
    return withBytes(path, [&](MatBytes& bytes) { return checkMatFile(bytes); });
}

std::optional<Value> readMatVariable(const std::filesystem::path& path, std::string_view name,
                                     const Wanted& wanted, Progress& progress) {
    return withBytes(path, [&](MatBytes& bytes) { return readMatVariable(bytes, name, wanted, progress); });
}

std::optional<Value> readMatVariable(const std::filesystem::path& path, std::string_view name,
                                     const Wanted& wanted, Progress& progress,
                                     std::span<const std::string_view> among,
                                     std::vector<std::string_view>& held) {
    return withBytes(
        path, [&](MatBytes& bytes) { return readMatVariable(bytes, name, wanted, progress, among, held); });
}

}  // namespace brevak
