#include "support/mat_bytes.h"

#include <algorithm>
#include <zlib.h>

namespace brevak::test {

std::string words(std::initializer_list<std::uint32_t> values) {
    return {reinterpret_cast<const char*>(values.begin()), values.size() * sizeof(std::uint32_t)};
}

std::string element(std::uint32_t type, const std::string& content) {
    return words({type, std::uint32_t(content.size())}) + content + std::string(-content.size() % 8, '\0');
}

std::string arrayStart(std::uint32_t flags, std::initializer_list<std::uint32_t> size,
                       const std::string& elements, std::uint64_t more, const std::string& name) {
    const std::string front =
        element(6, words({flags, 0})) + element(5, words(size)) + element(1, name) + elements;
    return words({14, static_cast<std::uint32_t>(front.size() + more)}) + front;
}

std::string compressed(const std::string& bytes, std::size_t size, int level) {
    uLongf length = compressBound(bytes.size());
    std::string stream(length, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), level);
    stream.resize(std::max<std::size_t>(length, size), '\0');
    return words({15, static_cast<std::uint32_t>(stream.size())}) + stream;
}

}  // namespace brevak::test
