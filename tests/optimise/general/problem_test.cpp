#include <gmock/gmock.h>

#include "optimise/general/engines.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "support/fixtures.h"

namespace brevak::optimise {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Optional;

Problem mixed() {
    return {"X1+sum(X2)+X3",
            {{VarType::Int, {-2, 3}, 3, true},
             {VarType::Binary, {0, 1}, 3, true},
             {VarType::Real, {-1, 1}, 2, true}}};
}

TEST(Problem, CountsVariablesUpToTheFirstGap) {
    for (const auto& [text, count] :
         {std::pair{"X1+X2*X3", 3U}, {"X1+X3", 1}, {"x2", 2}, {"X20", 2}, {"", 1}}) {
        EXPECT_EQ(countVariables(text), count) << text;
    }
}

TEST(Problem, DecodesGenesAndBits) {
    EXPECT_THAT(decode(mixed(), Coding::Genes, {0.5, 0.2, 0.5, 0.9, 0.25}), ElementsAre(1, 0, 1, 1, -0.5));
    EXPECT_THAT(decode(mixed(), Coding::Bits, {1, 1, 1, 1, 0, 1, 1, 1}), ElementsAre(3, 1, 0, 1, 1));
    const Problem digit{"X1", {{VarType::Int, {0, 9}, 3}}};
    EXPECT_THAT(decode(digit, Coding::Bits, {1, 0, 0}), ElementsAre(5));
    EXPECT_THAT(decode(digit, Coding::Bits, {1, 1, 1}), ElementsAre(8));
}

TEST(Problem, RefusesADamagedRecord) {
    EXPECT_EQ(problemFrom(problemRecord(mixed())).variables, mixed().variables);
    // A problem without variables has nothing to describe them, and reads back as it was.
    const Problem empty = problemFrom(problemRecord({"X1"}));
    EXPECT_EQ(empty.FitFunc, "X1");
    EXPECT_THAT(empty.variables, testing::IsEmpty());
    const std::vector<std::pair<std::string, arma::mat>> damages{{"total_var", arma::vec{4}},
                                                                 {"range", arma::mat(3, 1)},
                                                                 {"bits", {1, -1, 1}},
                                                                 {"bits", {1, NAN, 1}},
                                                                 {"var_type", {1, 4, 1}}};
    for (const auto& [field, value] : damages) {
        Record record = *problemRecord(mixed()).as<Record>();
        record.values[std::ranges::find(record.names, field) - record.names.begin()] = value;
        EXPECT_THROW(problemFrom(record), Misfit) << field;
    }
    Record withoutLines = *problemRecord(mixed()).as<Record>();
    ASSERT_EQ(withoutLines.names.front(), "info");
    withoutLines.names.erase(withoutLines.names.begin());
    withoutLines.values.erase(withoutLines.values.begin());
    EXPECT_THAT([&] { problemFrom(withoutLines); },
                testing::ThrowsMessage<Misfit>(testing::HasSubstr("info")));
}

/// Counts the pulses of a reading, which come as it reads content.
struct Counting : Progress {
    void pulse() override { ++pulses; }
    int pulses = 0;
};

// A problem file is refused from the headers of its arrays, as the whole record is, whatever its count or its
// lines hold. Its writer puts the lines before the count, so they are passed over until the count has judged
// them.
TEST(Problem, IsRefusedFromTheHeadersOfItsFile) {
    constexpr std::size_t many = 100'000;
    const test::ScratchFolder folder;
    std::vector<Value> lines(many, std::string("a"));
    const List textRows{lines, many, 1};  // written as a text of many rows
    lines.back() = std::string("ab");
    const List cells{lines, many, 1};  // written as a cell
    const struct {
        const char* field;
        Value value;
        const char* misfit;
    } cases[] = {
        {"total_var", textRows, "in total_var, a numeric value is expected"},
        {"total_var", toValue(2.5), "in total_var, a whole number is expected"},
        {"info", textRows, "the field info has 100000 rows, and should have 3"},
        {"info", cells, "the field info has 100000 rows, and should have 3"},
        {"info", Record{{"x"}, std::vector<Value>(many), many, 1},
         "the field info has 100000 rows, and should have 3"},
        {"info", arma::mat(many, 1), "the field info has 100000 rows, and should have 3"},
    };
    for (const auto& [field, value, misfit] : cases) {
        Record record = *problemRecord(mixed()).as<Record>();
        ASSERT_THAT(record.names, ElementsAre("info", "total_var", "range", "bits", "var_type", "FitFunc"));
        record.values[std::ranges::find(record.names, field) - record.names.begin()] = value;
        writeMatFile(folder / "problem.mat", {{"save_handles", record}});

        Counting progress;
        const auto checked = [&] {
            fromValue<Problem>(*readMatVariable(folder / "problem.mat", "save_handles",
                                                stored::wanted<Problem>(), progress));
        };
        EXPECT_THAT(checked, testing::ThrowsMessage<Misfit>(misfit));
        EXPECT_LT(progress.pulses, 100) << misfit;  // the items were not read
        EXPECT_THAT([&] { problemFrom(record); }, testing::ThrowsMessage<Misfit>(misfit));
    }
}

TEST(GeneralEngines, NameTheFirstFault) {
    Problem problem = mixed();
    const auto strategy = [&](const ESParm& parm) { return genes_errorcheck(problem, parm); };
    const auto genetic = [&](const GAParm& parm) { return checkall(problem, parm); };
    EXPECT_EQ(strategy({}), std::nullopt);
    EXPECT_THAT(strategy({.NumIndStr = 9, .offspring = 9, .StrategyType = Strategy::Comma}),
                Optional(HasSubstr("comma")));
    EXPECT_THAT(strategy({.offspring = 7}), Optional(HasSubstr("offspring")));
    EXPECT_EQ(strategy({.NumIndStr = 9}), "Population must be an even number");
    EXPECT_THAT(strategy({.CrossoverR = {Rate::Exact, 6}}), Optional(HasSubstr("cut points")));
    EXPECT_EQ(genetic({.CrossoverR = {Rate::Exact, 8.5}}), std::nullopt);
    EXPECT_THAT(genetic({.MutationR = {Rate::Exact, 9}}), Optional(HasSubstr("flipped bits")));
    EXPECT_EQ(genetic({.NumIndStr = 1}), "Population must be 2 or more");
    problem.variables[1] = problem.variables[2] = {};
    EXPECT_EQ(strategy({}), "Range for variable 2 must be greater than 0");
    EXPECT_EQ(genetic({}), "Insufficient number of bits being used to define variable 2");
}

TEST(GeneralEngines, FindAVeryLowMaximumBesideUndefinedScores) {
    const Problem problem{"sqrt(X1)-1e7", {{VarType::Int, {-11, 4}, 4}}};
    Random random(1);
    SearchState strategy, genetic;
    genes2(problem, {}, {strategy, random, Progress::none()});
    genga2(problem, {.rank = false, .Scaling = true}, {genetic, random, Progress::none()});
    for (const SearchState& state : {strategy, genetic}) {
        EXPECT_EQ(state.best.value().score, 2 - 1e7);
        EXPECT_TRUE(arma::vec(state.history.average).is_finite());
    }
}

}  // namespace
}  // namespace brevak::optimise
