#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/numeric/progress.h"

// Files are written whole or not at all: the content goes into a temporary file, which then
// takes the place of the target. Every failure to write throws a WriteError. Ending the process waits for
// the write under way (endProcess).
//
// Every write fills its temporary file in one long call of the Progress that it is given (`runLong`), under a
// progress window that names the file: a window's Progress runs it on a worker while the windows repaint, so
// that no write holds a window however large its file. The temporary file takes the target's place on the
// owning thread once the call has returned, and not at all when the window or its progress window was closed
// meanwhile. So the content that a write is handed must stay as it is until the write returns, and the code
// that fills the file touches nothing else: no Progress, no window.

namespace brevak {

/// A file that could not be written: the text names the file and gives the system's reason.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An ordinary file open for reading, closed when this ends. A folder, a pipe or a device is refused, as
/// reading one could fail, block or never end. A file that cannot be opened is refused with the system's
/// reason, such as "Permission denied", and one that is missing with "File does not exist". Each refusal is
/// a std::runtime_error that names the file.
class FileToRead {
public:
    explicit FileToRead(const std::filesystem::path& path);
    ~FileToRead();
    FileToRead(const FileToRead&) = delete;
    FileToRead& operator=(const FileToRead&) = delete;

    int descriptor() const { return descriptor_; }

    /// Reads `count` bytes from `offset` on into `into`, and gives how many it read: fewer only at the end of
    /// the file. Throws a std::system_error with the system's reason when it cannot.
    std::size_t read(std::uint64_t offset, char* into, std::size_t count) const;

private:
    int descriptor_;
};

std::string readWholeFile(const std::filesystem::path& path);

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes,
                    Progress& progress = Progress::none());

/// For content that is too large to build in memory first.
void streamWholeFile(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write,
                     Progress& progress = Progress::none());

/// For writers that open the file themselves: `fill` is given an empty file, and throws if it fails.
/// A write-protected target is refused; one that is replaced keeps its permissions and symbolic links.
void replaceFile(const std::filesystem::path& path,
                 const std::function<void(const std::filesystem::path& temporary)>& fill,
                 Progress& progress = Progress::none());

/// Ends the process without unwinding, as when the program quits while a call that nothing can stop runs on
/// a worker thread: at once, or, while a file is being written, as soon as that write has ended, so that the
/// file is whole and no temporary file is left. Meanwhile the write goes on (endsAfterWrite), and any other
/// write that would begin throws Cancelled instead. Output already given reaches its stream. Should the write
/// fail, `showFailure` is given its error before the process ends, with EXIT_FAILURE. A write that the user
/// stopped before, which unwinds with Cancelled or Stopped, leaves no file, and the process ends with
/// EXIT_SUCCESS.
void endProcess(std::function<void(const std::exception&)> showFailure = {});

/// Whether endProcess waits for a write under way, whose run must then go on to its end, though its window
/// has been closed.
bool endsAfterWrite();

}  // namespace brevak
