#pragma once

#include <cstdint>
#include <filesystem>
#include <sys/stat.h>

// A file that another program truncates or rewrites while it is read gives a mixture of two files, or less
// than its size promised: a reader compares the file's stamp at its start and at its end.

namespace brevak {

/// What the system says of a file that changes whenever it is written: its identity, size and times.
class FileStamp {
public:
    /// Of the file that `descriptor` reads.
    explicit FileStamp(int descriptor);
    /// Of the file that `path` names; a file that is not there has the stamp of none.
    explicit FileStamp(const std::filesystem::path& path);

    bool operator==(const FileStamp&) const = default;

    /// In bytes; 0 for a file of the system's own, such as one under /proc, whose size shows only as read.
    std::uint64_t size() const { return size_; }

private:
    void take(const struct stat& status);

    ino_t inode_ = 0;
    std::uint64_t size_ = 0;
    std::int64_t changed_ = 0;  ///< the time of the last write, in nanoseconds
    std::int64_t statusChanged_ = 0;
};

/// Refuses the file at `path`, naming it, because it changed while it was read.
[[noreturn]] void refuseChanged(const std::filesystem::path& path);

}  // namespace brevak
