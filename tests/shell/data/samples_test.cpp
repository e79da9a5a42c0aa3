#include "shell/data/samples.h"

#include "platform/numeric/refusal.h"
#include "shell/data/class_coding.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

using test::near;

TEST(Split, DrawsTheRoundedShareAndLosesNoRow) {
    Random random(1);
    const arma::vec data{1, 2, 3, 4, 5};
    for (const auto& [percent, drawn] : {std::pair{50, 3U}, {30, 2U}, {0, 0U}, {100, 5U}}) {
        const SplitParts parts = split(data, percent, random);
        EXPECT_EQ(parts.drawn.n_rows, drawn);
        EXPECT_TRUE(near(arma::sort(arma::join_cols(parts.drawn, parts.rest)), data));
    }
    EXPECT_EQ(split(data, 2.5, random, SplitType::NumSamples).drawn.n_rows, 2U);
    EXPECT_THROW(split(data, 6, random, SplitType::NumSamples), Refusal);
}

TEST(FeatureMask, KeepsTheInputsMarkedOneAndTheTarget) {
    const arma::rowvec data{1, 2, 3, 4};
    EXPECT_TRUE(near(ammend_data(data, {1, 2, 1}), {1, 3, 4}));
    EXPECT_THROW(ammend_data(data, {0, 0, 0}), Refusal);
    EXPECT_THROW(ammend_data(data, arma::rowvec{1, 1}), Refusal);
}

TEST(ClassCoding, CodesAndDecodes) {
    EXPECT_TRUE(near(onetom({1, 4}, 3), {{1, 0, 0, 0}, {0, 0, 0, 1}}));
    EXPECT_TRUE(near(onetom({7, 8}, 3, {5, 7, 9}), {{0, 1, 0}, {0, 0, 0}}));
    EXPECT_TRUE(near(mtoone({0.2, 0, 1, 0}, 3), arma::rowvec{0.2, 2}));
    EXPECT_THROW(mtoone({0, 1, 1}, 3), Refusal);
    for (const double label : {0.0, 1.5, 1e9, arma::datum::inf, arma::datum::nan}) {
        EXPECT_THROW(onetom({1, label}, 2), Refusal) << label;
    }
}

}  // namespace
}  // namespace brevak
