#include "platform/ui/launcher.h"

#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>

#include "support/fixtures.h"
#include "support/windows/driver.h"

namespace brevak {
namespace {

namespace fs = std::filesystem;

/// Until the viewers that `opener` started have ended.
void awaitViewers(const PageOpener& opener) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.findChildren<QProcess*>().isEmpty(); }, 10'000));
}

/// While this lives, the programs found on the path are those of `folder` alone.
class SearchPath {
public:
    explicit SearchPath(const fs::path& folder) : old_(qgetenv("PATH")) { qputenv("PATH", folder.c_str()); }
    ~SearchPath() { qputenv("PATH", old_); }
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

private:
    QByteArray old_;
};

TEST(Launcher, APageThatNoViewerTakesShowsInAWindowOfItsOwn) {
    const test::ScratchFolder folder;
    const fs::path page =
        folder.write("page.htm", "<html><head><title>A page</title></head><body>Read me</body>");
    // No viewer at all, one that fails, and one that takes the page.
    for (const auto& [viewer, shownHere] : {std::pair<const char*, bool>{nullptr, true},
                                            {"#!/bin/sh\necho \"$1\" >&2\nexit 3\n", true},
                                            {"#!/bin/sh\nexit 0\n", false}}) {
        const fs::path programs = folder / "bin";
        fs::remove_all(programs);
        fs::create_directory(programs);
        if (viewer) {
            folder.write("bin/xdg-open", viewer);
            fs::permissions(programs / "xdg-open", fs::perms::owner_all);
        }
        const SearchPath path(programs);
        const PageOpener opener;
        openPage(page);
        awaitViewers(opener);
        QTextBrowser* window = opener.window();
        ASSERT_EQ(window != nullptr, shownHere) << (viewer ? viewer : "no viewer");
        if (!window) continue;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), "A page - " + page.string());
        EXPECT_THAT(window->toPlainText().toStdString(), testing::HasSubstr("Read me"));
    }
}

TEST(Launcher, AMissingPageSaysWhereItWasLookedFor) {
    const test::ScratchFolder folder;
    const SearchPath path(folder.path());
    const PageOpener opener;
    openPage(folder / "absent.htm");
    awaitViewers(opener);
    ASSERT_NE(opener.window(), nullptr);
    EXPECT_THAT(opener.window()->toPlainText().toStdString(),
                testing::HasSubstr((folder / "absent.htm").string()));

    // A page of Brevak's own, with its pictures and links.
    openPage("doc/getstarted.htm");
    awaitViewers(opener);
    EXPECT_THAT(opener.window()->windowTitle().toStdString(), testing::EndsWith("getstarted.htm"));
    test::Driver(*opener.window()).screenshot("page_window");

    // The one window shows each page asked for, the same again after another.
    openPage(folder / "absent.htm");
    openPage("doc/getstarted.htm");
    awaitViewers(opener);
    EXPECT_THAT(opener.window()->toPlainText().toStdString(), testing::HasSubstr("A first model"));
    EXPECT_THAT(opener.window()->windowTitle().toStdString(), testing::EndsWith("getstarted.htm"));
}

}  // namespace
}  // namespace brevak
