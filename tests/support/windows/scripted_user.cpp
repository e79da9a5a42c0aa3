#include "support/windows/scripted_user.h"

#include <QtWidgets>
#include <gmock/gmock.h>

namespace brevak::test {
namespace {

std::string describe(const QDialog& dialog) {
    QStringList texts{dialog.windowTitle()};
    if (!qobject_cast<const QFileDialog*>(&dialog)) {
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
    }
    return texts.join(" | ").toStdString();
}

}  // namespace

ScriptedUser::ScriptedUser() {
    qApp->installEventFilter(this);
}

void ScriptedUser::answer(const std::string& label) {
    answerWith([label](QDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text().remove('&').toStdString() == label) return button->click();
        }
        throw std::logic_error("There is no button " + label);
    });
}

void ScriptedUser::answerText(const std::string& text) {
    answerWith([text](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setTextValue(QString::fromStdString(text));
        dialog.accept();
    });
}

void ScriptedUser::answerItems(const std::vector<std::string>& items) {
    answerWith([items](QDialog& dialog) {
        const QList<QComboBox*> popups = dialog.findChildren<QComboBox*>();
        for (int i = 0; i < std::ssize(items); ++i) {
            const int position =
                i < popups.size() ? popups[i]->findText(QString::fromStdString(items[i])) : -1;
            if (position < 0) throw std::logic_error("There is no item " + items[i]);
            popups[i]->setCurrentIndex(position);
        }
        dialog.accept();
    });
}

void ScriptedUser::answerFile(const std::filesystem::path& file) {
    answerWith([file](QDialog& dialog) {
        dynamic_cast<QFileDialog&>(dialog).findChild<QLineEdit*>("fileNameEdit")->setText(file.c_str());
        dialog.done(QDialog::Accepted);
    });
}

void ScriptedUser::cancel() {
    answerWith([](QDialog& dialog) { dialog.close(); });
}

void ScriptedUser::answerWith(std::function<void(QDialog&)> action) {
    answers_.push_back(std::move(action));
}

bool ScriptedUser::eventFilter(QObject* target, QEvent* event) {
    if (event->type() != QEvent::Show || event->spontaneous()) return false;
    auto* dialog = qobject_cast<QDialog*>(target);
    if (!dialog || dialog->objectName() == "waitbar") return false;

    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box && box->standardButtons() == QMessageBox::Ok) {
        messages_.push_back(box->text().toStdString());
        lastMessageTitle_ = box->windowTitle().toStdString();
        QTimer::singleShot(0, box, [box] { box->accept(); });
    } else {
        QTimer::singleShot(0, dialog, [this, dialog] { answerNext(*dialog); });
    }
    return false;
}

void ScriptedUser::answerNext(QDialog& dialog) {
    const std::string question = questions_.emplace_back(describe(dialog));
    try {
        if (answers_.empty() && otherwise_) return otherwise_(dialog);
        if (answers_.empty()) throw std::logic_error("No answer is scripted");
        const auto action = std::move(answers_.front());
        answers_.pop_front();
        action(dialog);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what() << " in the dialog: " << question;
        dialog.reject();
    }
}

}  // namespace brevak::test
