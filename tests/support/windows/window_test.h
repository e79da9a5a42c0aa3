#pragma once

#include <QUrl>

#include "shell/frame/workspace.h"
#include "support/fixtures.h"
#include "support/windows/driver.h"
#include "support/windows/scripted_user.h"

namespace brevak::test {

/// Stands in for the desktop's viewer.
class PageViewer : public QObject {
    Q_OBJECT

public:
    PageViewer();
    ~PageViewer() override;

    /// The file names of the pages opened. Opening one that does not exist fails the test.
    std::vector<std::string> opened;

public slots:
    void open(const QUrl& page);
};

/// A fresh, seeded workspace in an empty working folder. A test must read every message that it causes and
/// use every answer that it scripts.
class WindowTest : public testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    template <class W, class... Arguments>
    Driver open(const Arguments&... arguments) {
        const Driver window(workspace.open<W>(arguments...));
        settle();
        return window;
    }

    void add(const std::string& name, const arma::mat& matrix) {
        workspace.brevakdata.append({name, matrix});
    }
    void addExample(const std::string& name) { add(name, example(name)); }
    std::vector<std::string> datasetNames() const;
    const arma::mat& lastDataset() const { return std::prev(workspace.brevakdata.end())->matrix(); }

    /// Calls `action` the next time that events are handled: during the next run that lasts, or else after
    /// it.
    static void meanwhile(std::function<void()> action);
    /// Closes the progress window of a run of `window` as soon as it shows; with a `screenshot` name, leaves
    /// a screenshot of the window with its progress window over it first.
    static void closeProgressWindowOf(QWidget& window, const std::string& screenshot = {});

    /// What the user was shown when a command saved to a file that cannot be written.
    struct FailedSave {
        std::filesystem::path file;
        std::string reason;  ///< as the message should give it
        std::vector<std::string> shown;
    };
    /// Presses `command` of `window` once for each of unwritableFiles(folder, name), each time answering its
    /// chooser with the file while a FullDisk lives, and gives what the user was shown each time.
    std::vector<FailedSave> saveToUnwritableFiles(const Driver& window, const std::string& command,
                                                  const std::string& name);

    ScratchFolder folder;
    ScriptedUser user;
    PageViewer pages;
    Workspace workspace{Random(1)};

private:
    std::filesystem::path projectFolder_ = std::filesystem::current_path();
};

}  // namespace brevak::test
