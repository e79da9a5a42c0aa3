#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/value.h"
#include "platform/files/wanted.h"
#include "platform/numeric/progress.h"

// Level 5 MAT-files. A damaged file, or one that changes while it is read, throws a Refusal that names it; a
// variable that is not of the kind wanted throws a Misfit, which names the field but not the file.

namespace brevak {

struct Variable {
    std::string name;
    Value value;
};

/// The variables in the order of the file, compressed or not. Numbers of every class become doubles, and a
/// text of several rows becomes a list of its rows. Refuses a damaged file, and what a Value cannot hold:
/// sparse, complex or more than two-dimensional arrays, and objects. Pulses `progress` while a large
/// variable is read, and shows its progress window over the bytes of the file; closing it stops the reading.
std::vector<Variable> readMatFile(const std::filesystem::path& path, Progress& progress = Progress::none());

/// The value of the variable `name` alone, or of the first variable for an empty name, whatever the others
/// hold: they are passed over by their sizes, unread. Nothing when there is no such variable. Another kind
/// than `wanted`, anywhere within the variable, is refused from the class and dimensions of its array, before
/// any of its content is read, and so are dimensions other than those that sizes in its record give; fields
/// that `wanted` lacks are passed over.
std::optional<Value> readMatVariable(const std::filesystem::path& path, std::string_view name,
                                     const Wanted& wanted = Wanted::Anything,
                                     Progress& progress = Progress::none());

/// The same, and where there is no such variable, which of `among` name a variable of the file, in their
/// order, as readMatVariablesAmong gives them, from the same walk over the file.
std::optional<Value> readMatVariable(const std::filesystem::path& path, std::string_view name,
                                     const Wanted& wanted, Progress& progress,
                                     std::span<const std::string_view> among,
                                     std::vector<std::string_view>& held);

/// Those of `names` that name a variable of the file, in their order; the arrays are passed over unread.
std::vector<std::string_view> readMatVariablesAmong(const std::filesystem::path& path,
                                                    std::span<const std::string_view> names);

/// Writes the file whole or not at all, uncompressed, and then reads it back in pieces to check it as a
/// reader would: beyond the variables, the writing and its check cost about a megabyte, whatever the file
/// holds. A column of texts of one length is stored as a text of several rows. The writing is one long call
/// of `progress`, as every write is (whole_file.h): the variables borrow nothing that changes before it
/// returns, and when the window or its progress window is closed meanwhile, no file is left.
void writeMatFile(const std::filesystem::path& path, const std::vector<Variable>& variables,
                  Progress& progress = Progress::none());
/// The same for one variable, which is written as it is, never copied.
void writeMatFile(const std::filesystem::path& path, const std::string& name, const Value& value,
                  Progress& progress = Progress::none());
/// The same for the value that `make` gives, made within the write's long call, so that a large model
/// becomes its value apart from the windows, which repaint meanwhile. It is held only while it is written.
void writeMatFile(const std::filesystem::path& path, const std::string& name,
                  const std::function<Value()>& make, Progress& progress = Progress::none());

}  // namespace brevak
