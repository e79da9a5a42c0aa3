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

/// A text that a window shows, made of terms: once it holds `most` characters, the terms that follow are
/// only counted, and the text ends by saying how many were left out. So a model of millions of terms costs
/// its window no more than a screenful.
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
