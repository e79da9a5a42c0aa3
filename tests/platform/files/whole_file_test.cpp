#include "platform/files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "platform/files/mat_file.h"
#include "platform/files/xml.h"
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

// Every writer fills its file within the one long call, and a closing during it leaves no file.
TEST(WholeFile, EveryWriteIsOneLongCallAndOneEndedDuringItLeavesNoFile) {
    const Value matrix = arma::mat(10, 10, arma::fill::ones);
    const struct {
        const char* what;
        std::function<void(const fs::path&, Progress&)> write;
    } writers[] = {
        {"whole", [](const fs::path& path, Progress& progress) { writeWholeFile(path, "new", progress); }},
        {"stream",
         [](const fs::path& path, Progress& progress) {
             streamWholeFile(
                 path, [](std::ostream& file) { file << "new"; }, progress);
         }},
        {"MAT",
         [&](const fs::path& path, Progress& progress) {
             writeMatFile(path, {{"x", matrix}}, progress);
         }},
        {"MAT, one variable",
         [&](const fs::path& path, Progress& progress) { writeMatFile(path, "x", matrix, progress); }},
        {"XML", [&](const fs::path& path, Progress& progress) { writeXmlFile(path, matrix, "x", progress); }},
    };
    for (const auto& [what, write] : writers) {
        SCOPED_TRACE(what);
        const test::ScratchFolder folder;
        const fs::path path = folder.write("kept", "old");
        ClosedDuringTheCall<Stopped> stopped;
        EXPECT_THROW(write(folder / "new", stopped), Stopped);
        ClosedDuringTheCall<Cancelled> closed;
        EXPECT_THROW(write(path, closed), Cancelled);
        EXPECT_EQ(stopped.calls + closed.calls, 2);  // each wrote its whole file, on the worker
        EXPECT_EQ(readWholeFile(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
    }
}

// Another thread of the process may wait inside a read of a stream, as a library's or a plugin's does, and
// holds that stream's lock meanwhile. Ending the process waits for no such lock, and still hands on the
// output that the program has given. The child ends itself, failing, should the end be held.
TEST(WholeFile, EndingTheProcessWaitsForNoStreamThatAnotherThreadReads) {
    const test::ScratchFolder folder;
    const test::ChildInFolder child(folder);
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(2);
            }).detach();
            int ends[2];
            if (pipe(ends) != 0 || !std::freopen((folder / "output.txt").c_str(), "w", stdout)) std::_Exit(3);
            std::FILE* unwritten = fdopen(ends[0], "r");
            std::thread([unwritten] {
                char line[16];
                std::fgets(line, sizeof line, unwritten);
            }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::cout << "given";
            std::printf(" and printed");
            endProcess();
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(child.read("output.txt"), "given and printed");
}

}  // namespace
}  // namespace brevak
