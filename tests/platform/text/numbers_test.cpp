#include "platform/text/numbers.h"

#include "support/fixtures.h"

namespace brevak {
namespace {

const double inf = arma::datum::inf;

TEST(Numbers, AreWrittenWithAboutFourDecimals) {
    const std::pair<double, const char*> cases[] = {{3.14159265, "3.1416"},
                                                    {84.666667, "84.6667"},
                                                    {0.0966241, "0.096624"},
                                                    {1234567, "1234567"},
                                                    {-0.0, "0"},
                                                    {1e-5, "1e-05"},
                                                    {-inf, "-Inf"},
                                                    {arma::datum::nan, "NaN"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(num2str(value), text);
    EXPECT_EQ(int2str(-2.5), "-3");
    EXPECT_EQ(withDecimals(inf, 2), "Inf");
}

TEST(Numbers, AreParsedAndNeverEvaluated) {
    EXPECT_EQ(str2double(" +1.5e2\t"), 150);
    EXPECT_EQ(str2double("-Inf"), -inf);
    EXPECT_EQ(str2double("1e999"), inf);
    for (const char* text : {"", "1 2", "1x", "+-1", "NaN"})
        EXPECT_TRUE(std::isnan(str2double(text))) << text;

    EXPECT_THAT(str2num("[1, -2; .5 ]"), testing::ElementsAre(1, -2, 0.5));
    for (const char* text : {"", "1+2", "3 x", "exit(1)", "[1"}) EXPECT_TRUE(str2num(text).empty()) << text;
}

}  // namespace
}  // namespace brevak
