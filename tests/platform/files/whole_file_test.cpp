#include "platform/files/whole_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "platform/files/mat_file.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

namespace fs = std::filesystem;

/// While this lives, no file can grow beyond a few hundred bytes.
class FullDisk {
public:
    FullDisk() : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &limit_);
        const rlimit small{500, limit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    void (*handler_)(int);
    rlimit limit_{};
};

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

}  // namespace
}  // namespace brevak
