#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/files/whole_file.h"
#include "platform/files/xml.h"
#include "platform/numeric/random.h"
#include "platform/numeric/refusal.h"
#include "shell/data/dataset_list.h"
#include "shell/data/readers.h"
#include "shell/data/saveascii.h"
#include "support/fixtures.h"
#include "support/mat_bytes.h"

namespace brevak {
namespace {

using test::near;
using testing::HasSubstr;
using testing::ThrowsMessage;

const double nan = arma::datum::nan;
const double inf = arma::datum::inf;

using Reader = arma::mat (*)(const std::filesystem::path&);

class DataFiles : public testing::Test {
protected:
    ~DataFiles() override { std::cout.rdbuf(realConsole_); }

    arma::mat read(Reader reader, std::string_view content) { return reader(folder.write("data", content)); }

    void expectRefusal(Reader reader, std::string_view content, int line) {
        const std::string text =
            fmt::format("{}: Error while reading file at line {}.", (folder / "data").string(), line);
        EXPECT_THAT([&] { read(reader, content); }, ThrowsMessage<Refusal>(HasSubstr(text))) << content;
    }

    test::ScratchFolder folder;
    std::ostringstream console;

private:
    std::streambuf* realConsole_ = std::cout.rdbuf(console.rdbuf());
};

TEST_F(DataFiles, TextIsOneSamplePerLine) {
    for (const char* content : {"1 2\n3 -4", " 1\t+2 \r\n3e0 -4.\r\n\r\n\n",
                                "1 2\n3-4\n\nInformation: 2 rows", "\xEF\xBB\xBF 1 2\n3 -4 end"}) {
        EXPECT_TRUE(near(read(loadascii, content), {{1, 2}, {3, -4}})) << content;
    }
    EXPECT_THAT(console.str(), HasSubstr("Finished data loading at line: 2\n"));
}

// The first faulty line is named, whether the count of the samples or the reading of their numbers meets it.
TEST_F(DataFiles, TextThatWouldBeScrambledIsRefusedWithItsLine) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, int> cases[] = {{"", 1},
                                                      {"\n1 2", 1},
                                                      {"a b\n1 2", 1},
                                                      {"1,2,3", 1},
                                                      {"1 2\n3", 2},
                                                      {"1 2\n3 4 5", 2},
                                                      {"1 2\n3 x\n5 6", 2},
                                                      {"1 2\n \n3 4", 2},
                                                      {"1 2\n3 4\n\n5 6", 4},
                                                      {"1 2 3 4 5 6\n1\n1\n1", 2},
                                                      {"1 2\n3\n4 5\nnote", 2},
                                                      {"1 2\n3\n4 5\n6 7\n8 \0 9"sv, 2},
                                                      {"1 2\n3\n\n5 6", 2},
                                                      {"1 2\n3 4 end\nnote", 2},
                                                      {"1 2\n3 4 end\n\n5 6", 4}};
    for (const auto& [content, line] : cases) expectRefusal(loadascii, content, line);
    EXPECT_THAT([] { loadascii("/proc/self/maps"); },
                ThrowsMessage<Refusal>(HasSubstr("/proc/self/maps: Error while reading file at line 1.")));
}

TEST_F(DataFiles, CsvPlacesWithoutANumberAreNaN) {
    EXPECT_TRUE(near(read(loadcsv, "a,b\r\n 1 ,,3,4\r\n5,6x,\n"),
                     {{nan, nan, nan, nan}, {1, nan, 3, 4}, {5, nan, nan, nan}}));
    EXPECT_TRUE(read(loadcsv, "a,b\nc,d").is_empty());
    expectRefusal(loadcsv, "", 1);
    expectRefusal(loadcsv, "1,2\n3\n", 2);
    expectRefusal(loadcsv, "1,2\n\n", 2);

    std::string lopsided(10'000, ',');
    for (int line = 0; line < 10'000; ++line) lopsided += "\n,";
    EXPECT_THROW(read(loadcsv, lopsided), Refusal);
}

/// Counts the pulses of a reading, and stops it at the `stopAt`th, as closing its progress window does.
struct CountedPulses : Progress {
    void pulse() override {
        if (++pulses == stopAt) throw Stopped{};
    }
    int pulses = 0;
    int stopAt = 0;
};

using ShownReader = arma::mat (*)(const std::filesystem::path&, Progress&);

// A line without an end, such as a binary file given the wrong name holds, is read in pieces and never held
// whole. What cannot be a number refuses a text line at once, a zero byte wherever it is; a CSV line may hold
// a comma anywhere, so it is read to its end, pulsing all the way, as is the rest of a text line while its
// samples are counted.
TEST_F(DataFiles, ALineWithoutAnEndIsReadInPieces) {
    const std::string zeros(std::size_t{16} << 20U, '\0');
    std::string ones;
    for (int line = 0; line < 100'000; ++line) ones += "1 1\n";
    const struct {
        const char* what;
        ShownReader reader;
        std::string content;
        std::string refusal;  ///< how its text ends
        bool readWhole;       ///< the long line, before the refusal
    } cases[] = {
        {"zeros", loadascii, zeros, "line 1. The line holds no number.", false},
        {"zeros as CSV", loadcsv, zeros, "line 1. The line holds no comma.", true},
        {"zeros after many lines", loadascii, ones + zeros, "line 100001. The line holds no number.", false},
        {"a number too long", loadascii, "1 " + std::string(5000, '7'),
         "line 1. The line holds a number of more than 4096 characters.", false},
        {"zeros after numbers", loadascii, "1 2\n3 4" + zeros + "\n5 6",
         "line 2. The line holds text that is not a number.", false},
        {"letters after numbers", loadascii, "1 2\n3 4" + std::string(zeros.size(), 'x') + "\n5 6",
         "line 2. The line holds text that is not a number.", true},
    };
    for (const auto& test : cases) {
        const std::filesystem::path path = folder.write("data", test.content);
        CountedPulses counted;
        EXPECT_THAT([&] { test.reader(path, counted); },
                    ThrowsMessage<Refusal>(testing::EndsWith(test.refusal)))
            << test.what;
        if (test.readWhole) {
            EXPECT_GE(counted.pulses, 8) << test.what;
            CountedPulses stopped;
            stopped.stopAt = 3;
            EXPECT_THROW(test.reader(path, stopped), Stopped) << test.what;
        } else {
            EXPECT_LE(counted.pulses, 4) << test.what;
        }
    }
}

/// Random numbers of 1 to 17 digits in exponent form, in lines of the shape of `numbers`, which takes their
/// values; those of a line are joined by `separator`.
std::string randomNumbers(arma::mat& numbers, char separator) {
    std::string text;
    std::mt19937 random(1);
    for (arma::uword row = 0; row < numbers.n_rows; ++row) {
        for (arma::uword column = 0; column < numbers.n_cols; ++column) {
            const std::string number =
                fmt::format("{:.{}e}", std::uniform_real_distribution(-1e6, 1e6)(random), random() % 17);
            numbers(row, column) = std::stod(number);
            text += number + (column + 1 < numbers.n_cols ? separator : '\n');
        }
    }
    return text;
}

// The pieces that a file is read in end anywhere, within numbers too.
TEST_F(DataFiles, NumbersAreReadWholeAcrossThePiecesOfTheFile) {
    for (const arma::SizeMat size : {arma::size(1, 100'000), arma::size(10'000, 10)}) {
        arma::mat numbers(size);
        EXPECT_TRUE(near(read(loadascii, randomNumbers(numbers, ' ')), numbers, 0)) << size;
        EXPECT_TRUE(near(read(loadcsv, randomNumbers(numbers, ',')), numbers, 0)) << size;
    }
    // A field too long to be a number is NaN, as any other text; a closing remark may be as long as it is.
    const std::string sevens(std::size_t{2} << 20U, '7');
    EXPECT_TRUE(near(read(loadcsv, "1," + sevens + ",3\n4,5,6\n"), {{1, nan, 3}, {4, 5, 6}}));
    EXPECT_TRUE(near(read(loadascii, "1 2\n3 4 " + std::string(sevens.size(), 'x')), {{1, 2}, {3, 4}}));
}

// A number may be 4096 characters long, whatever stands around it; a longer one is refused in a text file,
// naming the limit, and is NaN in a CSV file.
TEST_F(DataFiles, TheLongestNumberCountsItsOwnCharactersOnly) {
    const std::string longest = "0." + std::string(4093, '0') + "5";  // 5e-4094, which is 0
    const std::string tooLong = longest + "0";
    const std::string blanks(4095, ' ');
    const std::pair<std::string, arma::mat> csv[] = {
        {"1," + blanks + "2\r\n", {{1, 2}}},
        {"1," + blanks + "2\n", {{1, 2}}},
        {"1," + blanks + "2" + blanks + "\r\n3,4\r\n", {{1, 2}, {3, 4}}},
        {"1," + longest + " \r\n", {{1, 0}}},
        {"1," + tooLong + "\n", {{1, nan}}},
        {"1," + blanks + "2 3\n", {{1, nan}}},
    };
    for (const auto& [content, matrix] : csv)
        EXPECT_TRUE(near(read(loadcsv, content), matrix)) << content.size();

    EXPECT_TRUE(near(read(loadascii, blanks + longest + " 1" + blanks + "\r\n"), {{0, 1}}));
    const std::string limit = "The line holds a number of more than 4096 characters.";
    for (const auto& [content, line] : {std::pair{tooLong + " 1\n2 3", 1},
                                        {"1 " + tooLong + "\n2 3", 1},
                                        {"1 2\n" + tooLong + " 3", 2},
                                        {"1 2\n3 " + tooLong, 2}}) {
        EXPECT_THAT([&] { read(loadascii, content); },
                    ThrowsMessage<Refusal>(testing::EndsWith(fmt::format("line {}. {}", line, limit))));
    }
}

// The first piece of a file ends at every byte of a line in turn: within the blanks, a number, an exponent, a
// -9999, and between the CR and the LF.
TEST_F(DataFiles, ALineReadsTheSameWhereverAPieceOfTheFileEnds) {
    constexpr std::size_t pieceSize = std::size_t{1} << 18U;
    const struct {
        Reader reader;
        std::string filler;  ///< a line of zeros without its end
        std::string line;
    } readers[] = {{loadascii, "0 0", " \t1.25e-3  -9999\r\n"}, {loadcsv, "0,0", " 1.25e-3 ,\t-9999 \r\n"}};
    for (const auto& [reader, filler, line] : readers) {
        for (std::size_t at = 0; at <= line.size(); ++at) {
            const std::size_t before = pieceSize - at;  // the bytes before the line
            const std::size_t lines = before / (filler.size() + 1);
            std::string content(before % (filler.size() + 1), ' ');
            for (std::size_t i = 0; i < lines; ++i) content += filler + "\n";
            content += line;
            ASSERT_EQ(content.size(), pieceSize - at + line.size());
            const arma::mat matrix = read(reader, content);
            ASSERT_EQ(matrix.n_rows, lines + 1) << at;
            EXPECT_EQ(matrix(lines, 0), 1.25e-3) << at;
            EXPECT_EQ(matrix(lines, 1), -9999) << at;
            EXPECT_TRUE(near(matrix.head_rows(lines), arma::zeros(lines, 2), 0)) << at;
        }
    }
}

TEST_F(DataFiles, AMatFileGivesItsFirstVariable) {
    const std::filesystem::path path = folder / "data.mat";
    writeMatFile(path, {{"z", Logical{arma::rowvec{1, 0}}}, {"a", arma::mat(3, 3)}});
    EXPECT_TRUE(near(loadmat(path), arma::rowvec{1, 0}));
    writeMatFile(path, {{"z", Record{}}, {"a", arma::mat(3, 3)}});
    EXPECT_THROW(loadmat(path), Refusal);
    writeMatFile(path, {});
    EXPECT_THROW(loadmat(path), Refusal);
}

struct Pair {
    arma::mat a;
    Value b;
    static void fields(auto& self, auto&& field) {
        field("a", self.a, SizedBy{Size::any(), Size::any()});
        field("b", self.b, SizedBy{Size::any(), Size::any()});
    }
};

/// Reads a record array as a model's reader does, each field checked from its header, and gives a matrix of
/// one row per record. A misfit is refused with the file's name, as a model window refuses it.
arma::mat readAsModel(const std::filesystem::path& path) {
    try {
        const std::optional<Value> value = readMatVariable(path, "x", stored::wanted<std::vector<Pair>>());
        return arma::mat(fromValue<std::vector<Pair>>(value.value_or(Value{})).size(), 1);
    } catch (const Misfit& misfit) {
        throw Refusal(path.string() + ": " + misfit.what());
    }
}

/// Every reader of data and of models, which all open a file in the same way.
const Reader everyReader[] = {loadascii, loadcsv, loadmat, readAsModel};

TEST_F(DataFiles, AFileThatCannotBeOpenedGivesTheSystemsReason) {
    const std::filesystem::path loop = folder / "loop.txt";
    std::filesystem::create_symlink(loop.filename(), loop);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder / "absent.txt", "File does not exist"},
        {folder.write("plain", "") / "data.txt", "File does not exist"},
        {folder.path(), std::strerror(EISDIR)},
        {loop, std::strerror(ELOOP)},
    };
    for (const Reader reader : everyReader) {
        for (const auto& [path, reason] : cases) {
            EXPECT_THAT([&] { reader(path); },
                        ThrowsMessage<std::runtime_error>(path.string() + ": " + reason))
                << path;
        }
    }
}

TEST_F(DataFiles, AFileWithoutReadPermissionSaysSo) {
    const std::filesystem::path locked = folder.write("locked.txt", "1 2\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "These tests may read every file.";
    for (const Reader reader : everyReader) {
        EXPECT_THAT([&] { reader(locked); },
                    ThrowsMessage<std::runtime_error>(locked.string() + ": " + std::strerror(EACCES)));
    }
}

TEST_F(DataFiles, APipeOrADeviceIsNotARegularFile) {
    const std::filesystem::path pipe = folder / "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path zeros = folder / "zeros.mat";
    std::filesystem::create_symlink("/dev/zero", zeros);
    for (const Reader reader : everyReader) {
        for (const std::filesystem::path& path : {pipe, zeros}) {
            EXPECT_THAT([&] { reader(path); },
                        ThrowsMessage<std::runtime_error>(path.string() + ": Not a regular file"));
        }
    }
}

/// The same MAT-file with its variables in one compressed element.
std::string compressedMat(const std::string& file) {
    constexpr std::size_t headerSize = 128;
    return file.substr(0, headerSize) + test::compressed(file.substr(headerSize));
}

TEST_F(DataFiles, AFileThatTheSystemGivesTheSizeZeroIsReadToItsEnd) {
    const std::filesystem::path file = "/proc/sys/kernel/pid_max";
    ASSERT_EQ(std::filesystem::file_size(file), 0U);
    double number = 0;
    std::ifstream(file) >> number;
    EXPECT_TRUE(near(loadascii(file), arma::mat{number}));
    EXPECT_THAT([&] { loadcsv(file); },
                ThrowsMessage<Refusal>(file.string() +
                                       ": Error while reading file at line 1. The line holds no comma."));
}

struct Net {
    arma::mat w;
    static void fields(auto& self, auto&& field) { field("w", self.w, SizedBy{Size::any(), Size::any()}); }
};

/// Changes the file once, at the `at`th pulse of the reading, as another program might.
/// Makes `change` at pulse `at` of a reading and, where `growing`, calls it again at every pulse after:
/// another program that appends to the file faster than it is read. A reading that follows the growth never
/// ends, so one that goes on for `most` pulses is ended here.
struct ChangeWhileRead : Progress {
    void pulse() override {
        ++pulses;
        if (pulses == at || (growing && pulses > at)) change();
        if (most > 0 && pulses > most) throw std::runtime_error("the reading followed the file as it grew");
    }
    int at = 0;
    int pulses = 0;
    bool growing = false;
    int most = 0;
    std::function<void()> change;
};

/// Appends a megabyte of lines to the file at `path`.
void appendMegabyte(const std::filesystem::path& path) {
    static const std::string piece = [] {
        std::string lines;
        while (lines.size() < (1U << 20U)) lines += "1 2.5 -3\n";
        return lines;
    }();
    std::ofstream(path, std::ios::binary | std::ios::app) << piece;
}

// Cut short with `truncate`, rewritten in place with another file as `cp` does, or appended to faster than
// it is read, mid-load: every reader refuses the file, which the mapped reading once died of, and reads no
// further than its size as the reading began.
TEST_F(DataFiles, AFileChangedWhileItIsReadIsRefused) {
    using Read = std::function<void(const std::filesystem::path&, Progress&)>;
    const Read asText = [](const auto& path, Progress& progress) { loadascii(path, progress); };
    const Read asCsv = [](const auto& path, Progress& progress) { loadcsv(path, progress); };
    const Read asData = [](const auto& path, Progress& progress) { loadmat(path, progress); };
    const Read asModel = [](const auto& path, Progress& progress) {
        fromValue<Net>(*readMatVariable(path, "res", stored::wanted<Net>(), progress));
    };
    const arma::mat numbers = Random(1).uniformMatrix(256, 512);  // 1 MB that does not compress
    const auto matFile = [&](const Value& value) {
        writeMatFile(folder / "made.mat", {{"res", value}});
        return folder.read("made.mat");
    };
    std::string text;
    std::string csv;
    for (int line = 0; line < 100'000; ++line) {
        text += "1 2.5 -3\n";
        csv += "1,2.5,-3\n";
    }
    Record model;
    model.add("w", numbers);
    const struct {
        const char* what;
        std::string bytes;
        Read read;
        double at;  ///< the share of the pulses of the whole reading before the change
    } cases[] = {
        {"text", text, asText, 0.25},
        {"text in its second reading", text, asText, 0.75},
        {"CSV", csv, asCsv, 0.25},
        {"MAT data", matFile(numbers), asData, 0.25},
        {"compressed MAT data", compressedMat(matFile(numbers)), asData, 0.25},
        {"MAT model", matFile(model), asModel, 0.25},
        {"compressed MAT model", compressedMat(matFile(model)), asModel, 0.25},
    };
    const std::filesystem::path path = folder / "changing";
    for (const auto& test : cases) {
        folder.write("changing", test.bytes);
        ChangeWhileRead unchanged;
        test.read(path, unchanged);
        struct Change {
            const char* how;
            std::function<void()> change;
            bool growing = false;
        };
        const Change changes[] = {
            {"cut", [&] { std::filesystem::resize_file(path, test.bytes.size() / 2); }},
            {"rewritten",
             [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << test.bytes.substr(0, 5000); }},
            {"appended to", [&] { appendMegabyte(path); }, true},
        };
        for (const auto& [how, change, growing] : changes) {
            folder.write("changing", test.bytes);
            ChangeWhileRead progress;
            progress.at = std::max(1, static_cast<int>(test.at * unchanged.pulses));
            progress.change = change;
            progress.growing = growing;
            progress.most = 2 * unchanged.pulses + 10;
            EXPECT_THAT([&] { test.read(path, progress); },
                        ThrowsMessage<Refusal>(path.string() + ": The file changed while it was read."))
                << test.what << ", " << how;
            EXPECT_GE(progress.pulses, progress.at) << test.what << ", " << how;
        }
    }
}

TEST_F(DataFiles, SavedTextIsInExponentFormAndReadsBack) {
    const arma::mat data{{1, -2.5e-300, 1234567.5}, {nan, inf, -inf}};
    saveascii(folder / "out.txt", data);
    EXPECT_EQ(folder.read("out.txt"), "1.000000e+00 -2.500000e-300 1.234568e+06 \nNaN Inf -Inf \n");
    EXPECT_TRUE(near(loadascii(folder / "out.txt"), data, 0.5));

    saveascii(folder / "out.txt", arma::mat(3, 0));
    EXPECT_EQ(folder.read("out.txt"), "\n");
}

// A project lends the datasets' matrices to the writer, empty ones too, and its file holds them all.
TEST_F(DataFiles, AProjectBorrowsTheMatricesOfItsDatasets) {
    const std::vector<Dataset> datasets{
        {"full", arma::mat{{1, 2}, {3, nan}}}, {"none", arma::mat()}, {"no columns", arma::mat(3, 0)}};
    const Value table = projectTable(datasets);
    EXPECT_EQ(table.get<List>().items.at(3).get<arma::mat>().memptr(), datasets[0].matrix().memptr());

    writeMatFile(folder / "project.mat", "brevakdata", table);
    const List read = readMatFile(folder / "project.mat").at(0).value.get<List>();
    ASSERT_EQ(read.items.size(), 6U);
    for (std::size_t i = 0; i < datasets.size(); ++i) {
        EXPECT_EQ(*read.items[i].as<std::string>(), datasets[i].name);
        EXPECT_TRUE(near(read.items[3 + i].get<arma::mat>(), datasets[i].matrix(), 0)) << datasets[i].name;
    }
}

// A text write whose long call has been given up, its window or progress window closed, writes no further
// line, and leaves no file.
TEST_F(DataFiles, ATextWriteGivenUpWritesNoFurtherLine) {
    class GivenUp : public Progress {
    public:
        explicit GivenUp(std::filesystem::path folder) : folder_(std::move(folder)) {}
        void runLong(const std::function<void()>& call) override {
            const std::atomic<bool> abandoned = true;
            const AbandonableCall marked(abandoned);
            call();
            for (const auto& entry : std::filesystem::directory_iterator(folder_))
                written += entry.file_size();
            throw Stopped{};
        }
        std::uintmax_t written = 0;  ///< bytes in the folder as the call returned

    private:
        std::filesystem::path folder_;
    };
    GivenUp progress(folder.path());
    EXPECT_THROW(saveascii(folder / "out.txt", arma::ones(1000, 10), progress), Stopped);
    EXPECT_EQ(progress.written, 0U);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_FALSE(longCallAbandoned());
}

TEST_F(DataFiles, EveryWriterGivesTheFileAndTheSystemsReason) {
    const arma::mat data(20, 20, arma::fill::ones);
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> writers{
        {"text", [&](const auto& file) { saveascii(file, data); }},
        {"whole", [&](const auto& file) { writeWholeFile(file, std::string(1000, 'x')); }},
        {"MAT",
         [&](const auto& file) {
             writeMatFile(file, {{"x", toValue(data)}});
         }},
        {"XML", [&](const auto& file) { writeXmlFile(file, toValue(data), "Data"); }},
    };
    const std::filesystem::path missing = folder / "absent/out.txt";
    const std::filesystem::path system = "/proc/out.txt";
    const std::filesystem::path kept = folder.write("kept.txt", "old");
    for (const auto& [kind, write] : writers) {
        EXPECT_THAT([&] { write(missing); },
                    ThrowsMessage<WriteError>(
                        HasSubstr(missing.string() + ": Cannot write the file. " + std::strerror(ENOENT))))
            << kind;
        EXPECT_THAT([&] { write(system); }, ThrowsMessage<WriteError>(HasSubstr(system.string()))) << kind;
        const test::FullDisk fullDisk;
        EXPECT_THAT([&] { write(kept); }, ThrowsMessage<WriteError>(HasSubstr(std::strerror(EFBIG)))) << kind;
    }
    EXPECT_EQ(folder.read("kept.txt"), "old");
}

/// One to three changes: a flipped bit, a telling byte, a cut, a gap or a repeat.
std::string mutated(std::string bytes, std::mt19937& random) {
    using namespace std::string_view_literals;
    constexpr std::string_view telling = "\0\1\2\4\6\x08\x0E\x7F\x80\xFF\n\r ,-.e"sv;
    for (auto changes = random() % 3 + 1; changes > 0 && !bytes.empty(); --changes) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 8) {
            case 0: bytes.resize(at); break;
            case 1: bytes.erase(at, random() % 9); break;
            case 2: bytes.insert(at, bytes.substr(at, random() % 17)); break;
            case 3:
            case 4: bytes[at] = static_cast<char>(bytes[at] ^ 1 << random() % 8); break;
            default: bytes[at] = telling[random() % telling.size()];
        }
    }
    return bytes;
}

TEST_F(DataFiles, MutatedFilesAreReadOrRefusedButNeverCrash) {
    const arma::mat matrix{{1, 2, 3}, {4, 5, 6}};
    const Record records{
        {"a", "b"}, {matrix, std::string("text"), Logical{matrix}, List{{Value{}}, 1, 1}}, 1, 2};
    writeMatFile(folder / "matrix.mat", {{"x", matrix}});
    writeMatFile(folder / "records.mat", {{"x", records}});
    const std::pair<Reader, std::string> seeds[] = {{loadascii, "1 2.5 -3\n4e2 NaN 6\r\n7 8 -9999\n"},
                                                    {loadcsv, "a,b,c\n1,2.5,-3\r\n4e2,,6\n"},
                                                    {loadmat, folder.read("matrix.mat")},
                                                    {loadmat, folder.read("records.mat")},
                                                    {loadmat, compressedMat(folder.read("records.mat"))},
                                                    {readAsModel, folder.read("records.mat")},
                                                    {readAsModel, compressedMat(folder.read("records.mat"))}};
    std::mt19937 random(1);
    for (const auto& [reader, seed] : seeds) {
        for (int round = 0; round < 2000; ++round) {
            const std::string bytes = mutated(seed, random);
            try {
                EXPECT_LE(read(reader, bytes).n_elem, bytes.size() * bytes.size());
            } catch (const Refusal& refusal) {
                EXPECT_THAT(refusal.what(), testing::StartsWith((folder / "data").string()));
            }
        }
    }
}

}  // namespace
}  // namespace brevak
