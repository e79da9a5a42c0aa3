#include "platform/numeric/refusal.h"
#include "shell/data/cleaning.h"
#include "shell/data/cvsplit.h"
#include "shell/data/normdata.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

using test::near;
using testing::ElementsAre;

const double nan = arma::datum::nan;

TEST(ZeroRange, SkipsNaNButNotTheMissingNumber) {
    EXPECT_THAT(zeroRangeColumns({{1, 2, 3, nan, 5}, {1, nan, -9999, nan, 6}}), ElementsAre(0, 1));
    EXPECT_TRUE(zeroRangeColumns(arma::rowvec{1, 1}).is_empty());
    EXPECT_TRUE(zeroRangeColumns({}).is_empty());
}

TEST(MissingValues, TheFiveNearestCompleteSamplesFillAGap) {
    // The samples at 3 and -3 tie for the fifth place; the one that is filled first is no neighbour.
    const arma::mat data{{0, -9999}, {9, 900}, {3, 50},   {1, 10},  {-9999, -9999},
                         {-1, 20},   {2, 30},  {-3, 600}, {-2, 40}, {0, -9999}};
    const TreatedData treated = treatMissingValues(data, MissingMarker::Minus9999);
    EXPECT_TRUE(near(treated.data.col(1), arma::vec{30, 900, 50, 10, 20, 30, 600, 40, 30}));
    EXPECT_THAT(treated.removed, ElementsAre(5));
    EXPECT_EQ(treated.filled, 2U);
}

TEST(MissingValues, OnlyTheMarkerOfTheFileCountsButAnUnfillableSampleGoes) {
    const arma::mat data{{1, 2}, {-9999, nan}, {nan, 4}, {3, 4}};
    const TreatedData text = treatMissingValues(data, MissingMarker::Minus9999);
    EXPECT_TRUE(near(text.data, {{1, 2}, {nan, 4}, {3, 4}}));
    EXPECT_THAT(text.removed, ElementsAre(2));
    EXPECT_EQ(text.filled, 0U);

    EXPECT_TRUE(near(treatMissingValues(data, MissingMarker::NaN).data, {{1, 2}, {2, 4}, {3, 4}}));
    EXPECT_TRUE(treatMissingValues(arma::vec{1, nan}, MissingMarker::NaN).removed.is_empty());
    EXPECT_TRUE(treatMissingValues({}, MissingMarker::NaN).data.is_empty());
    EXPECT_THROW(treatMissingValues(arma::rowvec{1, nan}, MissingMarker::NaN), std::runtime_error);
}

TEST(Normdata, ScalesAndSaysWhatIsDue) {
    struct Case {
        arma::mat data;
        Normalisation option;
        arma::mat scaled;
        NormalisationNotices expected;
    };
    using enum Normalisation;
    const Case cases[] = {
        {{{1, 2}, {3, 2}, {nan, 2}, {5, 2}},
         Linear,
         {{0, 2}, {0.5, 2}, {nan, 2}, {1, 2}},
         {.zeroRange = true}},
        {{{0, 10}, {100, 10}}, Log10, {{-10, 1}, {2, 1}}, {.zerosReplaced = true}},
        {{{4, 1}, {4, 8}}, Log2, {{2, 0}, {2, 3}}, {.zeroRange = true}},
        {{{4, 0}, {4, 0}}, Log2, {{4, 0}, {4, 0}}, {.zeroRange = true}},
        {arma::mat(0, 2), Linear, arma::mat(0, 2), {}},
    };
    for (const auto& [data, option, scaled, expected] : cases) {
        const NormalisedData result = normdata(data, option);
        EXPECT_TRUE(near(result.data, scaled));
        EXPECT_EQ(result.zerosReplaced, expected.zerosReplaced) << data;
        EXPECT_EQ(result.zeroRange, expected.zeroRange) << data;
    }
    EXPECT_THROW(normdata(arma::vec{1, -1}, Log2), Refusal);
}

using Parts = std::vector<std::vector<double>>;

/// The parts of the rows 1 to `rows`.
Parts partsOf(int rows, double nfold, SplitMode mode) {
    Random random(1);
    Parts parts;
    for (const arma::mat& part : cvsplit(arma::cumsum(arma::ones(rows)), nfold, mode, random)) {
        EXPECT_EQ(part.n_cols, 1U);
        parts.emplace_back(part.begin(), part.end());
    }
    return parts;
}

TEST(Cvsplit, TakesRowsInOrderOrInterleaved) {
    using enum SplitMode;
    EXPECT_EQ(partsOf(10, 3, Sequential), (Parts{{1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}}));
    EXPECT_EQ(partsOf(10, 3, Interleave), (Parts{{1, 4, 7, 10}, {2, 5, 8}, {3, 6, 9}}));
    EXPECT_EQ(partsOf(2, 3, Sequential), (Parts{{1}, {}, {2}}));
    EXPECT_EQ(partsOf(2, 3, Interleave), (Parts{{1}, {2}, {}}));
    EXPECT_EQ(partsOf(5, 0.5, Sequential), (Parts{{1, 2, 3}, {4, 5}}));
    EXPECT_EQ(partsOf(10, 0.7, Interleave), (Parts{{1, 2, 4, 5, 7, 8, 10}, {3, 6, 9}}));
    EXPECT_EQ(partsOf(15, 0.73, Interleave)[0].back(), 14);
    for (const SplitMode mode : {Sequential, Interleave}) {
        EXPECT_EQ(partsOf(2, 0, mode), (Parts{{}, {1, 2}}));
        EXPECT_EQ(partsOf(2, 1, mode), (Parts{{1, 2}, {}}));
        EXPECT_EQ(partsOf(0, 2, mode), (Parts{{}, {}}));
        EXPECT_EQ(partsOf(0, 0.5, mode), (Parts{{}, {}}));
    }
    for (const double nfold : {-0.1, 1.5, 2.5, nan}) EXPECT_THROW(partsOf(10, nfold, Sequential), Refusal);
}

TEST(Cvsplit, ShufflesThenCutsOrDeals) {
    const arma::vec order = arma::conv_to<arma::vec>::from(Random(1).randperm(4)) + 1;
    EXPECT_EQ(partsOf(4, 0.5, SplitMode::Random), (Parts{{order[0], order[1]}, {order[2], order[3]}}));
    EXPECT_EQ(partsOf(4, 2, SplitMode::Random), (Parts{{order[0], order[2]}, {order[1], order[3]}}));

    // Rows of several columns, in blocks.
    const arma::mat data = Random(2).uniformMatrix(5'000, 3);
    Random rows(4);
    Random split(4);
    const std::vector<arma::uvec> rowsOfParts = cvsplitRows(data.n_rows, 0.3, SplitMode::Random, rows);
    const std::vector<arma::mat> parts = cvsplit(data, 0.3, SplitMode::Random, split);
    ASSERT_EQ(parts.size(), 2U);
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_TRUE(arma::approx_equal(parts[i], data.rows(rowsOfParts[i]), "absdiff", 0));
}

}  // namespace
}  // namespace brevak
