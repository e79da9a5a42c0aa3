#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/files/mat_file.h"
#include "platform/numeric/progress.h"

namespace brevak {

/// The bytes of a MAT-file, which a reader copies piece by piece: from memory, or from a file on disk.
class MatBytes {
public:
    virtual ~MatBytes() = default;
    virtual std::uint64_t size() const = 0;
    /// Copies the `count` bytes at `offset` into `into`; they lie within `size()`.
    virtual void copy(std::uint64_t offset, char* into, std::size_t count) = 0;
};

/// Walks the bytes of a MAT-file as `readMatVariables` does, keeping nothing, and gives the number of its
/// variables. Throws a Refusal where that would.
std::size_t checkMatFile(std::string_view bytes);
std::size_t checkMatFile(MatBytes& bytes);
/// The same for a file on disk, read in pieces: it costs what a piece does, whatever the file holds.
std::size_t checkMatFile(const std::filesystem::path& path);

/// Walks the bytes of a MAT-file and reads every variable, checking each as it comes: its kind must be one
/// that a Value can hold, and every length, dimension and compressed stream must agree. A compressed variable
/// is inflated as a stream: a tag or a size that no valid element has is refused before more is inflated,
/// and memory grows with what the variable really holds, never with what a size claims. Throws a Refusal
/// otherwise. Pulses `progress`, and shows its progress window over the bytes.
std::vector<Variable> readMatVariables(MatBytes& bytes, Progress& progress);

/// Those of `names` that name a variable of the file, in their order. The arrays are passed over by the sizes
/// in their tags, unread, and a compressed one is inflated no further than its name: the walk keeps nothing
/// of the variables, whatever their number.
std::vector<std::string_view> matVariablesAmong(MatBytes& bytes, std::span<const std::string_view> names);

/// The same walk for the variable `name` alone, or the first variable for an empty name. The others are
/// passed over by the sizes in their tags, unread and not inflated beyond their names, whatever they hold.
/// Each array is judged against `wanted` from its header, before its content is read; dimensions that follow
/// from sizes in its record, as soon as both have come. A field that comes before its sizes is passed over
/// until they have judged it, and then the variable is read again; but a few numbers, and numbers that fit
/// the dimensions that the headers of such few numbers give, are read as they come, and judged in their
/// order all the same, so that a model whose large field follows fields that wait for a count after it is
/// read, and inflated, once.
std::optional<Value> readMatVariable(MatBytes& bytes, std::string_view name, const Wanted& wanted,
                                     Progress& progress);
/// The same, and where there is no such variable, which of `among` name a variable of the file, in their
/// order, as matVariablesAmong gives them from the same walk; nothing is noted in `held` otherwise.
std::optional<Value> readMatVariable(MatBytes& bytes, std::string_view name, const Wanted& wanted,
                                     Progress& progress, std::span<const std::string_view> among,
                                     std::vector<std::string_view>& held);

}  // namespace brevak
