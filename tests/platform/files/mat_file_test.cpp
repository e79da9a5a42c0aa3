#include "platform/files/mat_file.h"

#include <algorithm>
#include <cstring>
#include <fmt/ranges.h>
#include <matio.h>
#include <memory>

#include "platform/files/mat_check.h"
#include "platform/files/matrix_list.h"
#include "platform/files/record.h"
#include "platform/files/text_lines.h"
#include "platform/files/xml.h"
#include "support/fixtures.h"
#include "support/mat_bytes.h"
#include "support/typed_model.h"

namespace brevak {
namespace {

using test::arrayStart;
using test::compressed;
using test::element;
using test::Model;
using test::near;
using test::words;
using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr std::size_t headerSize = 128;

std::string array(std::uint32_t flags, std::initializer_list<std::uint32_t> size, const std::string& content,
                  const std::string& name = "x") {
    return element(14, element(6, words({flags, 0})) + element(5, words(size)) + element(1, name) + content);
}

/// A single record. The length of its field names comes in the whole 16-byte element, or in a small one.
std::string record(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                   bool smallLength = false) {
    constexpr std::uint32_t length = 8;
    std::string names;
    std::string values;
    for (const auto& [field, value] : fields) {
        names += field + std::string(length - field.size(), '\0');
        values += value;
    }
    const std::string lengthElement = smallLength ? words({0x40005, length}) : element(5, words({length}));
    return array(2, {1, 1}, lengthElement + element(1, names) + values, name);
}

class MatFile : public testing::Test {
protected:
    std::filesystem::path fileOf(const std::string& variables) const {
        return folder.write("made.mat", std::string(headerSize - 4, ' ') + words({0x4D490100}) + variables);
    }

    static Value everyKind() {
        Record record;
        record.add("z", arma::mat{{1, arma::datum::nan, 3}, {0.1, 5, -arma::datum::inf}});
        record.add("name", std::string("größe €😀"));
        record.add("mask", Logical{arma::rowvec{1, 0, 1}});
        record.add("nodes", Record{{"w", "r"}, {toValue(1), Value{}, arma::mat(0, 3), std::string()}, 1, 2});
        record.add("none", Record{{"w"}, {}, 0, 0});
        record.add("a_list", List{{std::string("a"), List{}, Record{}, Logical{}}, 2, 2});
        return record;
    }

