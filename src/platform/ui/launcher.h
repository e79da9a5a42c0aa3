#pragma once

#include <QObject>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>

// Brevak's own files, and programs outside it. Nothing here passes through a shell.

namespace brevak {

/// A picture, icon or page: in the working folder if it is there, else in the resource folder.
std::filesystem::path resourcePath(const std::filesystem::path& name);

/// Opens a page such as "doc/About.htm" in the desktop's viewer, without waiting. The PageOpener that lives
/// at the time receives it.
void openPage(const std::filesystem::path& name);

/// While it lives, takes the pages that openPage opens: it hands each to the desktop's viewer (xdg-open,
/// started without a shell, its output discarded) and, when that cannot start or reports a failure, shows the
/// page in a window of its own. There a page of plain text (.txt) shows line for line, titled by its first
/// line, as a page of HTML is by its title.
class PageOpener : public QObject {
    Q_OBJECT

public:
    PageOpener();
    ~PageOpener() override;
    PageOpener(const PageOpener&) = delete;
    PageOpener& operator=(const PageOpener&) = delete;

    /// The window that shows pages that no viewer took, once there has been one.
    QTextBrowser* window() const { return window_; }

public slots:
    void open(const QUrl& page);

private:
    void showHere(const QUrl& page);
    void retitle(const QUrl& shown);

    QPointer<QTextBrowser> window_;
};

/// Starts a program of the working folder and leaves it running. False when it is not there or cannot start.
[[nodiscard]] bool startProgram(const std::filesystem::path& name);

}  // namespace brevak
