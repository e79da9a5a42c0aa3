#include <fstream>
#include <zlib.h>

#include "budget.h"
#include "platform/files/mat_file.h"
#include "platform/numeric/random.h"
#include "shell/data/readers.h"
#include "shell/data/saveascii.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

BUDGET(read_text_100000x50, 300) {
    const test::ScratchFolder folder;
    saveascii(folder / "data.txt", Random(1).uniformMatrix(100'000, 50));
    for (auto _ : state) benchmark::DoNotOptimize(loadascii(folder / "data.txt"));
}

BUDGET(write_text_100000x50, 600) {
    const test::ScratchFolder folder;
    const arma::mat data = Random(1).uniformMatrix(100'000, 50);
    for (auto _ : state) saveascii(folder / "data.txt", data);
}

/// A MAT-file of one compressed variable whose zlib stream holds `zeros` bytes of zeros, and no array.
void writeZlibBomb(const std::filesystem::path& path, std::size_t zeros) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<unsigned char> input(std::size_t{1} << 20U, 0);
    std::vector<unsigned char> output(std::size_t{1} << 20U);
    std::string compressed;
    for (std::size_t left = zeros; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const std::size_t part = std::min(left, input.size());
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(part);
            left -= part;
        }
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(output.data()), output.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::string header(124, ' ');
    const std::uint32_t words[] = {0x4D490100, 15, static_cast<std::uint32_t>(compressed.size())};
    std::ofstream(path, std::ios::binary)
        << header << std::string_view(reinterpret_cast<const char*>(words), sizeof(words)) << compressed;
}

/// Kilobytes of a line of /proc/self/status.
double statusKilobytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key)) return std::stod(line.substr(key.size() + 1));
    }
    return 0;
}

// Peak memory is the high-water mark of the process, reset before the run, less what it held idle.
BUDGET(refuse_zlib_bomb_of_1GiB_in_1MB, 300) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = folder / "bomb.mat";
    writeZlibBomb(path, std::size_t{1} << 30U);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double idle = statusKilobytes("VmRSS:");
    for (auto _ : state) {
        try {
            readMatFile(path);
            state.SkipWithError("the bomb was read");
        } catch (const std::runtime_error&) {
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB_above_idle"] = (statusKilobytes("VmHWM:") - idle) / 1024;
}

}  // namespace
}  // namespace brevak
