#pragma once

#include <QDialog>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brevak::test {

/// Reads and closes every message box, and answers every other dialog from a script. Queue the answers, in
/// order, before the command that asks; a dialog for which there is none fails the test.
class ScriptedUser : public QObject {
public:
    ScriptedUser();

    /// Presses the button with this label.
    void answer(const std::string& label);
    /// Types into an input dialog and confirms.
    void answerText(const std::string& text);
    /// Picks one item per popup, from the first, and confirms.
    void answerItems(const std::vector<std::string>& items);
    /// Names a file in a chooser and confirms.
    void answerFile(const std::filesystem::path& file);
    /// Closes the dialog.
    void cancel();
    void answerWith(std::function<void(QDialog&)> action);

    /// How to answer once the script has run out, instead of failing.
    void otherwise(std::function<void(QDialog&)> action) { otherwise_ = std::move(action); }

    /// The texts of the message boxes shown since the last call, and the title of the last box of all.
    std::vector<std::string> messages() { return std::exchange(messages_, {}); }
    const std::string& lastMessageTitle() const { return lastMessageTitle_; }
    /// The other dialogs answered since the last call, each as its title and its texts, joined by " | ".
    std::vector<std::string> questions() { return std::exchange(questions_, {}); }
    /// Forgets the answers that no dialog asked for, and says how many there were.
    std::size_t dropUnusedAnswers() { return std::exchange(answers_, {}).size(); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    void answerNext(QDialog& dialog);

    std::deque<std::function<void(QDialog&)>> answers_;
    std::function<void(QDialog&)> otherwise_;
    std::vector<std::string> messages_;
    std::vector<std::string> questions_;
    std::string lastMessageTitle_;
};

}  // namespace brevak::test
