#include "shell/data/number_list.h"

#include "support/fixtures.h"

namespace brevak {
namespace {

using namespace std::string_view_literals;

TEST(NumberList, ReadsNumbersAndRangesInTheOrderWritten) {
    const std::pair<std::string_view, std::vector<arma::uword>> cases[] = {{" 10   1-3 ", {10, 1, 2, 3}},
                                                                           {"2 2-2", {2, 2}},
                                                                           {"5-3 x 4", {4}},
                                                                           {"3x 4- 1.5 2e1", {3, 4, 1, 2}},
                                                                           {"", {}}};
    for (const auto& [typed, numbers] : cases) {
        const NumberList list(typed);
        EXPECT_EQ(list.length(), numbers.size()) << typed;
        EXPECT_THAT(arma::uvec(list.indices() + 1), testing::ElementsAreArray(numbers)) << typed;
    }
}

TEST(NumberList, IsCheckedWithoutBeingExpanded) {
    EXPECT_EQ(NumberList("1-9999999999"sv).length(), 9999999999);
    EXPECT_TRUE(NumberList("1-5"sv).within(5));
    for (const std::string_view typed : {"1-6", "0-2", "-1", "99999999999999999999999"}) {
        EXPECT_FALSE(NumberList(typed).within(5)) << typed;
    }
    for (const double value : {1.5, arma::datum::nan, arma::datum::inf}) {
        EXPECT_FALSE(NumberList(arma::vec{1, value}).within(5)) << value;
    }
}

}  // namespace
}  // namespace brevak
