#include "platform/files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/numeric/progress.h"

namespace brevak {
namespace {

namespace fs = std::filesystem;

/// The writes of the process, all on its owning thread, and whether the process ends once they have.
struct Writes {
    int underWay = 0;
    bool endAfter = false;
    bool failed = false;  ///< a write that the end waited for
    std::function<void(const std::exception&)> showFailure;
};
Writes writes;

[[noreturn]] void endNow(int status) {
    // Only the streams that the program writes: every other stream's lock may be held by a thread that
    // waits inside a read of it, and would hold the end for as long.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    // Without unwinding or destructors: a worker thread may still be inside a library call that uses them.
    std::_Exit(status);
}

/// One write, from before its temporary file is made until it has taken the target's place or failed.
class WriteUnderWay {
public:
    WriteUnderWay() {
        if (writes.endAfter) throw Cancelled{};
        ++writes.underWay;
    }
    ~WriteUnderWay() {
        if (--writes.underWay > 0 || !writes.endAfter) return;
        // A write that unwinds with Cancelled or Stopped was given up by the user before the end came, by
        // closing its window or its progress window, so that it leaves no file as asked: no failure.
        endNow(writes.failed ? EXIT_FAILURE : EXIT_SUCCESS);
    }
    WriteUnderWay(const WriteUnderWay&) = delete;
    WriteUnderWay& operator=(const WriteUnderWay&) = delete;

    /// Shows the failure before it unwinds, when the process ends once this write has: the write's window is
    /// closed, and the end leaves nobody to show it.
    void failed(const std::exception& error) const {
        if (!writes.endAfter) return;
        writes.failed = true;
        if (writes.showFailure) writes.showFailure(error);
    }
};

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

/// Waits until the bytes of `file` lie on the disk. Before it takes the target's place, so that a failure of
/// the machine leaves the old file or the new one, never an empty one; and on the writing thread, so that the
/// system's own writing of a large file does not fall later on the window's thread, where a small sync of
/// any other file, as every file chooser makes of its settings, would wait behind it for seconds.
void settleOnDisk(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throwLastError();
    const int synced = ::fdatasync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // A file system that cannot sync, such as some of the network's, has no more to settle.
    if (synced != 0 && error != EINVAL && error != ENOTSUP) {
        errno = error;
        throwLastError();
    }
}

void replaceTarget(const fs::path& target, const std::function<void(const fs::path&)>& fill,
                   Progress& progress, std::string_view shownName) {
    const fs::file_status old = fs::status(target);
    if (fs::exists(old)) {
        // A rename would replace a device or a protected file without complaint.
        if (!fs::is_regular_file(old)) throw std::runtime_error("Not an ordinary file");
        if (access(target.c_str(), W_OK) != 0) throwLastError();
    }
    const TemporaryFile temporary(target.parent_path());
    {
        const Waitbar bar(progress, fmt::format("Writing the file {}...", shownName));
        // runLong throws for a closing, so the temporary file is then removed, not renamed.
        progress.runLong([&] {
            fill(temporary.path());
            settleOnDisk(temporary.path());
        });
    }
    if (fs::exists(old)) {
        std::error_code ignored;  // some file systems have no permissions
        fs::permissions(temporary.path(), old.permissions(), ignored);
    }
    fs::rename(temporary.path(), target);
}

WriteError writingError(const fs::path& path, std::string_view reason) {
    return WriteError(fmt::format("{}: Cannot write the file. {}.", path.string(), reason));
}

/// Refuses to read `path` for the system's `error`.
[[noreturn]] void refuseToRead(const fs::path& path, int error) {
    // A path that goes on through an ordinary file names no file either.
    const bool missing = error == ENOENT || error == ENOTDIR;
    throw std::runtime_error(path.string() + ": " +
                             (missing ? "File does not exist" : std::generic_category().message(error)));
}

}  // namespace

FileToRead::FileToRead(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) refuseToRead(path, errno);
    if (S_ISDIR(status.st_mode)) refuseToRead(path, EISDIR);
    // Only an ordinary file is opened at all: opening some devices does something.
    if (!S_ISREG(status.st_mode)) throw std::runtime_error(path.string() + ": Not a regular file");
    // Should a pipe have taken the file's place since, its opening does not wait for a writer; nor does a
    // reading wait for what a file of the system's own, such as /proc/kmsg, has yet to hold.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor_ < 0) refuseToRead(path, errno);
}

FileToRead::~FileToRead() {
    ::close(descriptor_);
}

std::size_t FileToRead::read(std::uint64_t offset, char* into, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t part =
            ::pread(descriptor_, into + done, count - done, static_cast<off_t>(offset + done));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) throw std::system_error(errno, std::generic_category(), "Error while reading file");
        if (part == 0) break;
        done += static_cast<std::size_t>(part);
    }
    return done;
}

std::string readWholeFile(const fs::path& path) {
    const FileToRead file(path);
    std::string bytes(fs::file_size(path), '\0');
    if (file.read(0, bytes.data(), bytes.size()) != bytes.size()) {
        throw std::runtime_error(path.string() + ": Error while reading file");
    }
    return bytes;
}

void writeWholeFile(const fs::path& path, std::string_view bytes, Progress& progress) {
    streamWholeFile(
        path, [&](std::ostream& file) { file << bytes; }, progress);
}

void streamWholeFile(const fs::path& path, const std::function<void(std::ostream&)>& write,
                     Progress& progress) {
    replaceFile(
        path,
        [&](const fs::path& temporary) {
            errno = 0;
            std::ofstream file(temporary, std::ios::binary);
            write(file);
            file.close();
            if (!file) throwLastError();
        },
        progress);
}

void replaceFile(const fs::path& path, const std::function<void(const fs::path&)>& fill, Progress& progress) {
    const WriteUnderWay write;
    try {
        try {
            replaceTarget(fs::weakly_canonical(path), fill, progress, path.filename().string());
        } catch (const std::system_error& error) {
            throw writingError(path, error.code().message());
        } catch (const std::runtime_error& error) {
            throw writingError(path, error.what());
        }
    } catch (const std::exception& error) {
        write.failed(error);
        throw;
    }
}

void endProcess(std::function<void(const std::exception&)> showFailure) {
    if (writes.underWay == 0) endNow(EXIT_SUCCESS);
    writes.endAfter = true;
    writes.showFailure = std::move(showFailure);
}

bool endsAfterWrite() {
    return writes.endAfter;
}

}  // namespace brevak
