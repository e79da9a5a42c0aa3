#include "platform/files/file_stamp.h"

#include <fmt/format.h>

#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileStamp::FileStamp(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) == 0) take(status);
}

FileStamp::FileStamp(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) take(status);
}

void FileStamp::take(const struct stat& status) {
    inode_ = status.st_ino;
    size_ = static_cast<std::uint64_t>(status.st_size);
    changed_ = nanoseconds(status.st_mtim);
    statusChanged_ = nanoseconds(status.st_ctim);
}

void refuseChanged(const std::filesystem::path& path) {
    throw Refusal(fmt::format("{}: The file changed while it was read.", path.string()));
}

}  // namespace brevak
