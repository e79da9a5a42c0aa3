#include "platform/ui/look.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <map>

#include "platform/ui/launcher.h"

namespace brevak {
namespace {

constexpr const char* styleSheet = R"(
    QGroupBox {
        background: white; border: 1px solid #d3d9e0; border-radius: 6px;
        padding-top: 20px; font-weight: bold;
    }
    QGroupBox::title { subcontrol-origin: padding; left: 9px; top: 6px; color: #1d4e7c; }
    QGroupBox::title:disabled { color: #98a1ab; }
    QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
    QListView { outline: 0; }
    QLineEdit:read-only { background: #f3f5f8; border: 1px solid #d3d9e0; border-radius: 2px; padding: 2px; }
    QPushButton[role="primary"] {
        background: #2468a5; color: white; font-weight: bold;
        border: 1px solid #1d568a; border-radius: 3px; padding: 4px 16px;
    }
    QPushButton[role="primary"]:hover, QPushButton[role="primary"]:focus { background: #2f7bbf; }
    QPushButton[role="primary"]:pressed { background: #1d568a; }
    QPushButton[role="primary"]:disabled { background: #c3cfdb; border-color: #b4c0cc; }
    QLabel[role="status"] { border-top: 1px solid #d3d9e0; padding-top: 5px; color: #39434e; }
    QLabel[role="value"] { font-weight: bold; }
    QLabel[role="hint"] { color: #66717d; }
)";

/// The Fusion style, which makes each standard icon once. It decodes the images of an icon each time that it
/// is asked for one, and a file chooser asks for its five buttons' icons whenever it opens: that was half of
/// what opening a chooser cost.
class KeptIcons : public QProxyStyle {
public:
    KeptIcons() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        // An option may give another direction or palette; without one, the icon follows the application's
        // direction alone.
        if (option) return QProxyStyle::standardIcon(icon, option, widget);
        const auto key = std::pair{icon, QGuiApplication::layoutDirection()};
        auto kept = kept_.find(key);
        if (kept == kept_.end())
            kept = kept_.emplace(key, QProxyStyle::standardIcon(icon, option, widget)).first;
        return kept->second;
    }

private:
    mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> kept_;
};

}  // namespace

void applyLook() {
    QApplication::setStyle(new KeptIcons);
    QPalette palette(QColor(0xf4f6f8), QColor(0xedf0f4));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, QColor(0x1c232b));
        palette.setColor(QPalette::Disabled, role, QColor(0x98a1ab));
    }
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf3f5f8));
    palette.setColor(QPalette::AlternateBase, QColor(0xf6f8fa));
    palette.setColor(QPalette::PlaceholderText, QColor(0x98a1ab));
    palette.setColor(QPalette::Highlight, QColor(0x2468a5));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
    qApp->setStyleSheet(styleSheet);
    QApplication::setWindowIcon(QIcon(QString::fromStdString(resourcePath("icon.png"))));
}

}  // namespace brevak
