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

}  // namespace
}  // namespace brevak
