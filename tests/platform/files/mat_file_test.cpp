#include "platform/files/mat_file.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "platform/files/record.h"
#include "platform/files/xml.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

using test::near;
using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr std::size_t headerSize = 128;

/// Little-endian files, put together by hand as other programs write them.
std::string words(std::initializer_list<std::uint32_t> values) {
    return {reinterpret_cast<const char*>(values.begin()), values.size() * sizeof(std::uint32_t)};
}

std::string element(std::uint32_t type, const std::string& content) {
    return words({type, std::uint32_t(content.size())}) + content + std::string(-content.size() % 8, '\0');
}

std::string array(std::uint32_t flags, std::initializer_list<std::uint32_t> size,
                  const std::string& content) {
    return element(14, element(6, words({flags, 0})) + element(5, words(size)) + element(1, "x") + content);
}

std::string compressed(const std::string& variable) {
    uLongf size = compressBound(variable.size());
    std::vector<Bytef> bytes(size);
    compress(bytes.data(), &size, reinterpret_cast<const Bytef*>(variable.data()), variable.size());
    return words({15, std::uint32_t(size)}) + std::string(bytes.begin(), bytes.begin() + size);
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

TEST_F(MatFile, ReadsNarrowNumbersAndTextsOfSeveralRows) {
    const std::string doublesAsBytes = array(6, {1, 2}, element(2, "\x01\xFF"));
    const std::string signedBytes = array(8, {2, 1}, element(1, "\x01\xFF"));
    const std::string twoLines = array(4, {2, 2}, element(16, "acbé"));
    const std::vector<Variable> variables = readMatFile(fileOf(doublesAsBytes + signedBytes + twoLines));
    EXPECT_TRUE(near(fromValue<arma::mat>(variables.at(0).value), arma::rowvec{1, 255}));
    EXPECT_TRUE(near(fromValue<arma::mat>(variables.at(1).value), arma::vec{1, -1}));
    EXPECT_THAT(fromValue<std::vector<std::string>>(variables.at(2).value), testing::ElementsAre("ab", "cé"));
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
        {deep, "damaged"},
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
        EXPECT_THAT([&] { readMatFile(path); }, ThrowsMessage<std::runtime_error>(HasSubstr(reason)));
    }
    EXPECT_EQ(fromValue<int>(readFirstMatVariable(fileOf(sound + array(0x806, {1, 1}, one + one))).value), 1);
}

TEST_F(MatFile, ALargeCompressedVariableKeepsTheWindowsAlive) {
    struct Counting : Progress {
        void pulse() override { ++pulses; }
        int pulses = 0;
    } progress;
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
