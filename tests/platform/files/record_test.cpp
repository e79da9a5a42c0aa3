#include "platform/files/record.h"

#include "support/fixtures.h"
#include "support/typed_model.h"

namespace brevak {
namespace {

using test::Model;

TEST(TypedRecords, KeepFieldOrderAndAbsentFields) {
    const Value value = toValue(Model{.count = 2, .nodes = {{{1, 2}}, {{3, 4}, 7}}});
    EXPECT_THAT(value.as<Record>()->names, testing::ElementsAre("count", "nodes"));

    const auto model = fromValue<Model>(value);
    ASSERT_EQ(model.nodes.size(), 2U);
    EXPECT_TRUE(test::near(model.nodes[1].centre, {3, 4}));
    EXPECT_EQ(model.nodes[0].age, std::nullopt);
    EXPECT_EQ(model.nodes[1].age, 7);
    EXPECT_FALSE(model.rules);
}

TEST(TypedRecords, NameTheFieldThatDoesNotFit) {
    for (const Value& count :
         {toValue(-1), toValue(0.5), toValue(1e300), Value(std::string("two")), Value{}}) {
        Record record;
        record.add("count", count);
        record.add("nodes", {});
        EXPECT_THAT([&] { fromValue<Model>(record); },
                    testing::ThrowsMessage<Misfit>(testing::HasSubstr("count")));
    }
    EXPECT_THROW(fromValue<Model>(Record{}), Misfit);
    EXPECT_THROW(fromValue<Model>(toValue(1)), Misfit);
}

TEST(Values, CopyDeeplyAndMoveTheirContentWhole) {
    Record record;
    record.add("items",
               List{.items = {arma::mat{{1, 2}}, Value{}, arma::mat(0, 3)}, .rows = 1, .columns = 3});
    const Value original = std::move(record);
    Value copy = original;
    copy.get<Record>().find("items")->get<List>().items[0].get<arma::mat>()(1) = 9;
    const List& items = original.get<Record>().find("items")->get<List>();
    EXPECT_EQ(items.items[0].get<arma::mat>()(1), 2);
    // The empty matrix of a default value, and one with a dimension, as a copy keeps it.
    EXPECT_TRUE(items.items[1].empty());
    EXPECT_EQ(items.items[1].get<arma::mat>().n_elem, 0U);
    const Value rows = copy.get<Record>().find("items")->get<List>().items[2];
    EXPECT_EQ(rows.get<arma::mat>().n_cols, 3U);

    // A move hands over the content where it lies, and leaves the empty matrix.
    const arma::mat* matrix = items.items[0].as<arma::mat>();
    Value moved = std::move(const_cast<List&>(items).items[0]);
    EXPECT_EQ(moved.as<arma::mat>(), matrix);
    EXPECT_TRUE(items.items[0].as<arma::mat>() && items.items[0].empty());

    EXPECT_EQ(moved.as<std::string>(), nullptr);
    EXPECT_THROW(moved.get<List>(), std::logic_error);
    EXPECT_EQ(Value(std::string("text")).get<std::string>(), "text");
    EXPECT_TRUE(Value(Logical{arma::mat{1.0}}).as<Logical>());
}

}  // namespace
}  // namespace brevak
