#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevak {

/// Ends a run that our own checks refuse, with a reason that the user can act on: a typed number out of
/// range, unsuitable data, data that lead nowhere, or a training that gave nothing worth keeping. It, or a
/// type made from it, is what our checks throw for such causes; a call that breaks a function's own contract
/// is a std::logic_error, whose text is for the console. Windows that show a fixed text for a failed run add
/// a refusal's reason to it.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The most characters of a value that a refusal quotes.
inline constexpr std::size_t mostQuoted = 60;

/// A value as a refusal quotes it: its first line, of at most mostQuoted characters, and "..." where more
/// follows, so that no message grows with what a file or a user gave.
std::string quotedLine(std::string_view value);

}  // namespace brevak
