#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// MAT-files put together by hand, little-endian, as other programs write them.

namespace brevak::test {

std::string words(std::initializer_list<std::uint32_t> values);

/// An element of `type`, padded to whole 8-byte words.
std::string element(std::uint32_t type, const std::string& content);

/// The start of an array named `name`, whose tag claims `more` bytes beyond the elements given.
std::string arrayStart(std::uint32_t flags, std::initializer_list<std::uint32_t> size,
                       const std::string& elements, std::uint64_t more, const std::string& name = "res");

/// A compressed element of `bytes`, compressed at zlib's `level` (-1 for its default), its stream padded with
/// zeros to at least `size` bytes, as a writer may pad it.
std::string compressed(const std::string& bytes, std::size_t size = 0, int level = -1);

}  // namespace brevak::test
