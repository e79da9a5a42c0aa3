#include "platform/numeric/available_memory.h"

#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <string_view>

namespace brevak {

double availableMemory() {
    std::ifstream information("/proc/meminfo");
    constexpr std::string_view field = "MemAvailable:";
    for (std::string line; std::getline(information, line);) {
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) * 1024;  // given in kB
    }
    return std::numeric_limits<double>::infinity();
}

void requireMemory(double bytes) {
    if (bytes > availableMemory()) throw std::bad_alloc();
}

}  // namespace brevak