    test::ScratchFolder folder;
};

TEST_F(MatFile, EveryKindComesBackAsItWasWrittenCompressedOrNot) {
    writeMatFile(folder / "a.mat", {{"res", everyKind()}, {"empty", Value{}}});
    const std::vector<Variable> variables = readMatFile(folder / "a.mat");
    ASSERT_EQ(variables.size(), 2U);
    EXPECT_EQ(xml_format(variables[0].value, variables[0].name), xml_format(everyKind(), "res"));
    EXPECT_EQ(xml_format(variables[1].value, variables[1].name), xml_format(Value{}, "empty"));

    writeMatFile(folder / "a.mat", {{"res", everyKind()}});
    const std::string packed = compressed(folder.read("a.mat").substr(headerSize));
    EXPECT_EQ(xml_format(readMatFile(fileOf(packed + packed)).at(1).value, ""), xml_format(everyKind(), ""));
}

// The file is read a piece at a time: elements that straddle the end of a piece, one larger than a piece and
// many small ones come back whole, from a plain file and from a compressed variable alike.
TEST_F(MatFile, ElementsComeBackWholeWhereverThePiecesOfTheFileEnd) {
    List list{.rows = 1, .columns = 4001};
    for (arma::uword i = 0; i < 4000; ++i)
        list.items.emplace_back(arma::mat(i % 7, i % 5, arma::fill::value(static_cast<double>(i))));
    list.items.emplace_back(arma::mat(300, 100, arma::fill::value(0.5)));  // 240 kB
    const Value value(std::move(list));
    writeMatFile(folder / "a.mat", {{"x", value}});
    const std::string packed = compressed(folder.read("a.mat").substr(headerSize));
    writeMatFile(folder / "a.mat", {{"x", value}, {"y", toValue(2)}});
    for (const std::filesystem::path& file : {folder / "a.mat", fileOf(packed)}) {
        const std::vector<Variable> variables = readMatFile(file);
        ASSERT_GE(variables.size(), 1U) << file;
        EXPECT_EQ(xml_format(variables[0].value, "x"), xml_format(value, "x")) << file;
        EXPECT_EQ(xml_format(*readMatVariable(file, "x"), "x"), xml_format(value, "x")) << file;
    }
    // Passed over in a piece of its own, the large item leaves the file where the next variable begins.
    EXPECT_EQ(readMatVariable(folder / "a.mat", "y")->as<arma::mat>()->at(0), 2);
}

// Another reader of the format takes what the writer writes: the classes, dimensions, names and padding of
// every kind, nested, and a field name longer than the others.
TEST_F(MatFile, AnotherReaderReadsWhatIsWritten) {
    Record outer;
    outer.add("res", everyKind());
    outer.add("a_longer_field_name", List{{std::string("abc"), std::string("déf")}, 2, 1});
    writeMatFile(folder / "a.mat", {{"res", outer}, {"abcde", arma::mat{{1, 2}}}});
    mat_t* file = Mat_Open((folder / "a.mat").c_str(), MAT_ACC_RDONLY);
    ASSERT_NE(file, nullptr);
    const auto readNext = [&] {
        return std::unique_ptr<matvar_t, void (*)(matvar_t*)>(Mat_VarReadNext(file), Mat_VarFree);
    };
    const auto res = readNext();
    const auto numbers = readNext();
    EXPECT_EQ(readNext(), nullptr);
    Mat_Close(file);
    ASSERT_TRUE(res && numbers);
    EXPECT_STREQ(res->name, "res");
    EXPECT_STREQ(numbers->name, "abcde");
    EXPECT_EQ(numbers->dims[1], 2U);
    EXPECT_EQ(static_cast<const double*>(numbers->data)[1], 2);

    ASSERT_EQ(res->class_type, MAT_C_STRUCT);
    matvar_t* inner = Mat_VarGetStructFieldByName(res.get(), "res", 0);
    ASSERT_NE(inner, nullptr);
    matvar_t* z = Mat_VarGetStructFieldByName(inner, "z", 0);
    ASSERT_TRUE(z && z->class_type == MAT_C_DOUBLE);
    EXPECT_EQ(z->dims[0], 2U);
    EXPECT_EQ(z->dims[1], 3U);
    EXPECT_EQ(static_cast<const double*>(z->data)[1], 0.1);
    matvar_t* mask = Mat_VarGetStructFieldByName(inner, "mask", 0);
    ASSERT_TRUE(mask && mask->isLogical);
    EXPECT_EQ(static_cast<const std::uint8_t*>(mask->data)[2], 1);
    matvar_t* nodes = Mat_VarGetStructFieldByName(inner, "nodes", 0);
    ASSERT_TRUE(nodes && nodes->class_type == MAT_C_STRUCT);
    EXPECT_EQ(nodes->dims[1], 2U);
    matvar_t* list = Mat_VarGetStructFieldByName(inner, "a_list", 0);
    ASSERT_TRUE(list && list->class_type == MAT_C_CELL);
    EXPECT_EQ(Mat_VarGetCell(list, 0)->class_type, MAT_C_CHAR);
    matvar_t* lines = Mat_VarGetStructFieldByName(res.get(), "a_longer_field_name", 0);
    ASSERT_TRUE(lines && lines->class_type == MAT_C_CHAR);
    EXPECT_EQ(lines->dims[0], 2U);
    EXPECT_EQ(lines->dims[1], 3U);
    // Column by column.
    EXPECT_EQ(static_cast<const char16_t*>(lines->data)[1], u'd');
    EXPECT_EQ(static_cast<const char16_t*>(lines->data)[5], u'f');
}

TEST_F(MatFile, ReadsNarrowNumbersAndTextsOfSeveralRows) {
    const std::string doublesAsBytes = array(6, {1, 2}, element(2, "\x01\xFF"));
    const std::string signedBytes = array(8, {2, 1}, element(1, "\x01\xFF"));
    const std::string twoLines = array(4, {2, 2}, element(16, "acbé"));
    // Column by column, so that the two units of a character beyond the first plane are a row apart.
    const std::u16string units{u'a', u'b', char16_t(0xD83D), u'c', char16_t(0xDE00), u'd'};
    const std::string wideLines = array(
        4, {2, 3}, element(17, std::string(reinterpret_cast<const char*>(units.data()), 2 * units.size())));
    // A character of three bytes across the end of the first piece that is read, of 64 kB.
    const std::string across = std::string((1U << 16U) - 1, 'a') + "€";
    const std::string longLine = array(4, {1, 1U << 16U}, element(16, across));
    const std::vector<Variable> variables =
        readMatFile(fileOf(doublesAsBytes + signedBytes + twoLines + wideLines + longLine));
    EXPECT_TRUE(near(fromValue<arma::mat>(variables.at(0).value), arma::rowvec{1, 255}));
    EXPECT_TRUE(near(fromValue<arma::mat>(variables.at(1).value), arma::vec{1, -1}));
    EXPECT_THAT(fromValue<std::vector<std::string>>(variables.at(2).value), testing::ElementsAre("ab", "cé"));
    EXPECT_THAT(fromValue<std::vector<std::string>>(variables.at(3).value),
                testing::ElementsAre("a😀", "bcd"));
}

// An array that holds nothing costs nothing, whatever the rows or columns that it claims and whatever its
// class: it is read as the empty value of its kind, alone and as the field of a model.
TEST_F(MatFile, AnEmptyArrayOfAnyShapeCostsNothing) {
    constexpr std::uint32_t most = 0x7FFFFFFF;
    const std::string fieldNames = element(5, words({8})) + element(1, std::string("w\0\0\0\0\0\0\0", 8));
    struct Kind {
        const char* what;
        std::uint32_t flags;
        std::string content;
    };
    const Kind kinds[] = {
        {"a text of bytes", 4, element(16, "")},
        {"a text of UTF-16", 4, element(17, "")},
        {"numbers", 6, element(9, "")},
        {"bytes", 9, element(2, "")},
        {"logical", 0x209, element(2, "")},
        {"a list", 1, ""},
        {"records", 2, fieldNames},
    };
    for (const Kind& kind : kinds) {
        for (const auto& [rows, columns] : {std::pair{most, 0U}, {0U, most}, {0U, 0U}}) {
            const std::string variable = array(kind.flags, {rows, columns}, kind.content, "res");
            const std::string what = fmt::format("{} of {} x {}", kind.what, rows, columns);
            const std::vector<Variable> variables = readMatFile(fileOf(variable + compressed(variable)));
            ASSERT_EQ(variables.size(), 2U) << what;
            for (const Variable& read : variables) EXPECT_TRUE(read.value.empty()) << what;
            if (kind.flags == 4) {
                EXPECT_EQ(variables[0].value.get<std::string>(), "") << what;
                // The rules of a model, which are a list of lines, as no text at all.
                const std::string model =
                    record("res", {{"count", array(6, {1, 1}, element(9, words({0, 0})))},
                                   {"nodes", array(2, {0, 0}, element(5, words({8})) + element(1, ""))},
                                   {"rules", array(4, {rows, columns}, kind.content)}});
                const auto rules = fromValue<Model>(*readMatVariable(fileOf(compressed(model)), "res",
                                                                     stored::wanted<Model>()))
                                       .rules;
                ASSERT_TRUE(rules) << what;
                EXPECT_THAT(*rules, testing::IsEmpty()) << what;
            }
        }
    }
}

TEST_F(MatFile, RefusesWhatIsDamagedOrCannotBeHeld) {
    const std::string one = element(2, "\1");
    const std::string sound = array(6, {1, 1}, one);
    std::string deep = sound;
    for (int level = 0; level < 1000; ++level) deep = array(1, {1, 1}, deep);
    std::string badChecksum = compressed(sound);
    badChecksum.back() ^= 1;

    const std::pair<std::string, const char*> cases[] = {
        {sound.substr(0, sound.size() - 8), "damaged"},
        {array(6, {100'000, 100'000}, one), "damaged"},
        {array(1, {0x7FFFFFFF, 0x7FFFFFFF}, sound), "damaged"},
        {compressed(array(6, {1, 2}, one)), "damaged"},
        {badChecksum, "damaged"},
        {deep, "deeper than Brevak reads"},
        // A stream is checked as it is inflated: no array tag, a size beyond what deflate could hold, or more
        // after the array than its alignment.
        {compressed(std::string(std::size_t{1} << 24U, '\0')), "damaged"},
        {compressed(words({14, 0xFFFFFFF8}) + sound.substr(8)), "damaged"},
        {compressed(sound + std::string(8, '\0')), "damaged"},
        {array(6, {1, 1, 1}, one), "dimensions"},
        {array(0x806, {1, 1}, one + one), "complex"},
    };
    for (const auto& [variable, reason] : cases) {
        const std::filesystem::path path = fileOf(variable);
        EXPECT_THAT([&] { readMatFile(path); }, ThrowsMessage<Refusal>(HasSubstr(reason)));
    }
    EXPECT_EQ(fromValue<int>(*readMatVariable(fileOf(sound + array(0x806, {1, 1}, one + one)), {})), 1);
}

enum class Reading { All, Data, Model };

/// What a reading gives: a summary of what was read, or the reason for the refusal.
std::string outcome(Reading reading, const std::filesystem::path& path) {
    try {
        switch (reading) {
            case Reading::All: return fmt::format("{} variables", readMatFile(path).size());
            case Reading::Data: {
                const std::optional<Value> data = readMatVariable(path, {}, Wanted::NumericMatrix);
                const auto matrix = data->as<arma::mat>();
                return fmt::format("{}x{}", matrix->n_rows, matrix->n_cols);
            }
            case Reading::Model: {
                const Wanted record{.kind = Wanted::Kind::Records,
                                    .shape = Wanted::Shape::Single,
                                    .orEmpty = true,
                                    .fields = {{"w", Wanted::Anything, true}}};
                const std::optional<Value> model = readMatVariable(path, "res", record);
                return model ? fmt::format("fields {}", fmt::join(model->as<Record>()->names, " "))
                             : "no res";
            }
        }
    } catch (const Misfit& misfit) {
        return std::string("misfit: ") + misfit.what();
    } catch (const Refusal& error) {
        return error.what();
    }
    return {};
}

// A file read for data needs its first variable only, and one read for a model its variable only; each
// refuses a variable of the wrong kind from its header. Sizes that content claims cost nothing until the
// content arrives.
TEST_F(MatFile, AReaderTakesOnlyWhatItNeedsAndPaysOnlyForWhatArrives) {
    const std::string one = element(9, words({0, 0x3FF00000}));
    const std::string matrix = array(6, {7, 5}, element(9, std::string(35 * 8, '\0')));
    const auto cells = [&](int levels) {
        std::string nested = array(6, {1, 1}, one);
        for (int level = 0; level < levels; ++level) nested = array(1, {1, 1}, nested);
        return nested;
    };
    std::string emptyTags;
    for (int i = 0; i < 10'000; ++i) emptyTags += words({14, 0});
    const std::string model = record("res", {{"w", array(6, {1, 1}, one)}});
    // Claims of 1e8 bytes, in streams that end after their first elements.
    const std::string textClaim =
        compressed(arrayStart(4, {1, 50'000'000}, words({17, 100'000'000}), 100'000'000), 1 << 17);
    const std::string namesClaim = compressed(
        arrayStart(2, {1, 1}, element(5, words({8})) + words({1, 100'000'000}), 100'000'000), 1 << 17);
    const std::string cut =
        compressed(arrayStart(6, {1000, 1000}, words({9, 8'000'000}), 8'000'000, "cut"), 1 << 14);
    const std::string header = std::string(headerSize - 4, ' ');

    struct Case {
        const char* what;
        std::string variables;
        const char* all;
        const char* data;
        const char* model;
    };
    const Case cases[] = {
        {"a text claiming 1e8 bytes", textClaim, "damaged", "not a numeric matrix",
         "misfit: a record is expected"},
        {"field names claiming 1e8 bytes", namesClaim, "damaged", "not a numeric matrix", "damaged"},
        {"a cell whose items are missing", array(1, {1'000'000, 1}, element(14, ""), "res"), "damaged",
         "not a numeric matrix", "misfit: a record is expected"},
        {"a text whose characters are missing", array(4, {1'000'000, 1}, words({17, 2'000'000}), "res"),
         "damaged", "not a numeric matrix", "misfit: a record is expected"},
        {"a matrix, then empty tags", matrix + emptyTags, "10001 variables", "7x5", "no res"},
        {"a record whose name length is a whole element", model, "1 variables", "not a numeric matrix",
         "fields w"},
        {"the same in a small element", record("res", {{"w", array(6, {1, 1}, one)}}, true), "1 variables",
         "not a numeric matrix", "fields w"},
        {"cells 64 deep", cells(64), "1 variables", "not a numeric matrix", "no res"},
        {"cells 65 deep", cells(65), "deeper than Brevak reads", "not a numeric matrix", "no res"},
        {"a model beside what cannot be held",
         array(6, {1, 1, 1}, one, "cube") + array(5, {1, 1}, "", "sparse") + array(0x806, {1, 1}, one + one) +
             cut + model,
         "more than two dimensions", "more than two dimensions", "fields w"},
        {"a record array",
         array(2, {2, 1},
               element(5, words({8})) + element(1, std::string("w\0\0\0\0\0\0\0", 8)) +
                   array(6, {1, 1}, one) + array(6, {1, 1}, one),
               "res"),
         "1 variables", "not a numeric matrix", "misfit: a single record is expected"},
    };
    for (const Case& test : cases) {
        const std::filesystem::path path = fileOf(test.variables);
        EXPECT_THAT(outcome(Reading::All, path), HasSubstr(test.all)) << test.what;
        EXPECT_THAT(outcome(Reading::Data, path), HasSubstr(test.data)) << test.what;
        EXPECT_THAT(outcome(Reading::Model, path), HasSubstr(test.model)) << test.what;
    }

    const std::string newer = header + words({0x4D490200}) + "\x89HDF\r\n";
    for (const Reading reading : {Reading::All, Reading::Data, Reading::Model}) {
        EXPECT_THAT(
            outcome(reading, folder.write("newer.mat", newer)),
            HasSubstr("This is a version 7.3 (HDF5) MAT-file, which cannot be read; the same data saved "
                      "as a Level 5 MAT-file (version 7 or earlier) can be."));
    }
}

/// Counts the pulses of a reading, which come as it reads content.
struct Counting : Progress {
    void pulse() override { ++pulses; }
    int pulses = 0;
};

// A model's reader checks each field from its array's header, before the content is read, and refuses what
// converting the whole record would refuse, with the same message: of two faults, the first in the file, but
// that the content of a field before its sizes comes after the rest. Dimensions that follow from a size are
// checked as soon as both have come. Fields that it does not read are passed over.
// Which variables a file holds is told from their names alone: what follows a name is passed over unread,
// and a compressed variable is inflated no further, however damaged its stream is beyond.
TEST_F(MatFile, TheVariablesThatAFileHoldsAreFoundByTheirNames) {
    const std::string one = element(9, words({0, 0x3FF00000}));
    const std::string cut =
        compressed(arrayStart(6, {1000, 1000}, words({9, 8'000'000}), 8'000'000, "cut"), 1 << 14);
    std::string emptyTags;
    for (int i = 0; i < 1000; ++i) emptyTags += words({14, 0});
    const std::filesystem::path path =
        fileOf(array(6, {1, 1}, one, "x") + emptyTags + cut + record("res", {{"w", array(6, {1, 1}, one)}}));
    const std::string_view names[] = {"res", "absent", "x", "cu", "cut"};
    EXPECT_THAT(readMatVariablesAmong(path, names), testing::ElementsAre("res", "x", "cut"));

    // A search for a variable that is not there notes the same from its one walk; one that finds it, nothing.
    for (const std::string_view sought : {"absent", "res"}) {
        std::vector<std::string_view> held;
        const bool found =
            readMatVariable(path, sought, Wanted::Anything, Progress::none(), names, held).has_value();
        EXPECT_EQ(found, sought == "res");
        const std::vector<std::string_view> noted =
            found ? std::vector<std::string_view>() : std::vector<std::string_view>{"res", "x", "cut"};
        EXPECT_EQ(held, noted) << sought;
    }
}

TEST_F(MatFile, AModelIsCheckedFieldByFieldBeforeItsContentIsRead) {
    constexpr std::uint32_t many = 100'000;
    const auto number = [](double value) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &value, 8);
        return array(6, {1, 1}, element(9, bytes), "");
    };
    const std::string empty = words({14, 0});
    const auto repeated = [](const std::string& bytes, std::uint32_t count) {
        std::string all;
        for (std::uint32_t i = 0; i < count; ++i) all += bytes;
        return all;
    };
    const std::string manyRows = array(4, {many, 1}, element(16, std::string(many, 'a')), "");
    const std::string manyCells = array(1, {many, 1}, repeated(empty, many), "");
    std::vector<std::pair<std::string, std::string>> otherFields;
    for (int i = 0; i < 1000; ++i) otherFields.emplace_back(fmt::format("f{}", i), empty);
    const std::string manyFields = record("", otherFields);
    const std::string node =
        record("", {{"centre", array(6, {1, 2}, element(9, std::string(16, '\0')), "")}});
    const std::string rules = array(4, {2, 3}, element(16, "aabbcc"), "");
    // A sound model but for the fields given, and with one more if `extra` is given.
    const auto model = [&](const std::string& count, const std::string& nodes, const std::string& rules,
                           const std::string& extra = "") {
        std::vector<std::pair<std::string, std::string>> fields{
            {"count", count}, {"nodes", nodes}, {"rules", rules}};
        if (!extra.empty()) fields.emplace_back("extra", extra);
        return record("res", fields);
    };
    const std::string two = number(2);
    const std::string column = array(6, {2, 1}, element(9, std::string(16, '\0')), "");
    std::string fourNumbers(32, '\0');
    const double counted[] = {1, 2, 3, 4};
    std::memcpy(fourNumbers.data(), counted, 32);
    const std::string weights = array(6, {2, 2}, element(9, fourNumbers), "");
    const std::string manyWeights =
        array(6, {many, 2}, element(9, std::string(std::size_t{16} * many, '\0')), "");
    const std::string twoCells = array(1, {2, 1}, array(4, {1, 1}, element(16, "a"), "") + two, "");
    const std::string twoRows = array(4, {2, 2}, element(16, "acbd"), "");

