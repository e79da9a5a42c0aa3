#include "platform/ui/launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QTextBrowser>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace brevak {
namespace {

/// A page of plain text, rather than of markup: told by what the file is, its extension.
bool isPlainText(const QUrl& page) {
    return QFileInfo(page.path()).suffix().compare("txt", Qt::CaseInsensitive) == 0;
}

/// A plain text page as a page of markup that shows it as it is written: line for line, in a fixed font that
/// keeps its tables aligned. Its first line, the page's heading, gives its title, in the form of the titles
/// of Brevak's other pages.
QString asMarkup(const QString& text) {
    const QString heading = text.section('\n', 0, 0).trimmed();
    return "<html><head><title>" + (heading.isEmpty() ? "" : "Brevak - " + heading.toHtmlEscaped()) +
           "</title></head><body><pre style=\"white-space: pre-wrap\">" + text.toHtmlEscaped() +
           "</pre></body></html>";
}

/// The window that shows the pages that no viewer took.
class PageWindow : public QTextBrowser {
protected:
    QVariant loadResource(int type, const QUrl& name) override {
        QVariant content = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || !isPlainText(name) || !content.isValid()) return content;
        return asMarkup(QString::fromUtf8(content.toByteArray()));
    }
};

}  // namespace

std::filesystem::path resourcePath(const std::filesystem::path& name) {
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    // The build folder has share/ beside the program; an installation has it beside bin/.
    for (const std::filesystem::path& folder :
         {std::filesystem::path("."), program / "share/brevak", program / "../share/brevak"}) {
        const QFileInfo file(toText(folder / name));
        if (file.exists()) return file.canonicalFilePath().toStdString();
    }
    return name;
}

void openPage(const std::filesystem::path& name) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(toText(resourcePath(name))).absoluteFilePath()));
}

PageOpener::PageOpener() {
    QDesktopServices::setUrlHandler("file", this, "open");
}

PageOpener::~PageOpener() {
    QDesktopServices::unsetUrlHandler("file");
    delete window_;
}

void PageOpener::open(const QUrl& page) {
    // The viewer may run for as long as the page is read, so its end is awaited by signal, never here.
    auto* viewer = new QProcess(this);
    // What the viewer prints is for no one here: without a browser, xdg-open lists each one it tried.
    viewer->setStandardOutputFile(QProcess::nullDevice());
    viewer->setStandardErrorFile(QProcess::nullDevice());
    connect(viewer, &QProcess::errorOccurred, this, [this, viewer, page](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        showHere(page);
        viewer->deleteLater();
    });
    connect(viewer, &QProcess::finished, this, [this, viewer, page](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) showHere(page);
        viewer->deleteLater();
    });
    viewer->start("xdg-open", {page.toString()});
}

void PageOpener::showHere(const QUrl& page) {
    const bool fresh = !window_;
    if (fresh) {
        window_ = new PageWindow;
        window_->setObjectName("Brevak-Page");
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setOpenExternalLinks(true);
        window_->resize(800, 600);
        // Its title says where the page is, also for a page reached by a link. The signal comes before the
        // window's own source() is the new page.
        connect(window_, &QTextBrowser::sourceChanged, this, &PageOpener::retitle);
    }
    const QString file = page.toLocalFile();
    if (QFileInfo::exists(file)) {
        // The same page again is read again: something else may have been shown in between.
        window_->source() == page ? window_->reload() : window_->setSource(page);
    } else {
        // Never nothing: at the least, where the page was looked for.
        window_->setPlainText(file + ": File does not exist");
        window_->setWindowTitle(page.fileName());
    }
    // A new page window opens in the middle of the screen, one shown already comes forward where it is.
    if (fresh) {
        centrefig(window_);
    } else {
        bringForward(window_);
    }
}

void PageOpener::retitle(const QUrl& shown) {
    const QString title = window_->documentTitle();
    window_->setWindowTitle((title.isEmpty() ? shown.fileName() : title) + " - " + shown.toLocalFile());
}

bool startProgram(const std::filesystem::path& name) {
    const QFileInfo program(toText(name));
    return program.isFile() && QProcess::startDetached(program.absoluteFilePath(), {});
}

}  // namespace brevak
