#include "platform/files/whole_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files/mat_file.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

namespace fs = std::filesystem;

using test::FullDisk;

TEST(WholeFile, AFailedWriteIsReportedAndLeavesTheOldFileAlone) {
    const test::ScratchFolder folder;
    const fs::path path = folder.write("kept", "old");
    {
        const FullDisk fullDisk;
        // The system's reason, not a damaged file.
        const auto tooLarge =
            testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(std::strerror(EFBIG)));
        EXPECT_THAT([&] { writeWholeFile(path, std::string(600, 'x')); }, tooLarge);
        EXPECT_THAT([&] { writeMatFile(path, {{"x", arma::mat(10, 10)}}); }, tooLarge);
    }
    EXPECT_THROW(writeWholeFile(folder / "absent/file", "new"), std::runtime_error);
    EXPECT_THROW(writeWholeFile(folder.path(), "new"), std::runtime_error);
    EXPECT_EQ(readWholeFile(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

TEST(WholeFile, ReplacingKeepsLinksAndPermissions) {
    const test::ScratchFolder folder;
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(folder.write("target", "old"), ownerOnly);
    fs::create_symlink("target", folder / "link");

    writeWholeFile(folder / "link", "new");
    EXPECT_EQ(folder.read("target"), "new");
    EXPECT_EQ(fs::status(folder / "target").permissions(), ownerOnly);
}

/// Runs a long call in place and then ends the run, as a window's Progress does when the window or its
/// progress window was closed during the call.
template <class Ending>
class ClosedDuringTheCall : public Progress {
public:
    void runLong(const std::function<void()>& call) override {
        call();
        ++calls;
        throw Ending{};
    }
    int calls = 0;
};

TEST(WholeFile, AMatFileWriteEndedDuringItsCallLeavesNoFile) {
    const test::ScratchFolder folder;
    const fs::path path = folder.write("kept.mat", "old");
    ClosedDuringTheCall<Stopped> stopped;
    EXPECT_THROW(writeMatFile(folder / "new.mat", {{"x", arma::mat(10, 10)}}, stopped), Stopped);
    ClosedDuringTheCall<Cancelled> closed;
    EXPECT_THROW(writeMatFile(path, {{"x", arma::mat(10, 10)}}, closed), Cancelled);
    EXPECT_EQ(stopped.calls + closed.calls, 2);  // each wrote its whole file, on the worker
    EXPECT_EQ(readWholeFile(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace brevak
