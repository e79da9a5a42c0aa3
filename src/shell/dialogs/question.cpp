#include "shell/dialogs/question.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <iostream>

#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/ui/launcher.h"

namespace brevak {
namespace {

struct IndexedIcon {
    arma::mat questIconData;  ///< rows of the colour map, from 1
    arma::mat questIconMap;   ///< red, green and blue from 0 to 1

    static void fields(auto& self, auto&& field) {
        field("questIconData", self.questIconData, SizedBy{Size::atMost(1024), Size::atMost(1024)});
        field("questIconMap", self.questIconMap, SizedBy{Size::atMost(256), 3});
    }
};

QPixmap questionIcon() {
    constexpr double backgroundEntry = 256;
    Record variables;
    for (Variable& variable : readMatFile(resourcePath("dialogicons.mat"))) {
        variables.add(variable.name, std::move(variable.value));
    }
    const auto [entries, colours] = fromValue<IndexedIcon>(variables);

    QImage image(static_cast<int>(entries.n_cols), static_cast<int>(entries.n_rows), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!(entries(y, x) >= 1 && entries(y, x) < backgroundEntry)) continue;
            const auto row = static_cast<arma::uword>(entries(y, x)) - 1;
            const auto channel = [&map = colours, row](int index) {
                return static_cast<float>(map(row, index));
            };
            image.setPixelColor(x, y, QColor::fromRgbF(channel(0), channel(1), channel(2)));
        }
    }
    return QPixmap::fromImage(image);
}

QLayout* questionRow(const QString& question) {
    constexpr int wrapColumns = 75;
    auto* icon = new QLabel;
    icon->setObjectName("IconAxes");
    try {
        icon->setPixmap(questionIcon());
    } catch (const std::exception& error) {
        // The question is asked all the same: without it the user could not even quit.
        std::cerr << "Warning: " << error.what() << '\n';
    }

    auto* text = new QLabel(question);
    text->setObjectName("Question");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    const QFontMetrics metrics = text->fontMetrics();
    text->setMinimumWidth(
        std::min(metrics.size(0, question).width() + 4, wrapColumns * metrics.averageCharWidth()));

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon);
    row->addWidget(text, 1);
    return row;
}

}  // namespace

QString brevakquestdlg(Window& owner, const QString& question, const QString& title,
                       const QStringList& labels, const QString& defaultLabel) {
    QDialog dialog(&owner);
    dialog.setObjectName(title);
    dialog.setWindowTitle(title);
    dialog.setModal(true);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(questionRow(question));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);

    if (!labels.contains(defaultLabel)) {
        std::cerr << "Warning: Default string does not match any button string name.\n";
        dialog.setFocus();
    }
    QString answer;
    buttons->setSpacing(8);
    buttons->addStretch();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(QString(labels[i]).replace('&', "&&"));  // a name has no mnemonic
        button->setObjectName(QString("Btn%1").arg(i + 1));
        button->setAutoDefault(labels.contains(defaultLabel));
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&, i] {
            answer = labels[i];
            dialog.accept();
        });
        if (labels[i] != defaultLabel) continue;
        button->setStyleSheet("font-weight: bold");
        button->setDefault(true);
        button->setFocus();
    }
    buttons->addStretch();

    centrefig(&dialog);
    owner.waitFor(dialog);
    return answer;
}

}  // namespace brevak
