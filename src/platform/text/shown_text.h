#pragma once

#include <cstddef>
#include <fmt/format.h>
#include <string>
#include <string_view>

namespace brevak {

/// The most characters of a text that a window shows of a model, such as a formula: many screens full, and
/// few enough to be made and laid out at once, whatever the size of the model.
inline constexpr std::size_t mostShownCharacters = 200'000;

/// A text that a window shows, made of terms: once it holds `most` characters, the terms that follow are
/// only counted, and the text ends by saying how many were left out. So a model of millions of terms costs
/// its window no more than a screenful.
class ShownText {
public:
    explicit ShownText(std::string text = {}, std::size_t most = mostShownCharacters)
        : text_(std::move(text)), most_(most) {}

    /// Whether further terms are only counted: a loop may then count them with `leaveOut`.
    bool full() const { return text_.size() >= most_; }
    void add(std::string_view term) {
        if (full()) {
            ++left_;
        } else {
            text_ += term;
        }
    }
    void leaveOut(std::size_t terms) { left_ += terms; }

    std::string finish() {
        if (left_ != 0) text_ += fmt::format("... and {} more term{}", left_, left_ == 1 ? "" : "s");
        return std::move(text_);
    }

private:
    std::string text_;
    std::size_t most_;
    std::size_t left_ = 0;
};

}  // namespace brevak
