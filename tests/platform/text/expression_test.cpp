#include "platform/text/expression.h"

#include <cmath>
#include <gmock/gmock.h>

namespace brevak {
namespace {

/// With X1 = -3, X2 = 0.1 and X3 = [1 0 1].
double valueOf(const std::string& text) {
    return Expression(text, {1, 1, 3}).evaluate(std::vector{-3.0, 0.1, 1.0, 0.0, 1.0});
}

TEST(Expression, FollowsPrecedenceAndWorksOnRows) {
    const std::vector<std::pair<std::string, double>> cases{{"-2^2", -4},
                                                            {"2^3^2", 64},
                                                            {"2^-1", 0.5},
                                                            {"2^-1^2", 0.25},
                                                            {"X1^2", 9},
                                                            {"X2/3", 0.1 / 3},
                                                            {" 1 + 2*3 - 8/4/2 ", 6},
                                                            {"1 -2", -1},
                                                            {"1|0&0", 1},
                                                            {"3>2>1", 0},
                                                            {"~0+1", 2},
                                                            {"1+1~=2", 0},
                                                            {"X1<=-3", 1},
                                                            {"1.5e1+.5", 15.5},
                                                            {"cos(pi)", -1},
                                                            {"1/Inf", 0},
                                                            {"mod(X1,2)", 1},
                                                            {"mod(5,0)", 5},
                                                            {"rem(X1,2)", -1},
                                                            {"fix(-1.5)+round(2.5)+sign(X1)", 1},
                                                            {"max(X1,NaN)", -3},
                                                            {"min([NaN 4 X1])", -3},
                                                            {"sum([X3].*[4 2 1])", 5},
                                                            {"sum(2.^[1,2 X3])", 11},
                                                            {"sum(2*X3/4)", 1},
                                                            {"mean([X3 2])", 1},
                                                            {"prod([5 -2])", -10},
                                                            {"prod([5 - 2])", 3},
                                                            {"prod([5-2 (1 -3)])", -6},
                                                            {"sum([])", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(valueOf(text), value) << text;
    EXPECT_TRUE(std::isnan(valueOf("sqrt(X1)")));
}

TEST(Expression, LogicOnNaNIsNaNButComparisonsAreFalse) {
    for (const char* text : {"1&NaN", "NaN&0", "0|NaN", "NaN|1", "~NaN", "~sqrt(X1)", "sum([1 0]&[NaN 1])"}) {
        EXPECT_TRUE(std::isnan(valueOf(text))) << text;
    }
    const std::vector<std::pair<std::string, double>> cases{
        {"NaN<1", 0}, {"NaN==NaN", 0}, {"NaN~=NaN", 1}, {"2&-3", 1}, {"0.5|0", 1}, {"~-2", 0}, {"Inf&1", 1}};
    for (const auto& [text, value] : cases) EXPECT_EQ(valueOf(text), value) << text;
}

TEST(Expression, RefusesEverythingElse) {
    for (const char* text : {"",
                             "x1",
                             "X4",
                             "X20",
                             "X01",
                             "X1=2",
                             "1+",
                             "(1",
                             "1)",
                             "2 3",
                             "2X1",
                             "sum([2X1])",
                             "sum([1",
                             "X3",
                             "[]",
                             "sum(X3*X3)",
                             "sum(1/X3)",
                             "sum(X3^2)",
                             "sum(X3+[1 2])",
                             "sin",
                             "sin(1,2)",
                             "mod(1)",
                             "system(1)",
                             "1;2",
                             "inf",
                             "'a'"}) {
        EXPECT_THROW(valueOf(text), BadExpression) << text;
    }
}

TEST(Expression, PointsAtTheFault) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"10 - foo(X1)", "Unknown name at character 6."},
        {"X1 +  y", "Unknown name at character 7."},
        {"sin 1", "Expected an opening bracket at character 4."},
    };
    for (const auto& [text, fault] : cases) {
        try {
            valueOf(text);
            ADD_FAILURE() << text;
        } catch (const BadExpression& error) {
            EXPECT_EQ(error.what(), fault) << text;
        }
    }
}

TEST(Expression, LimitsNestingButNotLength) {
    EXPECT_EQ(valueOf(std::string(200, '(') + "1" + std::string(200, ')')), 1);
    EXPECT_THROW(valueOf(std::string(201, '(') + "1" + std::string(201, ')')), BadExpression);
    EXPECT_THROW(valueOf(std::string(100'000, '-') + "1"), BadExpression);
    std::string longSum = "0";
    for (int i = 0; i < 50'000; ++i) longSum += "+1";
    EXPECT_EQ(valueOf(longSum), 50'000);
}

}  // namespace
}  // namespace brevak
