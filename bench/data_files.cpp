#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <fstream>
#include <span>
#include <thread>
#include <zlib.h>

#include "budget.h"
#include "ecos/classifier_windows/kept_classifier.h"
#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"
#include "ecos/clustering/ecm.h"
#include "ecos/denfis/denfis.h"
#include "ecos/predictor_windows/predictor_window.h"
#include "learners/regression.h"
#include "learners/svm.h"
#include "module_windows.h"
#include "networks/rbf.h"
#include "optimise/general/problem.h"
#include "peak_memory.h"
#include "platform/files/mat_file.h"
#include "platform/neural/classifier.h"
#include "platform/neural/mlp.h"
#include "platform/numeric/random.h"
#include "platform/numeric/refusal.h"
#include "shell/data/readers.h"
#include "shell/data/saveascii.h"
#include "shell/frame/model_files.h"
#include "shell/frame/network_files.h"
#include "support/fixtures.h"
#include "support/mat_bytes.h"
#include "support/windows/any_module.h"
#include "support/windows/scripted_user.h"

namespace brevak {
namespace {

using test::arrayStart;
using test::compressed;
using test::element;
using test::words;

BUDGET(read_text_100000x50, 300) {
    const test::ScratchFolder folder;
    saveascii(folder / "data.txt", Random(1).uniformMatrix(100'000, 50));
    state.counters["peak_MB_above_idle"] = peakMegabytesAlone(
        "read_text_100000x50", state, [&] { benchmark::DoNotOptimize(loadascii(folder / "data.txt")); });
    for (auto _ : state) benchmark::DoNotOptimize(loadascii(folder / "data.txt"));
}

/// The longest time between two pulses of a reading, its start and end included.
class PauseMeter : public Progress {
public:
    PauseMeter() { clock_.tic(); }
    void pulse() override {
        longest_ = std::max(longest_, clock_.toc());
        clock_.tic();
    }
    double longestMilliseconds() {
        pulse();
        return 1000 * longest_;
    }

private:
    arma::wall_clock clock_;
    double longest_ = 0;
};

using ShownReader = arma::mat (*)(const std::filesystem::path&, Progress&);

/// Reads `path` with `reader` as the loader does, in a process of its own for the peak, and reports the
/// longest pause between pulses. Gives the text of the refusal, or "read".
std::string readAlone(benchmark::State& state, const std::string& name, ShownReader reader,
                      const std::filesystem::path& path) {
    std::string outcome;
    double longestPause = 0;
    const auto read = [&] {
        PauseMeter meter;
        try {
            benchmark::DoNotOptimize(reader(path, meter));
            outcome = "read";
        } catch (const Refusal& refusal) {
            outcome = refusal.what();
        }
        longestPause = std::max(longestPause, meter.longestMilliseconds());
    };
    state.counters["peak_MB_above_idle"] = peakMegabytesAlone(name, state, read);
    for (auto _ : state) read();
    state.counters["longest_pause_ms"] = longestPause;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    return outcome;
}

/// A file of 1 GiB of zero bytes, and so without a line end, as a binary file given the wrong name can be.
/// It is sparse: the system reads its zeros without a disk, as it would read it from its cache.
void refuseZeros(benchmark::State& state, const std::string& name, ShownReader reader,
                 const std::string& extension, std::string_view refusal) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = folder.write("zeros" + extension, "");
    std::filesystem::resize_file(path, std::uint64_t{1} << 30U);
    const std::string outcome = readAlone(state, name, reader, path);
    if (!outcome.ends_with(refusal)) state.SkipWithError(outcome.c_str());
    state.counters["peak_budget_MB"] = 150;
    state.counters["pause_budget_ms"] = 500;
}

BUDGET(refuse_zeros_of_1GiB_as_text, 1000) {
    refuseZeros(state, "refuse_zeros_of_1GiB_as_text", loadascii, ".txt",
                "line 1. The line holds no number.");
}
BUDGET(refuse_zeros_of_1GiB_as_csv, 1000) {
    refuseZeros(state, "refuse_zeros_of_1GiB_as_csv", loadcsv, ".csv", "line 1. The line holds no comma.");
}

/// One line of 4M random numbers in full, about 94 MB, which cost 32 MB as a matrix.
void readLongLine(benchmark::State& state, const std::string& name, ShownReader reader, char separator) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = folder / "line";
    {
        std::ofstream file(path, std::ios::binary);
        const arma::vec numbers = Random(1).uniformMatrix(4 << 20U, 1);
        for (const double number : numbers) file << fmt::format("{:.17g}{}", number, separator);
        file << "1\n";
    }
    const std::string outcome = readAlone(state, name, reader, path);
    if (outcome != "read") state.SkipWithError(outcome.c_str());
    state.counters["matrix_MB"] = 8.0 * ((4 << 20U) + 1) / 1e6;
}

BUDGET(read_line_of_4M_numbers_as_text, 3000) {
    readLongLine(state, "read_line_of_4M_numbers_as_text", loadascii, ' ');
}
BUDGET(read_line_of_4M_numbers_as_csv, 3000) {
    readLongLine(state, "read_line_of_4M_numbers_as_csv", loadcsv, ',');
}

/// A text dataset that another program appends to as fast as it can while it is read, a megabyte at a time:
/// refused as changed once the bytes that it held as the reading began are read, however fast it grows. The
/// appending stops at 2 GB, where a reading that followed the growth would have gone on.
BUDGET(refuse_text_appended_to_while_read, 1160) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = folder / "growing.txt";
    saveascii(path, Random(1).uniformMatrix(200'000, 20));  // 32 MB as a matrix
    const std::uintmax_t start = std::filesystem::file_size(path);
    std::string line;
    for (int column = 0; column < 20; ++column) line += "1.000000e+00 ";
    line += '\n';
    std::string piece;
    while (piece.size() < (1U << 20U)) piece += line;
    constexpr std::uintmax_t most = std::uintmax_t{2} << 30U;
    double appended = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::resize_file(path, start);
        std::atomic<bool> read = false;
        std::jthread appender([&] {
            std::ofstream file(path, std::ios::binary | std::ios::app);
            for (std::uintmax_t written = 0; !read && written < most; written += piece.size()) {
                file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                file.flush();
            }
        });
        state.ResumeTiming();
        try {
            loadascii(path);
            state.SkipWithError("the file was read");
        } catch (const Refusal&) {
        }
        state.PauseTiming();
        read = true;
        appender.join();
        appended = static_cast<double>(std::filesystem::file_size(path) - start) / 1e6;
        state.ResumeTiming();
    }
    state.counters["file_MB_at_start"] = static_cast<double>(start) / 1e6;
    state.counters["appended_MB"] = appended;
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

// Peak memory is the high-water mark of the process, reset before the run, less what it held idle.
BUDGET(refuse_zlib_bomb_of_1GiB_in_1MB, 300) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = folder / "bomb.mat";
    writeZlibBomb(path, std::size_t{1} << 30U);
    const PeakMemory peak;
    for (auto _ : state) {
        try {
            readMatFile(path);
            state.SkipWithError("the bomb was read");
        } catch (const std::runtime_error&) {
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB_above_idle"] = peak.megabytesAboveIdle();
}

// Small files whose content claims, or counts, far more than they hold; each variable is named as a model's.

std::filesystem::path writeMat(const test::ScratchFolder& folder, const std::string& variables) {
    return folder.write("claims.mat", std::string(124, ' ') + words({0x4D490100}) + variables);
}

enum class Claim { Text, FieldNames, EmptyCells, Characters, EmptyTags };

std::string claiming(Claim claim) {
    constexpr std::uint32_t many = 16'000'000;
    constexpr std::size_t megabyte = std::size_t{1} << 20U;
    switch (claim) {
        case Claim::Text:  // 5e8 characters of UTF-16, in a stream that ends after their tag
            return compressed(
                arrayStart(4, {1, 500'000'000}, "", 8 + 1'000'000'000) + words({17, 1'000'000'000}), megabyte,
                Z_BEST_COMPRESSION);
        case Claim::FieldNames:
            return compressed(arrayStart(2, {1, 1}, "", 16 + 1'000'000'000) + element(5, words({8})) +
                                  words({1, 1'000'000'000}),
                              megabyte, Z_BEST_COMPRESSION);
        case Claim::EmptyCells: {
            std::string cells = arrayStart(1, {many, 1}, "", std::uint64_t{8} * many);
            cells.resize(cells.size() + std::size_t{8} * many, '\0');
            for (std::size_t at = cells.size() - std::size_t{8} * many; at < cells.size(); at += 8)
                cells[at] = 14;
            return compressed(cells, 0, Z_BEST_COMPRESSION);
        }
        case Claim::Characters: {
            std::string characters = arrayStart(4, {many, 1}, "", 8 + many) + words({16, many});
            characters.resize(characters.size() + many, 'a');
            return compressed(characters, 0, Z_BEST_COMPRESSION);
        }
        case Claim::EmptyTags: {
            std::string variables =
                arrayStart(6, {7, 5}, "", 8 + 35 * 8) + element(9, std::string(35 * 8, '\0'));
            for (int tag = 0; tag < 2'000'000; ++tag) variables += words({14, 0});
            return variables;
        }
    }
    return {};
}

struct Network {
    arma::mat w;
    static void fields(auto& self, auto&& field) { field("w", self.w, SizedBy{Size::any(), Size::any()}); }
};

/// Reads the file as data or as a model, as the windows do, and reports how it ended.
void readClaims(benchmark::State& state, Claim claim, bool asModel) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = writeMat(folder, claiming(claim));
    const PeakMemory peak;
    bool loaded = false;
    for (auto _ : state) {
        try {
            if (asModel) {
                readModel<Network>(path, "res", [](const Network&) {});
            } else {
                benchmark::DoNotOptimize(loadmat(path));
            }
            loaded = true;
        } catch (const std::runtime_error&) {
            loaded = false;
        }
    }
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e3;
    state.counters["peak_MB_above_idle"] = peak.megabytesAboveIdle();
    state.counters["loaded"] = loaded;
}

BUDGET(refuse_text_claiming_1GB_in_1MB_as_data, 1000) {
    readClaims(state, Claim::Text, false);
}
BUDGET(refuse_text_claiming_1GB_in_1MB_as_model, 1000) {
    readClaims(state, Claim::Text, true);
}
BUDGET(refuse_field_names_claiming_1GB_in_1MB_as_data, 1000) {
    readClaims(state, Claim::FieldNames, false);
}
BUDGET(refuse_field_names_claiming_1GB_in_1MB_as_model, 1000) {
    readClaims(state, Claim::FieldNames, true);
}
BUDGET(refuse_16M_empty_cells_as_data, 1000) {
    readClaims(state, Claim::EmptyCells, false);
}
BUDGET(refuse_16M_empty_cells_as_model, 1000) {
    readClaims(state, Claim::EmptyCells, true);
}
BUDGET(refuse_16M_characters_as_data, 1000) {
    readClaims(state, Claim::Characters, false);
}
BUDGET(refuse_16M_characters_as_model, 1000) {
    readClaims(state, Claim::Characters, true);
}
BUDGET(load_7x5_before_2M_empty_tags_as_data, 1000) {
    readClaims(state, Claim::EmptyTags, false);
}
BUDGET(load_7x5_before_2M_empty_tags_as_model, 1000) {
    readClaims(state, Claim::EmptyTags, true);
}

/// The bytes of a MAT-file's variable with one long run of a single byte inside, kept as the bytes before and
/// after the run, so that a file whose variable holds gigabytes is put together from little.
struct Spliced {
    std::string before;
    std::uint64_t run = 0;
    char byte = '\0';
    std::string after;  ///< empty while there is no run

    std::uint64_t size() const { return before.size() + run + after.size(); }

    /// Appends `more`; only one of the two may hold a run.
    Spliced& operator+=(const Spliced& more) {
        if (run == 0) {
            before += more.before;
            run = more.run;
            byte = more.byte;
            after = more.after;
        } else {
            after += more.before + more.after;
        }
        return *this;
    }
};

/// An array of class `flags` named `name`, whose elements after its name are `content`.
Spliced arrayOf(std::uint32_t flags, std::uint32_t rows, std::uint32_t columns, const Spliced& content,
                const std::string& name = "") {
    const std::string front =
        element(6, words({flags, 0})) + element(5, words({rows, columns})) + element(1, name);
    Spliced array{words({14, static_cast<std::uint32_t>(front.size() + content.size())}) + front};
    array += content;
    return array;
}

/// A column of `count` zeros.
Spliced zeros(std::uint64_t count, const std::string& name = "") {
    return arrayOf(6, static_cast<std::uint32_t>(count), 1,
                   {words({9, static_cast<std::uint32_t>(8 * count)}), 8 * count, '\0'}, name);
}

/// A text of `count` rows of one character each.
Spliced rowsOfText(std::uint32_t count) {
    return arrayOf(4, count, 1, {words({16, count}), count, 'a', std::string(-count % 8, '\0')});
}

/// The array of `value` as a MAT-file holds it, but for the field that `path` names within it, which is
/// `run`.
Spliced arrayOf(const Value& value, std::span<const std::string> path, const Spliced& run,
                const std::string& name = "") {
    if (const auto* record = value.as<Record>()) {
        constexpr std::uint32_t nameLength = 32;
        std::string names;
        for (const std::string& field : record->names)
            names += field + std::string(nameLength - field.size(), '\0');
        Spliced content{element(5, words({nameLength})) + element(1, names)};
        for (std::size_t i = 0; i < record->values.size(); ++i) {
            const std::string& field = record->names[i % record->names.size()];
            const bool onPath = !path.empty() && field == path.front();
            content += onPath && path.size() == 1
                           ? run
                           : arrayOf(record->values[i],
                                     onPath ? path.subspan(1) : std::span<const std::string>(), run);
        }
        return arrayOf(2, static_cast<std::uint32_t>(record->rows),
                       static_cast<std::uint32_t>(record->columns), content, name);
    }
    if (const auto* list = value.as<List>()) {
        Spliced items;
        for (const Value& item : list->items) items += arrayOf(item, {}, run);
        return arrayOf(1, static_cast<std::uint32_t>(list->rows), static_cast<std::uint32_t>(list->columns),
                       items, name);
    }
    if (const auto* text = value.as<std::string>()) {  // of one byte a character
        return arrayOf(4, text->empty() ? 0 : 1, static_cast<std::uint32_t>(text->size()),
                       {element(16, *text)}, name);
    }
    const auto* logical = value.as<Logical>();
    const arma::mat& numbers = logical ? logical->values : value.get<arma::mat>();
    const std::string bytes(reinterpret_cast<const char*>(numbers.memptr()), 8 * numbers.n_elem);
    return arrayOf(logical ? 0x206 : 6, static_cast<std::uint32_t>(numbers.n_rows),
                   static_cast<std::uint32_t>(numbers.n_cols), {element(9, bytes)}, name);
}

/// The compressed element of `variable`. Once deflate's window holds only the byte of the run, every further
/// megabyte of it compresses to the same bytes, so the stream is put together from those.
std::string compressedRun(const Spliced& variable) {
    constexpr std::size_t megabyte = std::size_t{1} << 20U;
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw deflate
    const auto deflated = [&](std::string input, int flush) {
        std::string output(2 * megabyte + input.size(), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        deflate(&stream, flush);
        return output.substr(0, reinterpret_cast<char*>(stream.next_out) - output.data());
    };
    const auto checksumOf = [](const std::string& bytes) {
        return adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                       static_cast<uInt>(bytes.size()));
    };
    const std::string piece(megabyte, variable.byte);
    std::string packed = "\x78\xDA" + deflated(variable.before, Z_FULL_FLUSH);
    uLong checksum = checksumOf(variable.before);
    std::uint64_t left = variable.run;
    if (left > megabyte) {
        const std::string each = deflated(piece, Z_FULL_FLUSH);
        const uLong pieceChecksum = checksumOf(piece);
        for (; left > megabyte; left -= megabyte) {
            packed += each;
            checksum = adler32_combine(checksum, pieceChecksum, megabyte);
        }
    }
    const std::string rest = piece.substr(0, left) + variable.after;
    packed += deflated(rest, Z_FINISH);
    deflateEnd(&stream);
    checksum = adler32_combine(checksum, checksumOf(rest), static_cast<z_off_t>(rest.size()));
    for (int shift = 24; shift >= 0; shift -= 8) packed += static_cast<char>(checksum >> shift);
    return words({15, static_cast<std::uint32_t>(packed.size())}) + packed;
}

/// A compressed column of `count` zeros named big.
std::string compressedZeros(std::uint64_t count) {
    return compressedRun(zeros(count, "big"));
}

/// A compressed element of the pieces that `next` gives until it gives false, deflated one by one, so that
/// the whole is never held.
std::string deflatedPieces(const std::function<bool(std::string&)>& next) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string packed;
    std::string piece;
    std::string output(std::size_t{1} << 20U, '\0');
    for (bool more = true; more;) {
        piece.clear();
        more = next(piece);
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            deflate(&stream, more ? Z_NO_FLUSH : Z_FINISH);
            packed.append(output.data(), output.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return words({15, static_cast<std::uint32_t>(packed.size())}) + packed;
}

/// A classifier's record mlpclassnet of the fields `names`, each of 16 bytes. The first holds `front` and
/// then `count` times `unit`, unless `front` is empty; the others are empty.
std::string classifierRecord(const std::vector<std::string>& names, const std::string& front,
                             const std::string& unit, std::uint32_t count) {
    constexpr std::uint32_t nameLength = 16;
    const std::uint64_t namesSize = std::uint64_t{nameLength} * names.size();
    std::size_t empties = names.size() - (front.empty() ? 0 : 1);
    const std::uint64_t valuesSize = front.size() + unit.size() * count + 8 * empties;
    std::string piece = arrayStart(
        2, {1, 1}, element(5, words({nameLength})) + words({1, static_cast<std::uint32_t>(namesSize)}),
        namesSize + valuesSize, "mlpclassnet");
    std::size_t name = 0;
    std::uint32_t units = 0;
    bool frontWritten = front.empty();
    return deflatedPieces([&](std::string& next) {
        constexpr std::size_t most = std::size_t{1} << 20U;
        next = std::exchange(piece, {});
        for (; name < names.size() && next.size() < most; ++name) {
            next += names[name] + std::string(nameLength - names[name].size(), '\0');
        }
        if (name < names.size()) return true;
        if (!std::exchange(frontWritten, true)) next += front;
        for (; units < count && next.size() < most; ++units) next += unit;
        if (units < count) return true;
        for (; empties > 0 && next.size() < most; --empties) next += words({14, 0});
        return empties > 0;
    });
}

/// Loads the `variable` of a file of `variables` as a `Model`, checked by `check` as its window does, and
/// reports whether it was refused, how, and at what cost; the peak is measured in a process of its own, the
/// time here. Gives how the load ended: "loaded", or the refusal.
template <class Model>
std::string loadCrafted(benchmark::State& state, const std::string& name, const std::string& variables,
                        const std::string& variable, const auto& check) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = writeMat(folder, variables);
    std::string outcome;
    const auto load = [&] {
        try {
            readModel<Model>(path, variable, check);
            outcome = "loaded";
        } catch (const Misfit& refusal) {
            outcome = refusal.what();
        }
    };
    state.counters["peak_MB_above_idle"] = peakMegabytesAlone(name, state, load);
    for (auto _ : state) load();
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e3;
    return outcome;
}

/// As loadCrafted, and fails unless the file is refused as one that does not fit.
template <class Model>
void refuseModel(benchmark::State& state, const std::string& name, const std::string& variables,
                 const std::string& variable, const auto& check) {
    const std::string outcome = loadCrafted<Model>(state, name, variables, variable, check);
    if (outcome.find("does not fit this window") == std::string::npos) state.SkipWithError(outcome.c_str());
}

/// The check of the perceptron classification window.
void checkClassifier(const OrEmpty<ClassifierRecord<MlpNetwork>>& record) {
    if (record) checkModel(*record);
}

enum class Misfit16M { TextRows, EmptyCells, Fields };

/// Loads a classifier's record as the perceptron window does, and reports how it ended. Each is refused
/// before its content is read; the peak is measured in a process of its own, the time here.
void refuseClassifier(benchmark::State& state, const std::string& name, Misfit16M misfit) {
    constexpr std::uint32_t many = 16'000'000;
    std::string variables;
    switch (misfit) {
        case Misfit16M::TextRows:  // a class count as a text of 16M rows
            variables = classifierRecord({"noclass", "net"},
                                         arrayStart(4, {many, 1}, words({16, many}), many, ""), "a", many);
            break;
        case Misfit16M::EmptyCells:  // a class count as a cell of 16M empty arrays
            variables = classifierRecord({"noclass", "net"}, arrayStart(1, {many, 1}, "", 8 * many, ""),
                                         words({14, 0}), many);
            break;
        case Misfit16M::Fields: {  // a record of 1M other fields, and no network
            std::vector<std::string> names;
            for (int field = 0; field < 1'000'000; ++field) names.push_back(fmt::format("field{}", field));
            variables = classifierRecord(names, "", "", 0);
            break;
        }
    }
    refuseModel<OrEmpty<ClassifierRecord<MlpNetwork>>>(state, name, variables, "mlpclassnet",
                                                       checkClassifier);
}

BUDGET(refuse_model_field_of_16M_text_rows, 1000) {
    refuseClassifier(state, "refuse_model_field_of_16M_text_rows", Misfit16M::TextRows);
}
BUDGET(refuse_model_field_of_16M_empty_cells, 1000) {
    refuseClassifier(state, "refuse_model_field_of_16M_empty_cells", Misfit16M::EmptyCells);
}
BUDGET(refuse_model_record_of_1M_fields, 1000) {
    refuseClassifier(state, "refuse_model_record_of_1M_fields", Misfit16M::Fields);
}

// Sound small models but for one field, which a small compressed file fills with millions of items.

/// The perceptron classification window's model, whose net.w1 is a column of `count` zeros. With `sizesLast`,
/// the network's record holds w1 before the sizes from which its shape follows.
std::string perceptronWithZeros(std::uint64_t count, bool sizesLast = false) {
    Random random(1);
    Value model = toValue(ClassifierRecord<MlpNetwork>{3, mlp(4, 3, 3, "softmax", random)});
    if (sizesLast) {
        Record& net = model.get<Record>().values.at(1).get<Record>();
        const auto w1 = std::ranges::find(net.names, "w1") - net.names.begin();
        std::rotate(net.names.begin(), net.names.begin() + w1, net.names.begin() + w1 + 1);
        std::rotate(net.values.begin(), net.values.begin() + w1, net.values.begin() + w1 + 1);
    }
    const std::string path[] = {"net", "w1"};
    return compressedRun(arrayOf(model, path, zeros(count), "mlpclassnet"));
}

/// The ECF window's model, whose Input is a column of `count` zeros.
std::string ecfWithZeros(std::uint64_t count) {
    Random random(1);
    arma::mat data = random.uniformMatrix(30, 5);
    data.col(4) = arma::floor(data.col(4) * 3) + 1;
    const Value model = toValue(ecos::KeptClassifier<ecos::EcfNetwork>{ecos::ecf41(data)});
    const std::string path[] = {"Input"};
    return compressedRun(arrayOf(model, path, zeros(count), "res"));
}

/// The check of the ECF window.
void checkEcf(const ecos::KeptClassifier<ecos::EcfNetwork>& read) {
    read.network.check();
}

BUDGET(refuse_mlp_w1_of_50M_zeros, 1000) {
    refuseModel<OrEmpty<ClassifierRecord<MlpNetwork>>>(
        state, "refuse_mlp_w1_of_50M_zeros", perceptronWithZeros(50'000'000), "mlpclassnet", checkClassifier);
}
BUDGET(refuse_mlp_w1_of_500M_zeros, 1000) {
    refuseModel<OrEmpty<ClassifierRecord<MlpNetwork>>>(state, "refuse_mlp_w1_of_500M_zeros",
                                                       perceptronWithZeros(500'000'000), "mlpclassnet",
                                                       checkClassifier);
}
// A network's record that holds w1 before its sizes is inflated once, keeping nothing, before it is refused.
// No budget bounds it: the time is zlib's, inflating 4 GB, as it must to reach the sizes.
static void refuse_mlp_w1_of_500M_zeros_before_its_sizes(benchmark::State& state) {
    refuseModel<OrEmpty<ClassifierRecord<MlpNetwork>>>(state, "refuse_mlp_w1_of_500M_zeros_before_its_sizes",
                                                       perceptronWithZeros(500'000'000, true), "mlpclassnet",
                                                       checkClassifier);
}
BENCHMARK(refuse_mlp_w1_of_500M_zeros_before_its_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BUDGET(refuse_ecf_input_of_50M_zeros, 1000) {
    refuseModel<ecos::KeptClassifier<ecos::EcfNetwork>>(state, "refuse_ecf_input_of_50M_zeros",
                                                        ecfWithZeros(50'000'000), "res", checkEcf);
}
BUDGET(refuse_ecf_input_of_500M_zeros, 1000) {
    refuseModel<ecos::KeptClassifier<ecos::EcfNetwork>>(state, "refuse_ecf_input_of_500M_zeros",
                                                        ecfWithZeros(500'000'000), "res", checkEcf);
}

/// A problem file whose count of variables is a text of 16M rows.
BUDGET(refuse_problem_of_16M_text_rows, 1000) {
    optimise::Problem problem{"X1+X2", std::vector<optimise::ProblemVariable>(2)};
    const std::string path[] = {"total_var"};
    const std::string variables = compressedRun(
        arrayOf(optimise::problemRecord(problem), path, rowsOfText(16'000'000), "save_handles"));
    refuseModel<optimise::Problem>(state, "refuse_problem_of_16M_text_rows", variables, "save_handles",
                                   [](const optimise::Problem&) {});
}

/// A problem file in its writer's order, whose lines of the variables, which come before their count, are a
/// text of 8M rows.
BUDGET(refuse_problem_info_of_8M_rows_before_its_count, 1000) {
    optimise::Problem problem{"X1+X2", std::vector<optimise::ProblemVariable>(2)};
    const std::string path[] = {"info"};
    const std::string variables =
        compressedRun(arrayOf(optimise::problemRecord(problem), path, rowsOfText(8'000'000), "save_handles"));
    refuseModel<optimise::Problem>(state, "refuse_problem_info_of_8M_rows_before_its_count", variables,
                                   "save_handles", [](const optimise::Problem&) {});
}

// Sound small models, each in the order of the fields that its window writes, but for one field that holds
// millions of zeros, characters or empty cells where the model's counts, or the stated largest text, allow a
// few. Each is loaded as its window loads it, and refused from the header of that field.

/// A matrix of zeros.
Spliced zeros(std::uint64_t rows, std::uint64_t columns) {
    const std::uint64_t bytes = 8 * rows * columns;
    return arrayOf(6, static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(columns),
                   {words({9, static_cast<std::uint32_t>(bytes)}), bytes, '\0'});
}

/// A text of `count` characters of one byte each.
Spliced characters(std::uint32_t count) {
    return arrayOf(4, 1, count, {words({16, count}), count, 'a', std::string(-count % 8, '\0')});
}

/// A row of `count` empty cells.
Spliced emptyCells(std::uint32_t count) {
    std::string cells;
    for (std::uint32_t cell = 0; cell < count; ++cell) cells += words({14, 0});
    return arrayOf(1, 1, count, {cells});
}

/// The compressed variable `name` of `model`, whose field `field` is `run`.
std::string withField(const Value& model, const std::string& field, const Spliced& run,
                      const std::string& name) {
    const std::string path[] = {field};
    return compressedRun(arrayOf(model, path, run, name));
}

Value ecfModel() {
    return toValue(ecos::KeptClassifier<ecos::EcfNetwork>{ecos::ecf41(test::example("iris.txt"))});
}

Value ecmcModel() {
    return toValue(ecos::KeptClassifier<ecos::EcmcNetwork>{ecos::ecmc2(test::example("iris.txt"))});
}

Value svmModel() {
    const arma::mat iris = test::example("iris.txt");
    Random random(1);
    learners::SvmModel model =
        learners::bvak_svmchoice(iris.head_cols(4), iris.col(4), learners::KernelChoice::Gaussian, 1, random);
    model.noclass = 3;
    return toValue(model);
}

Value denfisModel() {
    Random random(1);
    const ecos::DenfisModel model =
        ecos::denfis1(test::example("mackey_glass.txt").head_rows(300), {.dispmode = 0}, random);
    return toValue(ecos::KeptPredictor<ecos::DenfisModel>{model});
}

/// As loadCrafted, labelled with how the load ended, against the budget of 50 MB.
template <class Model>
void reportCrafted(benchmark::State& state, const std::string& name, const std::string& variables,
                   const std::string& variable, const auto& check) {
    const std::string outcome = loadCrafted<Model>(state, name, variables, variable, check);
    state.SetLabel(outcome);
    state.counters["refused"] = outcome.find("does not fit") != std::string::npos;
    state.counters["peak_budget_MB"] = 50;
}

const auto checkEcfKept = [](const ecos::KeptClassifier<ecos::EcfNetwork>& read) { read.network.check(); };
const auto checkEcmcKept = [](const ecos::KeptClassifier<ecos::EcmcNetwork>& read) { read.network.check(); };
const auto checkSvm = [](const OrEmpty<learners::SvmModel>& read) {
    if (read) read->check();
};
const auto checkDenfis = [](const ecos::KeptPredictor<ecos::DenfisModel>& read) { read.model.check(); };

BUDGET(refuse_ecf_ex_of_8M_rows, 1000) {
    reportCrafted<ecos::KeptClassifier<ecos::EcfNetwork>>(
        state, "refuse_ecf_ex_of_8M_rows", withField(ecfModel(), "EX", zeros(8 << 20U, 8), "res"), "res",
        checkEcfKept);
}
BUDGET(refuse_ecmc_error_of_8M_rows, 1000) {
    reportCrafted<ecos::KeptClassifier<ecos::EcmcNetwork>>(
        state, "refuse_ecmc_error_of_8M_rows", withField(ecmcModel(), "Error", zeros(8 << 20U, 3), "res"),
        "res", checkEcmcKept);
}
BUDGET(refuse_svm_w_of_8M_rows, 1000) {
    reportCrafted<OrEmpty<learners::SvmModel>>(state, "refuse_svm_w_of_8M_rows",
                                               withField(svmModel(), "w", zeros(8 << 20U, 3), "svmnet"),
                                               "svmnet", checkSvm);
}
BUDGET(refuse_svm_svs_of_8M_rows, 1000) {
    reportCrafted<OrEmpty<learners::SvmModel>>(state, "refuse_svm_svs_of_8M_rows",
                                               withField(svmModel(), "SVs", zeros(8 << 20U, 4), "svmnet"),
                                               "svmnet", checkSvm);
}
BUDGET(refuse_denfis_teach_of_8M_rows, 1000) {
    reportCrafted<ecos::KeptPredictor<ecos::DenfisModel>>(
        state, "refuse_denfis_teach_of_8M_rows", withField(denfisModel(), "Teach", zeros(8 << 20U, 1), "res"),
        "res", checkDenfis);
}
BUDGET(refuse_denfis_p_of_100k_cells, 1000) {
    reportCrafted<ecos::KeptPredictor<ecos::DenfisModel>>(
        state, "refuse_denfis_p_of_100k_cells", withField(denfisModel(), "P", emptyCells(100'000), "res"),
        "res", checkDenfis);
}
BUDGET(refuse_denfis_fun_of_100k_cells, 1000) {
    reportCrafted<ecos::KeptPredictor<ecos::DenfisModel>>(
        state, "refuse_denfis_fun_of_100k_cells", withField(denfisModel(), "Fun", emptyCells(100'000), "res"),
        "res", checkDenfis);
}
BUDGET(refuse_ecf_model_of_8M_characters, 1000) {
    reportCrafted<ecos::KeptClassifier<ecos::EcfNetwork>>(
        state, "refuse_ecf_model_of_8M_characters",
        withField(ecfModel(), "Model", characters(8 << 20U), "res"), "res", checkEcfKept);
}
BUDGET(refuse_ecmc_model_of_8M_characters, 1000) {
    reportCrafted<ecos::KeptClassifier<ecos::EcmcNetwork>>(
        state, "refuse_ecmc_model_of_8M_characters",
        withField(ecmcModel(), "Model", characters(8 << 20U), "res"), "res", checkEcmcKept);
}
BUDGET(refuse_denfis_model_of_8M_characters, 1000) {
    reportCrafted<ecos::KeptPredictor<ecos::DenfisModel>>(
        state, "refuse_denfis_model_of_8M_characters",
        withField(denfisModel(), "Model", characters(8 << 20U), "res"), "res", checkDenfis);
}
BUDGET(refuse_problem_fitfunc_of_8M_characters, 1000) {
    const optimise::Problem problem{"X1+X2", std::vector<optimise::ProblemVariable>(2)};
    reportCrafted<optimise::Problem>(
        state, "refuse_problem_fitfunc_of_8M_characters",
        withField(optimise::problemRecord(problem), "FitFunc", characters(8 << 20U), "save_handles"),
        "save_handles", [](const optimise::Problem&) {});
}

// A sound model whose node sets hold each field before the count of their nodes is read twice, the first
// time keeping nothing of those fields; what that costs.
BUDGET(load_ecf_model_5000x10, 50) {
    const test::ScratchFolder folder;
    arma::mat data = Random(1).uniformMatrix(5000, 11);
    data.col(10) = arma::floor(data.col(10) * 3) + 1;
    writeMatFile(folder / "ecf.mat",
                 {{"res", toValue(ecos::KeptClassifier<ecos::EcfNetwork>{ecos::ecf41(data)})}});
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            readModel<ecos::KeptClassifier<ecos::EcfNetwork>>(folder / "ecf.mat", "res", checkEcfKept));
    }
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(folder / "ecf.mat")) / 1e3;
}

/// A MAT-file of one matrix of `bytes` bytes of numbers, written piece by piece.
std::filesystem::path writeLargeMatrix(const test::ScratchFolder& folder, std::uint64_t bytes) {
    const std::filesystem::path path = folder / "large.mat";
    const auto columns = static_cast<std::uint32_t>(bytes / 8 / 1024);
    std::ofstream file(path, std::ios::binary);
    file << std::string(124, ' ') << words({0x4D490100})
         << arrayStart(6, {1024, columns}, words({9, static_cast<std::uint32_t>(bytes)}), bytes, "x");
    const arma::vec piece = Random(1).uniformMatrix(1U << 17U, 1);  // 1 MB
    for (std::uint64_t left = bytes; left > 0; left -= std::min<std::uint64_t>(left, 1U << 20U)) {
        file.write(reinterpret_cast<const char*>(piece.memptr()),
                   static_cast<std::streamsize>(std::min<std::uint64_t>(left, 1U << 20U)));
    }
    return path;
}

// The file is read piece by piece, so that one that another program cuts short is refused, not fatal; the
// peak is the matrix.
BUDGET(read_matrix_of_1GiB_as_data, 1500) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = writeLargeMatrix(folder, std::uint64_t{1} << 30U);
    state.counters["peak_MB_above_idle"] = peakMegabytesAlone(
        "read_matrix_of_1GiB_as_data", state, [&] { benchmark::DoNotOptimize(loadmat(path)); });
    for (auto _ : state) benchmark::DoNotOptimize(loadmat(path));
}

BUDGET(read_compressed_zeros_of_1GiB_as_data, 6000) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = writeMat(folder, compressedZeros(std::uint64_t{1} << 27U));
    state.counters["peak_MB_above_idle"] = peakMegabytesAlone(
        "read_compressed_zeros_of_1GiB_as_data", state, [&] { benchmark::DoNotOptimize(loadmat(path)); });
    for (auto _ : state) benchmark::DoNotOptimize(loadmat(path));
}

// A model window finds its variable by name and passes over the others by their tags, not inflated.
BUDGET(load_model_beside_a_3900MB_array, 100) {
    const test::ScratchFolder folder;
    const std::string weight = element(14, element(6, words({6, 0})) + element(5, words({1, 1})) +
                                               element(1, "") + element(9, std::string(8, '\0')));
    const std::string named =
        element(14, element(6, words({2, 0})) + element(5, words({1, 1})) + element(1, "res") +
                        words({0x40005, 8}) + element(1, std::string("w\0\0\0\0\0\0\0", 8)) + weight);
    const std::filesystem::path path = writeMat(folder, compressedZeros(487'500'000) + named);
    const PeakMemory peak;
    for (auto _ : state) readModel<Network>(path, "res", [](const Network&) {});
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB_above_idle"] = peak.megabytesAboveIdle();
}

/// The same files read whole, as the reader of every variable does: the text and the names are refused as
/// soon as their stream ends, and the others are built at a cost that follows their bytes.
BUDGET(refuse_text_claiming_1GB_in_1MB_read_whole, 1000) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = writeMat(folder, claiming(Claim::Text));
    const PeakMemory peak;
    for (auto _ : state) {
        try {
            readMatFile(path);
            state.SkipWithError("the text was read");
        } catch (const std::runtime_error&) {
        }
    }
    state.counters["peak_MB_above_idle"] = peak.megabytesAboveIdle();
}

// Files that windows saved, but for one field that a small compressed file fills with what nothing counts.
// Each is loaded with its window's Load command, as a user loads it, and costs what its fields hold once
// inflated, C: at most 2 C + 50 MB at its peak, and 1 s + C / (200 MB/s), the window's showing of the model
// included, with no pause of the window's thread over 200 ms. The peak is measured in a process of its own,
// the time and the pauses here; the label is the message shown.

/// Times `command` in each iteration of `state`, with the longest time without an answer on the window's
/// thread, which ticks meanwhile, as "longest_pause_ms".
void timeWithPauses(benchmark::State& state, const std::function<void()>& command) {
    qint64 longestPause = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
    for (auto _ : state) {
        ticks.start(10);
        sinceTick.start();
        command();
        longestPause = std::max(longestPause, sinceTick.elapsed());
        ticks.stop();
    }
    state.counters["longest_pause_ms"] = static_cast<double>(longestPause);
}

/// Loads `variables` with the Load command of the window `module`, and gives the messages that it showed.
std::string loadInWindow(benchmark::State& state, const std::string& name, std::string_view module,
                         const std::string& variables, double heldMegabytes) {
    const test::ScratchFolder folder;
    const std::filesystem::path path = writeMat(folder, variables);
    test::ScriptedUser user;
    Workspace workspace{Random(1)};
    const test::AnyModule window(workspace, moduleOf(module));
    const std::string load = window.modelCommands().first;
    std::string shown;
    const auto loadOnce = [&] {
        user.answerFile(path);
        window.press(load);
        shown.clear();
        for (const std::string& message : user.messages()) shown += message;
    };
    state.counters["peak_MB_above_idle"] = peakMegabytesAlone(name, state, loadOnce);
    timeWithPauses(state, loadOnce);
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e3;
    state.counters["held_MB"] = heldMegabytes;
    state.counters["peak_budget_MB"] = 2 * heldMegabytes + 50;
    state.counters["message_characters"] = static_cast<double>(shown.size());
    state.SetLabel(shown.size() > 200 ? shown.substr(0, 200) + "..." : shown.empty() ? "loaded" : shown);
    return shown;
}

constexpr double mebibyte = 1 << 20U;

Value mlpClassifierModel() {
    Random random(1);
    return toValue(ClassifierRecord<MlpNetwork>{3, mlp(4, 3, 3, "softmax", random)});
}

Value rbfClassifierModel() {
    Random random(1);
    return toValue(ClassifierRecord<networks::RbfNetwork>{3, networks::rbf(4, 3, 3, "gaussian", random)});
}

/// The field `path` of `model` as `run`, in a compressed variable `name`.
std::string withNested(const Value& model, std::initializer_list<std::string> path, const Spliced& run,
                       const std::string& name) {
    const std::vector<std::string> fields(path);
    return compressedRun(arrayOf(model, fields, run, name));
}

BUDGET(load_mlp_classifier_outfn_of_4M_characters, 1042) {
    loadInWindow(state, "load_mlp_classifier_outfn_of_4M_characters", "MLPClass",
                 withNested(mlpClassifierModel(), {"net", "outfn"}, characters(1 << 22U), "mlpclassnet"),
                 2 * (1 << 22U) / mebibyte);
}
BUDGET(load_rbf_classifier_actfn_of_64M_characters, 1640) {
    loadInWindow(state, "load_rbf_classifier_actfn_of_64M_characters", "mRBFClass",
                 withNested(rbfClassifierModel(), {"net", "actfn"}, characters(1 << 26U), "rbfclassnet"),
                 2 * (1 << 26U) / mebibyte);
}
BUDGET(load_rbf_classifier_outfn_of_64M_characters, 1640) {
    loadInWindow(state, "load_rbf_classifier_outfn_of_64M_characters", "mRBFClass",
                 withNested(rbfClassifierModel(), {"net", "outfn"}, characters(1 << 26U), "rbfclassnet"),
                 2 * (1 << 26U) / mebibyte);
}

BUDGET(load_linear_classifier_of_8M_by_3_coefficients, 1960) {
    const Value model = toValue(ClassifierRecord<arma::mat>{3, arma::mat(5, 3, arma::fill::zeros)});
    loadInWindow(state, "load_linear_classifier_of_8M_by_3_coefficients", "mMLRClass",
                 withNested(model, {"net"}, zeros(1 << 23U, 3), "mlrclassnet"), 24.0 * (1 << 23U) / mebibyte);
}

/// A sound model of half a million classes, whose formula the window shows once loaded: a screenful of it.
BUDGET(load_linear_classifier_of_500000_classes, 1040) {
    const arma::uword classes = 500'000;
    const test::ScratchFolder folder;
    writeMatFile(folder / "mlr.mat",
                 {{"mlrclassnet",
                   toValue(ClassifierRecord<arma::mat>{classes, arma::mat(2, classes, arma::fill::ones)})}});
    loadInWindow(state, "load_linear_classifier_of_500000_classes", "mMLRClass",
                 compressed(folder.read("mlr.mat").substr(128)), 16.0 * classes / mebibyte);
}

BUDGET(load_problem_info_of_3_texts_of_32M_characters, 1960) {
    optimise::Problem problem{"X1+X2+X3", std::vector<optimise::ProblemVariable>(3)};
    // A text of 3 rows, one byte a character in the file and two once read.
    const std::uint32_t count = 3 << 25U;
    const Spliced info =
        arrayOf(4, 3, 1 << 25U, {words({16, count}), count, 'a', std::string(-count % 8, '\0')});
    loadInWindow(state, "load_problem_info_of_3_texts_of_32M_characters", "mGES",
                 withNested(optimise::problemRecord(problem), {"info"}, info, "save_handles"),
                 2.0 * count / mebibyte);
}

BUDGET(load_svm_svs_of_400000x225, 4600) {
    Value model = svmModel();
    loadInWindow(state, "load_svm_svs_of_400000x225", "mSVMClass",
                 withNested(model, {"SVs"}, zeros(400'000, 225), "svmnet"), 8.0 * 400'000 * 225 / mebibyte);
}

Value powerLawModel() {
    arma::mat data = Random(1).uniformMatrix(1000, 3) + 1;
    return toValue(learners::logres1(data));
}

BUDGET(load_power_law_out_of_8M, 1320) {
    loadInWindow(state, "load_power_law_out_of_8M", "mlogreg",
                 withNested(powerLawModel(), {"Out"}, zeros(1 << 23U), "logregnet"),
                 8.0 * (1 << 23U) / mebibyte);
}
BUDGET(load_power_law_max_input_of_8M, 1320) {
    loadInWindow(state, "load_power_law_max_input_of_8M", "mlogreg",
                 withNested(powerLawModel(), {"MaxInput"}, zeros(1, 1 << 23U), "logregnet"),
                 8.0 * (1 << 23U) / mebibyte);
}

Value ecmModel() {
    return toValue(ecos::ecm1(Random(1).uniformMatrix(1000, 2), {}));
}

BUDGET(load_ecm_radius_of_8M, 1320) {
    loadInWindow(state, "load_ecm_radius_of_8M", "ECM",
                 withNested(ecmModel(), {"Radius"}, zeros(1 << 23U), "ecm_results"),
                 8.0 * (1 << 23U) / mebibyte);
}
BUDGET(load_ecm_input_of_8M_by_2, 1640) {
    loadInWindow(state, "load_ecm_input_of_8M_by_2", "ECM",
                 withNested(ecmModel(), {"Input"}, zeros(1 << 23U, 2), "ecm_results"),
                 16.0 * (1 << 23U) / mebibyte);
}

/// A sound model of many samples, as the clustering window saves it, whose clusters it shows once loaded.
BUDGET(load_ecm_model_of_2M_samples, 1320) {
    const ecos::EcmModel model = ecos::ecm1(Random(1).uniformMatrix(1 << 21U, 2), {});
    const test::ScratchFolder folder;
    writeMatFile(folder / "ecm.mat", {{"ecm_results", toValue(model)}});
    // Not a crafted file: its bytes, as the writer compressed them, make the variable.
    const std::string bytes = folder.read("ecm.mat").substr(128);
    loadInWindow(state, "load_ecm_model_of_2M_samples", "ECM", bytes, 32.0 * (1 << 21U) / mebibyte);
}

/// An ECMC model whose first node set, the only one kept, claims a million nodes (rn), and whose list of
/// their samples (exc) is a million empty cells: 8 MB of tags.
BUDGET(load_ecmc_exc_of_1M_empty_cells, 1040) {
    const arma::mat iris = test::example("iris.txt");
    Value model = toValue(ecos::KeptClassifier<ecos::EcmcNetwork>{ecos::ecmc2(iris)});
    // The node set of the first class alone, so that its list is the one crafted.
    Record& nodes = model.get<Record>().find("w")->get<Record>();
    nodes.columns = 1;
    nodes.values.resize(nodes.names.size());
    *nodes.find("rn") = toValue(1 << 20U);
    *model.get<Record>().find("NumC") = toValue(1);
    loadInWindow(state, "load_ecmc_exc_of_1M_empty_cells", "ECMC",
                 withNested(model, {"w", "exc"}, emptyCells(1 << 20U), "res"), 8.0 * (1 << 20U) / mebibyte);
}

/// An ECMC model whose first node set has a million nodes, as its count (rn), the means
/// of their samples (bc and barycenter), their creation numbers (order) and their lists of samples (exc, a
/// million empty cells) agree: 80 MB in a file of 90 kB. It is refused once converted, as its centres are
/// those of the trained model; what it costs is that of converting a node set of a million nodes.
BUDGET(load_ecmc_node_set_of_1M_nodes, 1400) {
    constexpr arma::uword nodes = 1U << 20U;
    const arma::mat iris = test::example("iris.txt");
    Value model = toValue(ecos::KeptClassifier<ecos::EcmcNetwork>{ecos::ecmc2(iris)});
    Record& set = model.get<Record>().find("w")->get<Record>();
    *set.find("rn") = toValue(nodes);
    *set.find("bc") = arma::mat(nodes, 4, arma::fill::zeros);
    *set.find("order") = arma::rowvec(nodes, arma::fill::ones);
    *set.find("barycenter") = arma::mat(nodes, 4, arma::fill::zeros);
    *set.find("exc") = List{std::vector<Value>(nodes), 1, nodes};
    const test::ScratchFolder folder;
    writeMatFile(folder / "ecmc.mat", {{"res", model}});
    const std::string variables = compressed(folder.read("ecmc.mat").substr(128));
    model = Value();
    loadInWindow(state, "load_ecmc_node_set_of_1M_nodes", "ECMC", variables,
                 (72.0 + 8) * nodes / (1U << 20U) / 1);
}

// Lists of a matrix per node or rule, which a count sizes, each item as small as the model allows or empty.
// Each is a model that its window saved, but for one node set or rule set that claims 2^20 nodes or rules
// and holds, beside the lists, only what their count requires. C is what the variable holds once inflated.

constexpr arma::uword millionItems = 1U << 20U;

/// `items` copies of `item`, as a row of a list.
Value listOf(arma::uword items, const arma::mat& item) {
    return List{std::vector<Value>(items, Value(item)), 1, items};
}

/// The compressed variable `name` of `model`, and what it holds once inflated, in MB.
std::pair<std::string, double> compressedVariable(const Value& model, const std::string& name) {
    const test::ScratchFolder folder;
    writeMatFile(folder / "model.mat", {{name, model}});
    const std::string variable = folder.read("model.mat").substr(128);
    return {compressed(variable), static_cast<double>(variable.size()) / mebibyte};
}

/// An ECF model whose node sets, the first or each, claim 2^20 nodes, with empty barycentres, w1, w2 and
/// lengths of lists, which may be empty, and `exc` as their lists. It is refused once converted, as its
/// centres are those of the trained model: what it costs is that of converting the lists.
Value ecfOfMillionNodes(Value model, const Value& exc, bool eachSet) {
    Record& sets = model.get<Record>().find("w")->get<Record>();
    for (arma::uword set = 0; set < (eachSet ? sets.columns : 1); ++set) {
        *sets.find("rn", set) = toValue(millionItems);
        for (const char* derived : {"barycenter", "w1", "w2", "exAccomBy"})
            *sets.find(derived, set) = Value();
        *sets.find("exc", set) = exc;
    }
    return model;
}

/// Of 2^20 empty cells in each of its three node sets (24 MB of tags in a file of 50 kB).
BUDGET(load_ecf_exc_of_1M_empty_cells, 1120) {
    loadInWindow(state, "load_ecf_exc_of_1M_empty_cells", "ECF",
                 withNested(ecfOfMillionNodes(ecfModel(), Value(), true), {"w", "exc"},
                            emptyCells(millionItems), "res"),
                 3 * 8.0);
}

/// Of 2^20 lists of one sample each, of a network of one input and one membership function: 1 x 2 each.
BUDGET(load_ecf_exc_of_1M_samples_of_one_input, 1360) {
    const arma::mat iris = test::example("iris.txt");
    const Value trained = toValue(ecos::KeptClassifier<ecos::EcfNetwork>{
        ecos::ecf41(arma::mat(iris.cols(arma::uvec{0, 4})), {.mf = 1.0})});
    auto [variable, held] =
        compressedVariable(ecfOfMillionNodes(trained, listOf(millionItems, arma::mat(1, 2)), false), "res");
    loadInWindow(state, "load_ecf_exc_of_1M_samples_of_one_input", "ECF", variable, held);
}

/// A DENFIS model of one input whose 2^20 rules agree, as their count (rn), their centres, widths and
/// amplitudes, their forgetting and their fits (P of 2 x 2 and Fun of 2 x 1 each) do.
Value denfisOfMillionRules() {
    const arma::mat series = test::example("mackey_glass.txt").head_rows(300);
    Random random(1);
    Value model = toValue(ecos::KeptPredictor<ecos::DenfisModel>{
        ecos::denfis1(arma::mat(series.cols(arma::uvec{0, series.n_cols - 1})), {.dispmode = 0}, random)});
    Record& record = model.get<Record>();
    *record.find("rn") = toValue(millionItems);
    for (const char* perRule : {"Rm0", "Rm", "Ra", "Sigma", "OriSigma0", "OriSigma", "OriRm0", "OriRm"})
        *record.find(perRule) = arma::mat(millionItems, 1, arma::fill::zeros);
    *record.find("Forget") = arma::mat(1, millionItems, arma::fill::zeros);
    *record.find("P") = listOf(millionItems, arma::mat(2, 2, arma::fill::zeros));
    *record.find("Fun") = listOf(millionItems, arma::mat(2, 1, arma::fill::zeros));
    return model;
}

BUDGET(load_denfis_p_and_fun_of_1M_rules_of_one_input, 2160) {
    auto [variable, held] = compressedVariable(denfisOfMillionRules(), "res");
    loadInWindow(state, "load_denfis_p_and_fun_of_1M_rules_of_one_input", "DENFIS", variable, held);
}

/// A trained ECF model whose list of node sets is padded with `sets` - 3 node sets of no nodes, as small as a
/// node set can be, and whose count of classes (NumC) says `sets`. Its nodes agree with their count, and its
/// results are those of three classes, so that it is refused once converted, for its count of classes: what
/// it costs is that of converting the node sets.
void loadEcfOfEmptyNodeSets(benchmark::State& state, const std::string& name, arma::uword sets) {
    ecos::KeptClassifier<ecos::EcfNetwork> kept{ecos::ecf41(test::example("iris.txt"))};
    kept.network.w.resize(sets);
    kept.network.NumC = sets;
    auto [variable, held] = compressedVariable(toValue(kept), "res");
    kept = {};
    loadInWindow(state, name, "ECF", variable, held);
}

BUDGET(load_ecf_of_256k_empty_node_sets, 1700) {
    loadEcfOfEmptyNodeSets(state, "load_ecf_of_256k_empty_node_sets", 1U << 18U);
}
BUDGET(load_ecf_of_1M_empty_node_sets, 3800) {
    loadEcfOfEmptyNodeSets(state, "load_ecf_of_1M_empty_node_sets", 1U << 20U);
}

/// A matrix of another name followed by 2^21 empty elements (16 MB), loaded as a model in a window, which
/// refuses it once it has looked for every kind of model there: every element is passed over at the cost of
/// its 8 bytes.
BUDGET(refuse_7x5_before_2M_empty_tags_in_a_window, 250) {
    std::string variables =
        arrayStart(6, {7, 5}, "", 8 + 35 * 8, "x") + element(9, std::string(35 * 8, '\0'));
    for (std::uint32_t tag = 0; tag < (1U << 21U); ++tag) variables += words({14, 0});
    loadInWindow(state, "refuse_7x5_before_2M_empty_tags_in_a_window", "DENFIS", variables,
                 static_cast<double>(variables.size()) / mebibyte);
}

// Saves of models that a window holds, with its Save command or the call that it makes, as a user saves them.
// The file is written whole, uncompressed, and read back in pieces to check it, so that a save costs at most
// C + 50 MB above the process with the model, C the file's size, and 1 s + C / (200 MB/s), with no pause of
// the window's thread over 200 ms. The peak is measured in a process of its own, the time and the pauses
// here; the label is the message shown.

/// Times `save`, which writes the file that it is given, and reports its peak and the file's size.
void reportSave(benchmark::State& state, const std::string& name, test::ScriptedUser& user,
                const std::function<void()>& save) {
    const test::ScratchFolder folder;
    int count = 0;
    std::filesystem::path saved;
    const auto saveOnce = [&] {
        if (!saved.empty()) std::filesystem::remove(saved);
        saved = folder / fmt::format("saved{}.mat", ++count);
        user.answerFile(saved);
        save();
    };
    state.counters["peak_MB_above_model"] = peakMegabytesAlone(name, state, saveOnce);
    timeWithPauses(state, saveOnce);
    std::string shown;
    for (const std::string& message : user.messages()) shown += message;
    const double megabytes = static_cast<double>(std::filesystem::file_size(saved)) / mebibyte;
    state.counters["file_MB"] = megabytes;
    state.counters["peak_budget_MB"] = megabytes + 50;
    state.SetLabel(shown.empty() ? "saved" : shown.substr(0, 200));
}

/// Loads the file `model` with the Load command of the window `module`, then saves it with its Save command.
void saveInWindow(benchmark::State& state, const std::string& name, std::string_view module,
                  const std::filesystem::path& model) {
    test::ScriptedUser user;
    Workspace workspace{Random(1)};
    const test::AnyModule window(workspace, moduleOf(module));
    const auto [load, save] = window.modelCommands();
    user.answerFile(model);
    window.press(load);
    if (!user.messages().empty()) return state.SkipWithError(user.messages().front().c_str());
    reportSave(state, name, user, [&] { window.press(save); });
}

/// Saves `model` as the evolving windows' Save Network does, with the window `module` as its owner.
void saveAsNetwork(benchmark::State& state, const std::string& name, std::string_view module,
                   const auto& model) {
    test::ScriptedUser user;
    Workspace workspace{Random(1)};
    const test::AnyModule window(workspace, moduleOf(module));
    reportSave(state, name, user, [&] {
        saveNetworkFile(window.window(), "Save Network", "res", [&] { return toValue(model); });
    });
}

/// A nearest-neighbour predictor of a million samples of 19 inputs and a target (160 MB).
BUDGET(save_neighbours_model_of_1M_samples, 1800) {
    const test::ScratchFolder folder;
    writeMatFile(folder / "knn.mat", {{"knnregnet", Random(1).uniformMatrix(1'000'000, 20)}});
    saveInWindow(state, "save_neighbours_model_of_1M_samples", "mknnreg", folder / "knn.mat");
}

BUDGET(save_denfis_of_1M_rules_of_one_input, 2160) {
    const test::ScratchFolder folder;
    writeMatFile(folder / "denfis.mat", {{"res", denfisOfMillionRules()}});
    saveInWindow(state, "save_denfis_of_1M_rules_of_one_input", "DENFIS", folder / "denfis.mat");
}

/// An ECF network whose first node set has 2^20 nodes of one sample each, of one input and one membership
/// function, as its window would save it.
BUDGET(save_ecf_of_1M_nodes_of_one_sample, 1360) {
    const arma::mat iris = test::example("iris.txt");
    const Value trained = toValue(ecos::KeptClassifier<ecos::EcfNetwork>{
        ecos::ecf41(arma::mat(iris.cols(arma::uvec{0, 4})), {.mf = 1.0})});
    const auto kept = fromValue<ecos::KeptClassifier<ecos::EcfNetwork>>(
        ecfOfMillionNodes(trained, listOf(millionItems, arma::mat(1, 2)), false));
    saveAsNetwork(state, "save_ecf_of_1M_nodes_of_one_sample", "ECF", kept);
}

/// An ECMC network whose first node set has 2^20 nodes of four inputs, without samples.
BUDGET(save_ecmc_of_1M_nodes, 1400) {
    constexpr arma::uword nodes = 1U << 20U;
    Value model = toValue(ecos::KeptClassifier<ecos::EcmcNetwork>{ecos::ecmc2(test::example("iris.txt"))});
    Record& set = model.get<Record>().find("w")->get<Record>();
    *set.find("rn") = toValue(nodes);
    *set.find("bc") = arma::mat(nodes, 4, arma::fill::zeros);
    *set.find("order") = arma::rowvec(nodes, arma::fill::ones);
    *set.find("barycenter") = arma::mat(nodes, 4, arma::fill::zeros);
    *set.find("exc") = List{std::vector<Value>(nodes), 1, nodes};
    const auto kept = fromValue<ecos::KeptClassifier<ecos::EcmcNetwork>>(std::move(model));
    saveAsNetwork(state, "save_ecmc_of_1M_nodes", "ECMC", kept);
}

/// An ECF model as its window saves it, whose lines of rules are an empty text that claims `rows` rows of no
/// characters: nothing to hold, whatever the rows.
void loadEcfWithEmptyRules(benchmark::State& state, const std::string& name, std::uint32_t rows) {
    Value model = ecfModel();
    model.get<Record>().add("AllRules", std::string("a"));
    loadInWindow(state, name, "ECF",
                 withNested(model, {"AllRules"}, arrayOf(4, rows, 0, {element(16, "")}), "res"), 0);
}

BUDGET(load_ecf_rules_of_128M_by_0_characters, 1000) {
    loadEcfWithEmptyRules(state, "load_ecf_rules_of_128M_by_0_characters", 1U << 27U);
}
BUDGET(load_ecf_rules_of_2G_by_0_characters, 1000) {
    loadEcfWithEmptyRules(state, "load_ecf_rules_of_2G_by_0_characters", (1U << 31U) - 1);
}

}  // namespace
}  // namespace brevak
