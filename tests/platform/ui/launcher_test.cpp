#include "platform/ui/launcher.h"

#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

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
    // No viewer at all, one that fails, and one that takes the page. What a viewer prints stays out of
    // Brevak's own output, as xdg-open's list of the browsers that it tried.
    for (const auto& [viewer, shownHere] :
         {std::pair<const char*, bool>{nullptr, true},
          {"#!/bin/sh\necho \"viewer: $1\"\necho \"viewer: no browser\" >&2\nexit 3\n", true},
          {"#!/bin/sh\necho \"viewer: $1\"\nexit 0\n", false}}) {
        const fs::path programs = folder / "bin";
        fs::remove_all(programs);
        fs::create_directory(programs);
        if (viewer) {
            folder.write("bin/xdg-open", viewer);
            fs::permissions(programs / "xdg-open", fs::perms::owner_all);
        }
        const SearchPath path(programs);
        const PageOpener opener;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        openPage(page);
        awaitViewers(opener);
        const std::string printed =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_THAT(printed, testing::Not(testing::HasSubstr("viewer:"))) << (viewer ? viewer : "no viewer");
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

    // A link followed, here by keys as a person may, retitles the window with the page it leads to.
    QTest::keyClick(opener.window(), Qt::Key_Tab);
    QTest::keyClick(opener.window(), Qt::Key_Return);
    EXPECT_THAT(opener.window()->windowTitle().toStdString(), testing::EndsWith("brevakv6.htm"));
    EXPECT_EQ(
        opener.window()->windowTitle().toStdString(),
        opener.window()->documentTitle().toStdString() + " - " + resourcePath("doc/brevakv6.htm").string());

    // The one window shows each page asked for, the same again after another.
    openPage(folder / "absent.htm");
    openPage("doc/getstarted.htm");
    awaitViewers(opener);
    EXPECT_THAT(opener.window()->toPlainText().toStdString(), testing::HasSubstr("A first model"));
    EXPECT_THAT(opener.window()->windowTitle().toStdString(), testing::EndsWith("getstarted.htm"));
}

TEST(Launcher, APlainTextPageKeepsItsLinesAndIsTitledByItsFirst) {
    const test::ScratchFolder folder;
    const SearchPath path(folder.path());
    const PageOpener opener;
    for (const auto& [page, title] :
         {std::pair{"doc/integrategui.txt", "Brevak - ECF integration"},
          {"doc/ecfga.txt", "Brevak - The genome of the genetic algorithm for ECF"}}) {
        openPage(page);
        awaitViewers(opener);
        ASSERT_NE(opener.window(), nullptr);
        const fs::path file = resourcePath(page);
        EXPECT_EQ(opener.window()->windowTitle().toStdString(), title + (" - " + file.string()));
        std::ifstream text(file);
        EXPECT_EQ(opener.window()->toPlainText().toStdString() + '\n',
                  std::string(std::istreambuf_iterator<char>(text), {}));
        test::Driver(*opener.window()).screenshot(fs::path(page).stem().string() + "_page");
    }
}

}  // namespace
}  // namespace brevak
