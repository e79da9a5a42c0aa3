#pragma once

#include <cstddef>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>

namespace brevak {

/// The most characters of a text that a window shows of a model, such as a formula: many screens full, and
/// few enough to be made and laid out at once, whatever the size of the model.
inline constexpr std::size_t mostShownCharacters = 200'000;

/// A text that a window shows, made of terms, on one line or on several: once it holds `most` characters, the
/// terms and the lines that follow are only counted, and the text says how many were left out. So a model of
/// millions of terms or of outputs costs its window no more than a screenful.
class ShownText {
public:
    explicit ShownText(std::string text = {}, std::size_t most = mostShownCharacters)
        : text_(std::move(text)), most_(most) {}

    /// Adds the terms `first` to `end` - 1, each as `term` gives it, while the text has room, and counts
    /// those that follow without making them.
    void addTerms(std::size_t first, std::size_t end, const std::function<std::string(std::size_t)>& term) {
        std::size_t i = first;
        for (; i < end && text_.size() < most_; ++i) text_ += term(i);
        left_ += end - i;
    }

    /// Adds the lines `0` to `count` - 1 while the text has room, each its `start` and then its terms `1` to
    /// `terms`, as `term` gives term `i` of line `line`, and a line feed. The lines that follow are counted
    /// without being made; each is one of `what`, such as an output.
    void addLines(std::size_t count, std::size_t terms, std::string_view what,
                  const std::function<std::string(std::size_t line)>& start,
                  const std::function<std::string(std::size_t line, std::size_t i)>& term) {
        std::size_t line = 0;
        for (; line < count && text_.size() < most_; ++line) {
            text_ += start(line);
            addTerms(1, terms + 1, [&](std::size_t i) { return term(line, i); });
            sayTermsLeft();
            text_ += '\n';
        }
        if (line < count) {
            const std::size_t lines = count - line;
            text_ += fmt::format("... and {} more {}{} of {} term{}{}\n", lines, what, lines == 1 ? "" : "s",
                                 terms, terms == 1 ? "" : "s", lines == 1 ? "" : " each");
        }
    }

    std::string finish() {
        sayTermsLeft();
        return std::move(text_);
    }

private:
    /// Ends the terms with how many were left out, a space apart from the last one.
    void sayTermsLeft() {
        if (left_ == 0) return;
        if (!text_.ends_with(' ')) text_ += ' ';
        text_ += fmt::format("... and {} more term{}", left_, left_ == 1 ? "" : "s");
        left_ = 0;
    }

    std::string text_;
    std::size_t most_;
    std::size_t left_ = 0;
};

}  // namespace brevak
