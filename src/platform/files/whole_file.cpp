#include "platform/files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <system_error>
#include <unistd.h>

namespace brevak {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwLastError() {
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category());
}

/// A new, empty file that is removed again unless it has been renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& folder)
        : path_(folder / fmt::format(".brevak-{}-{:08x}.tmp", getpid(), std::random_device()())) {
        std::FILE* file = std::fopen(path_.c_str(), "wx");
        if (!file) throwLastError();
        std::fclose(file);
    }
    ~TemporaryFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void replaceTarget(const fs::path& target, const std::function<void(const fs::path&)>& fill) {
    const fs::file_status old = fs::status(target);
    if (fs::exists(old)) {
        // A rename would replace a device or a protected file without complaint.
        if (!fs::is_regular_file(old)) throw std::runtime_error("Not an ordinary file");
        if (access(target.c_str(), W_OK) != 0) throwLastError();
    }
    const TemporaryFile temporary(target.parent_path());
    fill(temporary.path());
    if (fs::exists(old)) {
        std::error_code ignored;  // some file systems have no permissions
        fs::permissions(temporary.path(), old.permissions(), ignored);
    }
    fs::rename(temporary.path(), target);
}

WriteError writingError(const fs::path& path, std::string_view reason) {
    return WriteError(fmt::format("{}: Cannot write the file. {}.", path.string(), reason));
}

}  // namespace

std::ifstream openToRead(const fs::path& path) {
    std::error_code ignored;
    const fs::file_status status = fs::status(path, ignored);
    // A pipe or a device could block or never end. A folder, like a missing file, cannot be opened.
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
        throw std::runtime_error(path.string() + ": Not a regular file");
    std::ifstream file;
    if (fs::is_regular_file(status)) file.open(path, std::ios::binary);
    if (!file.is_open()) throw std::runtime_error(path.string() + ": File does not exist");
    return file;
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream file = openToRead(path);
    std::string bytes(fs::file_size(path), '\0');
    if (!file.read(bytes.data(), std::ssize(bytes))) {
        throw std::runtime_error(path.string() + ": Error while reading file");
    }
    return bytes;
}

void writeWholeFile(const fs::path& path, std::string_view bytes) {
    streamWholeFile(path, [&](std::ostream& file) { file << bytes; });
}

void streamWholeFile(const fs::path& path, const std::function<void(std::ostream&)>& write) {
    replaceFile(path, [&](const fs::path& temporary) {
        errno = 0;
        std::ofstream file(temporary, std::ios::binary);
        write(file);
        file.close();
        if (!file) throwLastError();
    });
}

void replaceFile(const fs::path& path, const std::function<void(const fs::path&)>& fill) {
    try {
        replaceTarget(fs::weakly_canonical(path), fill);
    } catch (const std::system_error& error) {
        throw writingError(path, error.code().message());
    } catch (const std::runtime_error& error) {
        throw writingError(path, error.what());
    }
}

}  // namespace brevak
