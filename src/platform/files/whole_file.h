#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

// Files are written whole or not at all: the content goes into a temporary file, which then
// takes the place of the target. Every failure to write throws a WriteError.

namespace brevak {

/// A file that could not be written: the text names the file and gives the system's reason.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string readWholeFile(const std::filesystem::path& path);

/// For a file that is too large to hold in memory. Refuses a folder or a pipe.
std::ifstream openToRead(const std::filesystem::path& path);

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

/// For content that is too large to build in memory first.
void streamWholeFile(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write);

/// For writers that open the file themselves: `fill` is given an empty file, and throws if it fails.
/// A write-protected target is refused; one that is replaced keeps its permissions and symbolic links.
void replaceFile(const std::filesystem::path& path,
                 const std::function<void(const std::filesystem::path& temporary)>& fill);

}  // namespace brevak