    const std::pair<std::string, const char*> cases[] = {
        {model(manyRows, node, rules), "in count, a numeric value is expected"},
        {model(manyCells, node, rules), "in count, a numeric value is expected"},
        {model(manyFields, node, rules), "in count, a numeric value is expected"},
        {model(column, node, rules), "in count, a single number is expected"},
        {model(two, two, rules), "in nodes, a record is expected"},
        {model(two, record("", {{"centre", column}}), rules), "in nodes(1).centre, a row is expected"},
        {model(two, node, array(1, {1, 1}, two, "")), "in rules{1}, a text is expected"},
        {model(two, node, array(4, {1, 2}, element(16, "ab"), "")), "in rules, a list is expected"},
        {record("res", otherFields), "the field count is missing"},
        {model(two, node, rules, manyRows), "count 2"},
        {model(two, node, rules, manyCells), "count 2"},
        // Where a count sizes one field alone, nothing tells which of the two is wrong.
        {record("res", {{"count", two}, {"nodes", node}, {"weights", manyWeights}}),
         "the fields count and weights do not agree: count is 2, and weights has 100000 rows"},
        {record("res", {{"weights", manyWeights}, {"count", two}, {"nodes", node}}),
         "the fields count and weights do not agree: count is 2, and weights has 100000 rows"},
        {record("res", {{"weights", weights}, {"nodes", node}, {"count", two}}),
         "count 2, weights summing to 10"},
        {record("res", {{"count", number(-1)}, {"nodes", node}, {"weights", weights}}),
         "in count, the number is out of range"},
        {record("res", {{"count", two}, {"rules", two}, {"nodes", two}}), "in rules, a list is expected"},
        {record("res", {{"weights", weights}, {"nodes", node}, {"count", number(3)}, {"rules", two}}),
         "the fields count and weights do not agree: count is 3, and weights has 2 rows"},
        // Two fields that a count sizes tell which is wrong, before the content of either is read: one that
        // fits it blames the other; where both break it, the count is named with both, as nothing tells
        // which two of the three are wrong.
        {record("res", {{"count", number(3)}, {"nodes", node}, {"weights", weights}, {"labels", twoCells}}),
         "the field count is 3, where weights and labels, which it sizes, have 2 rows"},
        {record("res", {{"count", two}, {"nodes", node}, {"weights", manyWeights}, {"labels", twoCells}}),
         "the field weights has 100000 rows, and should have 2"},
        {record("res", {{"count", two}, {"nodes", node}, {"weights", manyWeights}, {"labels", manyCells}}),
         "the field count is 2, where weights and labels, which it sizes, have 100000 rows"},
        {record("res", {{"count", number(3)}, {"nodes", node}, {"weights", weights}, {"labels", manyCells}}),
         "the field count is 3, where weights has 2 rows and labels 100000 rows, which it sizes"},
        // A field of any kind before its sizes is passed over until they have judged it, and its content is
        // judged after every other fault of the record.
        {record("res", {{"labels", manyRows}, {"count", two}, {"nodes", node}}),
         "the fields count and labels do not agree: count is 2, and labels has 100000 rows"},
        {record("res", {{"labels", manyCells}, {"count", two}, {"nodes", node}}),
         "the fields count and labels do not agree: count is 2, and labels has 100000 rows"},
        {record("res", {{"labels", twoCells}, {"count", number(3)}, {"nodes", node}}),
         "the fields count and labels do not agree: count is 3, and labels has 2 rows"},
        {record("res", {{"labels", twoCells}, {"count", two}, {"nodes", two}}),
         "in nodes, a record is expected"},
        {record("res", {{"labels", twoCells}, {"count", two}, {"nodes", node}}),
         "in labels{2}, a text is expected"},
        {record("res", {{"labels", twoRows}, {"count", two}, {"nodes", node}}), "count 2, labels ab cd"},
        // What the program cannot hold is named where it lies.
        {model(array(0x806, {1, 1},
                     element(9, fourNumbers.substr(0, 8)) + element(9, fourNumbers.substr(8, 8)), ""),
               node, rules),
         "the field count holds complex numbers, which cannot be loaded"},
        {model(two, node,
               array(1, {1, 2}, array(4, {1, 1}, element(16, "a"), "") + array(5, {1, 1}, "", ""), "")),
         "rules{2} holds a sparse matrix, which cannot be loaded"},
        {record("res", {{"count", two},
                        {"nodes", node},
                        {"weights", array(6, {2, 2, 1}, element(9, fourNumbers), "")}}),
         "the field weights holds an array of more than two dimensions, which cannot be loaded"},
    };
    for (const auto& [variable, expected] : cases) {
        const std::filesystem::path path = fileOf(variable);
        const auto read = [&](const Wanted& wanted, Progress& progress) {
            try {
                const auto read = fromValue<Model>(*readMatVariable(path, "res", wanted, progress));
                if (read.labels)
                    return fmt::format("count {}, labels {}", read.count, fmt::join(*read.labels, " "));
                if (!read.weights) return fmt::format("count {}", read.count);
                return fmt::format("count {}, weights summing to {}", read.count, arma::accu(*read.weights));
            } catch (const Misfit& misfit) {
                return std::string(misfit.what());
            }
        };
        Counting checked;
        EXPECT_EQ(read(stored::wanted<Model>(), checked), expected);
        EXPECT_EQ(read(Wanted::Anything, Progress::none()), expected);
        EXPECT_LT(checked.pulses, 100) << expected;  // the content of many items was not read
    }
}

/// Bounded by a count of the record around it.
struct Inner {
    arma::mat cells;
    static void fields(auto& self, auto&& field) { field("cells", self.cells, SizedBy{"count", 2}); }
};

/// Fields bounded in each way that a record can state: by a sum of counts, by the dimensions of another
/// field, either way round, item by item, within a record that it holds, by the largest text, and a text and
/// lines by counts.
struct Bounded {
    arma::uword count = 0;
    arma::uword extra = 0;
    arma::mat grid;
    arma::vec beside;
    arma::mat either;
    std::vector<arma::mat> items;
    std::vector<Inner> inner;
    std::string name;
    std::string note;
    TextLines lines;
    static void fields(auto& self, auto&& field) {
        field("count", self.count);
        field("extra", self.extra);
        field("grid", self.grid, SizedBy{Size::atMost(Size("count") + "extra"), Size("count") * 2});
        field("beside", self.beside, SizedBy{Size::rowsOf("grid"), 1});
        field("either", self.either, SizedBy{.rows = "count", .columns = 1, .eitherWay = true});
        field("items", self.items, SizedBy{1, "count", true, false, {{1, 2}}});
        field("inner", self.inner, SizedBy{1, 1});
        field("name", self.name);
        field("note", self.note, SizedBy{1, Size::atMost(Size("count") * 3'000'000), true});
        field("lines", self.lines, SizedBy{Size::atMost(Size("count") * 40'000), 1, true});
    }
};

// Each field is judged from its array's header by the bound that its record states, so a header that claims
// far more than its bound is refused before the content that it lacks is looked for.
TEST_F(MatFile, EveryFieldIsBoundedFromItsHeader) {
    constexpr std::uint32_t many = 100'000;
    const auto zeros = [](std::uint32_t rows, std::uint32_t columns) {
        return array(6, {rows, columns}, element(9, std::string(std::size_t{8} * rows * columns, '\0')), "");
    };
    const auto claim = [](std::uint32_t flags, std::uint32_t rows, std::uint32_t columns) {
        return array(flags, {rows, columns}, "", "");  // no content at all
    };
    const auto lines = [](std::uint32_t count) {
        std::string items;
        for (std::uint32_t i = 0; i < count; ++i) items += array(4, {1, 1}, element(16, "a"), "");
        return array(1, {count, 1}, items, "");
    };
    const std::vector<std::pair<std::string, std::string>> sound = {
        {"count", zeros(1, 1)},  // replaced by 2 below
        {"extra", zeros(1, 1)},
        {"grid", zeros(3, 4)},
        {"beside", zeros(3, 1)},
        {"either", zeros(1, 2)},
        {"items", array(1, {1, 2}, zeros(1, 2) + zeros(1, 2), "")},
        {"inner", record("", {{"cells", zeros(2, 2)}})},
        {"name", array(4, {1, 1}, element(16, "a"), "")},
        {"note", array(4, {1, 6}, element(16, "abcdef"), "")},
        {"lines", lines(3)},
    };
    std::string two(8, '\0');
    const double counted = 2;
    std::memcpy(two.data(), &counted, 8);
    std::string one(8, '\0');
    const double single = 1;
    std::memcpy(one.data(), &single, 8);
    const auto model = [&](std::vector<std::pair<std::string, std::string>> changed) {
        std::vector<std::pair<std::string, std::string>> fields = sound;
        fields[0].second = array(6, {1, 1}, element(9, two), "");
        fields[1].second = array(6, {1, 1}, element(9, one), "");
        for (auto& [name, value] : changed) {
            const auto field = std::ranges::find(fields, name, &std::pair<std::string, std::string>::first);
            if (value.empty()) {
                std::rotate(fields.begin(), field, field + 1);  // to the front, before its sizes
            } else {
                field->second = value;
            }
        }
        return record("res", fields);
    };
    const std::pair<std::vector<std::pair<std::string, std::string>>, std::string> cases[] = {
        {{}, "loaded"},
        {{{"either", zeros(2, 1)}}, "loaded"},
        {{{"grid", claim(6, many, 4)}}, "the field grid has 100000 rows, and should have at most 3"},
        {{{"grid", claim(6, many, 4)}, {"grid", ""}},
         "the field grid has 100000 rows, and should have at most 3"},
        {{{"grid", claim(6, 3, many)}}, "the field grid has 100000 columns, and should have 4"},
        // Where no count says which of two fields is right, both are named.
        {{{"beside", claim(6, many, 1)}},
         "the fields grid and beside do not agree: grid has 3 rows, and beside has 100000 rows, where it "
         "should "
         "have 3"},
        {{{"either", claim(6, many, 1)}}, "the field either is 100000 x 1, and should be 2 x 1 or 1 x 2"},
        {{{"items", claim(1, 1, many)}},
         "the field items has 100000 columns, and should have 2, or be empty"},
        {{{"items", array(1, {1, 2}, zeros(1, 2) + claim(6, many, 2), "")}},
         "items{2} has 100000 rows, and should have 1"},
        {{{"inner", record("", {{"cells", claim(6, many, 2)}})}},
         "the field inner(1).cells has 100000 rows, and should have 2"},
        // Bounded by a count that comes after the record that holds it.
        {{{"inner", record("", {{"cells", claim(6, many, 2)}})}, {"inner", ""}},
         "the field inner(1).cells has 100000 rows, and should have 2"},
        {{{"name", claim(4, 1, 5'000'000)}}, "in name, a text of at most 4194304 characters is expected"},
        // A text longer than one of no bound of its own may be, within the bound of its counts.
        {{{"note", array(4, {1, 5'000'000}, element(16, std::string(5'000'000, 'a')), "")}}, "loaded"},
        {{{"note", claim(4, 1, 6'000'001)}},
         "the field note has 6000001 characters, and should have at most 6000000, or be empty"},
        // More lines than a list of no bound of its own may hold, within the bound of their counts.
        {{{"lines", lines(70'000)}}, "loaded"},
        {{{"lines", claim(1, 80'001, 1)}},
         "the field lines has 80001 rows, and should have at most 80000, or be empty"},
    };
    for (const auto& [changed, expected] : cases) {
        const std::filesystem::path path = fileOf(model(changed));
        std::string outcome = "loaded";
        try {
            fromValue<Bounded>(*readMatVariable(path, "res", stored::wanted<Bounded>()));
        } catch (const Misfit& misfit) {
            outcome = misfit.what();
        }
        EXPECT_EQ(outcome, expected);
    }
}

/// Sets of lists of samples, each list as wide as its set says.
struct Samples {
    arma::uword width = 0;
    MatrixList lists;
    static void fields(auto& self, auto&& field) {
        field("width", self.width);
        field("lists", self.lists, SizedBy{1, Size::any(), true, false, {{Size::any(), "width", true}}});
    }
};

struct SampleSets {
    std::vector<Samples> sets;
    static void fields(auto& self, auto&& field) { field("sets", self.sets); }
};

// A list that holds no item has nothing for the bound of its items to judge, and the next element's items
// are judged by the bound of their own element, read from a file or converted.
TEST_F(MatFile, TheItemsOfAListAfterAnEmptyOneAreBoundByTheirOwnElement) {
    const std::pair<arma::uword, std::string> cases[] = {
        {2, "loaded"},
        {3, "sets(3).lists{1} has 2 columns, and should have 3, or be empty"},
    };
    for (const auto& [width, expected] : cases) {
        const Value value =
            toValue(SampleSets{{{2, {arma::mat(1, 2)}}, {3, {}}, {width, {arma::mat(1, 2)}}}});
        writeMatFile(folder / "sets.mat", "res", value);
        for (const bool fromFile : {true, false}) {
            std::string outcome = "loaded";
            try {
                if (fromFile) {
                    fromJudgedValue<SampleSets>(
                        *readMatVariable(folder / "sets.mat", "res", stored::wanted<SampleSets>()));
                } else {
                    fromValue<SampleSets>(value);
                }
            } catch (const Misfit& misfit) {
                outcome = misfit.what();
            }
            EXPECT_EQ(outcome, expected) << width << (fromFile ? " read" : " converted");
        }
    }
}

/// Weights of at most `count` columns, samples as wide as the weights hold numbers, and a grid that the count
/// bounds wholly: the count comes last, as a model's may.
struct Weighed {
    arma::mat weights;
    arma::mat samples;
    arma::mat grid;
    arma::uword count = 0;
    static void fields(auto& self, auto&& field) {
        field("weights", self.weights, SizedBy{Size::any(), Size::atMost("count")});
        field("samples", self.samples,
              SizedBy{Size::any(), Size::rowsOf("weights") * Size::columnsOf("weights")});
        field("grid", self.grid, SizedBy{"count", "count"});
        field("count", self.count);
    }
};

/// The bytes of a file in memory, counting those that a reader takes.
class CountedBytes : public MatBytes {
public:
    explicit CountedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void copy(std::uint64_t offset, char* into, std::size_t count) override {
        std::memcpy(into, bytes_.data() + offset, count);
        taken += count;
    }
    std::uint64_t taken = 0;

private:
    std::string bytes_;
};

// A few numbers that wait for a count after them are read as they come, and so are the numbers after them
// that fit the dimensions that their header gives, though nothing is judged before the count comes: so a
// compressed model whose large field follows such a field is read, and inflated, once. A large field that a
// later count bounds is passed over until the count has judged it, and the variable is read again. An
// element that holds fewer numbers than its header claims is found where it would be had it been passed
// over: after every fault of the headers.
TEST_F(MatFile, NumbersThatFitTheDimensionsOfFewNumbersWaitingForTheirSizesAreReadOnce) {
    const auto zeros = [](std::uint32_t rows, std::uint32_t columns) {
        return array(6, {rows, columns}, element(9, std::string(std::size_t{8} * rows * columns, '\0')), "");
    };
    const auto count = [](double value) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &value, 8);
        return array(6, {1, 1}, element(9, bytes), "");
    };
    const std::string fewer = array(6, {2, 2}, element(9, std::string(8, '\0')), "");
    struct Case {
        std::string weights;
        std::string samples;
        std::string grid;
        double count;
        int readings;  ///< of the whole file; 0 where the reading stops at a misfit
        const char* outcome;
    };
    const Case cases[] = {
        {zeros(2, 2), zeros(100'000, 4), zeros(2, 2), 2, 1, "loaded"},
        {zeros(2, 300), zeros(10, 600), zeros(300, 300), 300, 2, "loaded"},
        {zeros(2, 2), zeros(100'000, 3), zeros(2, 2), 2, 0,
         "the fields weights and samples do not agree: weights is 2 x 2, and samples has 3 columns"},
        {zeros(2, 3), zeros(100'000, 6), zeros(2, 2), 2, 0,
         "the field weights has 3 columns, and should have at most 2"},
        {fewer, zeros(100'000, 4), zeros(2, 2), 2, 2, "damaged"},
        {fewer, zeros(100'000, 4), zeros(3, 3), 2, 0,
         "the field grid is 3 x 3, and should have 2 rows and 2 columns"},
    };
    for (const Case& test : cases) {
        const std::string variable = compressed(record("res", {{"weights", test.weights},
                                                               {"samples", test.samples},
                                                               {"grid", test.grid},
                                                               {"count", count(test.count)}}));
        CountedBytes bytes(std::string(headerSize - 4, ' ') + words({0x4D490100}) + variable);
        std::string outcome = "loaded";
        try {
            const auto weighed = fromJudgedValue<Weighed>(
                *readMatVariable(bytes, "res", stored::wanted<Weighed>(), Progress::none()));
            EXPECT_EQ(weighed.samples.n_cols, weighed.weights.n_elem);
            EXPECT_EQ(weighed.grid.n_rows, test.count);
        } catch (const std::runtime_error& error) {
            outcome = error.what();
        }
        EXPECT_THAT(outcome, HasSubstr(test.outcome)) << test.count;
        if (test.readings != 0) {
            EXPECT_EQ(bytes.taken, test.readings * bytes.size()) << outcome;
        }
    }
}

TEST_F(MatFile, ALargeCompressedVariableKeepsTheWindowsAlive) {
    Counting progress;
    const arma::mat large = arma::linspace(0, 1, 1U << 18U);
    writeMatFile(folder / "large.mat", {{"x", large}});
    const std::string packed = compressed(folder.read("large.mat").substr(headerSize));
    EXPECT_TRUE(near(fromValue<arma::mat>(readMatFile(fileOf(packed), progress).at(0).value), large, 0));
    EXPECT_GE(progress.pulses, 30);  // 2 MB, in pieces of 64 kB
}

TEST_F(MatFile, ReadsBigEndianFiles) {
    const auto big = [](std::initializer_list<std::uint32_t> values) {
        std::string bytes;
        for (const std::uint32_t value : values) {
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
        }
        return bytes;
    };
    std::string number(8, '\0');
    const double value = -2.5;
    std::memcpy(number.data(), &value, 8);
    std::ranges::reverse(number);
    // An array of one double named x: flags, dimensions, the name in a small element, the number.
    const std::string variable =
        big({14, 56, 6, 8, 6, 0, 5, 8, 1, 1, 0x10001}) + std::string("x\0\0\0", 4) + big({9, 8}) + number;
    const std::filesystem::path path =
        folder.write("big.mat", std::string(headerSize - 4, ' ') + std::string("\1\0MI", 4) + variable);
    EXPECT_EQ(fromValue<double>(readMatFile(path).at(0).value), -2.5);
}

}  // namespace
}  // namespace brevak
