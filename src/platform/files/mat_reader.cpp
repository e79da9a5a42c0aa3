#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/mat_check.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/files/whole_file.h"

namespace brevak {
namespace {

/// The bytes of a file, mapped rather than read: what a reader passes over is never loaded.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path) {
        openToRead(path);  // refuses a missing file, a folder or a pipe
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (descriptor >= 0 && ::fstat(descriptor, &status) == 0 && status.st_size > 0) {
            size_ = static_cast<std::size_t>(status.st_size);
            void* bytes = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (bytes != MAP_FAILED) data_ = static_cast<const char*>(bytes);
        }
        if (descriptor >= 0) ::close(descriptor);
        if (descriptor < 0 || (size_ > 0 && !data_)) {
            throw std::runtime_error(path.string() + ": Error while reading file");
        }
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

/// Runs `read` over the bytes of the file, and names the file in its failures. A Misfit is the reader's own.
auto withBytes(const std::filesystem::path& path, const auto& read) {
    const MappedFile file(path);
    try {
        return read(file.bytes());
    } catch (const Misfit&) {
        throw;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(fmt::format("{}: {}.", path.string(), error.what()));
    }
}

}  // namespace

std::vector<Variable> readMatFile(const std::filesystem::path& path, Progress& progress) {
    return withBytes(path, [&](std::string_view bytes) { return readMatVariables(bytes, progress); });
}

std::optional<Value> readMatVariable(const std::filesystem::path& path, std::string_view name, Wanted wanted,
                                     Progress& progress) {
    return withBytes(path,
                     [&](std::string_view bytes) { return readMatVariable(bytes, name, wanted, progress); });
}

}  // namespace brevak
