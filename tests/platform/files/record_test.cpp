#include "platform/files/record.h"

#include <cstring>
#include <functional>

#include "platform/files/matrix_list.h"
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
    const double* numbers = items.items[0].as<arma::mat>()->memptr();
    Value moved = std::move(const_cast<List&>(items).items[0]);
    EXPECT_EQ(std::as_const(moved).as<arma::mat>()->memptr(), numbers);
    EXPECT_TRUE(items.items[0].as<arma::mat>() && items.items[0].empty());

    // A small matrix and a large one, seen, changed, copied and taken, keep their shape and numbers.
    for (const arma::mat& matrix : {arma::mat(4, 4, arma::fill::randu), arma::mat(17, 1, arma::fill::randu),
                                    arma::mat(0, 5), arma::mat(3, 0)}) {
        Value value = matrix;
        const Value copy = value;
        EXPECT_TRUE(arma::approx_equal(copy.get<arma::mat>(), matrix, "absdiff", 0));
        EXPECT_EQ(arma::size(copy.get<arma::mat>()), arma::size(matrix));
        if (!matrix.is_empty()) value.get<arma::mat>()(0) = -1;
        const arma::mat taken = value.takeMatrix();
        EXPECT_EQ(arma::size(taken), arma::size(matrix));
        if (!matrix.is_empty()) {
            EXPECT_EQ(taken(0), -1);
        }
        EXPECT_TRUE(value.empty() && value.as<arma::mat>());
        EXPECT_TRUE(arma::approx_equal(copy.get<arma::mat>(), matrix, "absdiff", 0));
    }

    EXPECT_EQ(moved.as<std::string>(), nullptr);
    EXPECT_THROW(moved.get<List>(), std::logic_error);
    EXPECT_EQ(Value(std::string("text")).get<std::string>(), "text");
    EXPECT_TRUE(Value(Logical{arma::mat{1.0}}).as<Logical>());
}

/// A record whose numbers are finite but for its errors, which a run may leave NaN: a rate, a function per
/// rule, and rules of their own centres.
struct Rule {
    arma::rowvec centre;
    arma::rowvec errors;
    static void fields(auto& self, auto&& field) {
        field("centre", self.centre, SizedBy{1, "inputs"}, onlyFinite);
        field("errors", self.errors, SizedBy{1, Size::any()});
    }
};

struct Rules {
    arma::uword inputs = 2;
    double rate = 0.5;
    VectorList functions{arma::vec{1, 2}, arma::vec{3, 4}, arma::vec{5, 6}};
    std::vector<Rule> rules{{{0, 1}, {}}, {{1, 0}, {0.5}}, {{1, 1}, {}}};
    arma::vec errors{0.25};
    static void fields(auto& self, auto&& field) {
        field("inputs", self.inputs);
        field("rate", self.rate, onlyFinite);
        field("functions", self.functions, SizedBy{1, Size::any(), true, false, {{"inputs", 1}}}, onlyFinite);
        field("rules", self.rules, SizedBy{1, Size::any()});
        field("errors", self.errors, SizedBy{Size::any(), 1});
    }
};

TEST(TypedRecords, RefuseANumberThatIsNotFiniteWhereTheFieldSaysSoNamingTheItem) {
    const double nan = arma::datum::nan;
    const double inf = arma::datum::inf;
    const std::vector<std::pair<std::function<void(Rules&)>, std::string>> cases{
        {[&](Rules& rules) { rules.rate = nan; }, "the field rate holds NaN"},
        {[&](Rules& rules) { rules.functions.item(1)(0) = inf; }, "the field functions{2} holds Inf"},
        {[&](Rules& rules) { rules.functions.item(2)(1) = -inf; }, "the field functions{3} holds -Inf"},
        {[&](Rules& rules) { rules.rules[2].centre(1) = nan; }, "the field rules(3).centre holds NaN"},
        // Where the numbers may be anything, NaN and Inf are taken.
        {[&](Rules& rules) { rules.rules[1].errors(0) = nan; }, ""},
        {[&](Rules& rules) { rules.errors(0) = inf; }, ""},
    };
    for (const auto& [spoil, refusal] : cases) {
        Rules rules;
        spoil(rules);
        // As a training's result is judged, naming the same field.
        const std::optional<std::string> field = stored::firstNotFinite(rules);
        EXPECT_EQ(field ? refusal.starts_with("the field " + *field + " holds") : refusal.empty(), true)
            << refusal;
        if (refusal.empty()) {
            EXPECT_NO_THROW(fromValue<Rules>(toValue(rules)));
        } else {
            EXPECT_THAT([&] { fromValue<Rules>(toValue(rules)); },
                        testing::ThrowsMessage<Misfit>(testing::StartsWith(refusal)));
        }
    }

    // A fault that the headers tell comes first, wherever it lies, as a file reader meets the content last.
    Rules rules;
    rules.rate = nan;
    rules.rules[0].centre = arma::rowvec{1, 2, 3};
    EXPECT_THAT([&] { fromValue<Rules>(toValue(rules)); },
                testing::ThrowsMessage<Misfit>(testing::HasSubstr("centre has 3 columns")));
}

/// Whether `a` and `b` have one shape and the same bits, NaN and the sign of 0 included.
bool sameBits(const arma::mat& a, const arma::mat& b) {
    return arma::size(a) == arma::size(b) &&
           (a.n_elem == 0 || std::memcmp(a.memptr(), b.memptr(), sizeof(double) * a.n_elem) == 0);
}

TEST(MatrixLists, KeepEveryItemsShapeAndBitsAndChangeOnlyTheItemAsked) {
    const arma::mat small{{1.5, -0.0}, {1e-300, arma::datum::nan}};
    const arma::mat large = arma::randu(40, 30);
    MatrixList list{arma::mat(), arma::mat(0, 3), small, large};

    // Through a file's value, read as it stands and taken from it; a taken item leaves nothing behind.
    Value value = toValue(list);
    for (const MatrixList& read : {fromValue<MatrixList>(value), fromValue<MatrixList>(std::move(value))}) {
        ASSERT_EQ(read.size(), 4U);
        for (std::size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(sameBits(read[i], list[i])) << i;
    }

    // A copy is a list of its own; an item changes in place, keeping its shape, or is replaced whole.
    MatrixList copy = list;
    copy.item(2)(0, 0) = 7;
    EXPECT_EQ(list[2](0, 0), 1.5);
    EXPECT_THROW(copy.item(2) = arma::mat(3, 3), std::logic_error);
    arma::mat own = list.copy(2);
    own.resize(5, 5);
    copy.replace(3, own);
    EXPECT_TRUE(sameBits(copy[3], own));
    EXPECT_TRUE(sameBits(list[3], large));
    // A matrix initialised or assigned from an item read is its own.
    arma::mat initialised = list[2];
    initialised(0, 0) = 99;
    own = list[2];
    own(1, 0) = 99;
    EXPECT_TRUE(sameBits(list[2], small));

    // An item's view holds while the list grows, as an item that copies another does.
    const arma::mat& seen = list[3];
    for (int i = 0; i < 100; ++i) list.push_back(list[3]);
    EXPECT_TRUE(sameBits(seen, large));
    EXPECT_TRUE(sameBits(list.back(), large));
    list.resize(2);
    EXPECT_TRUE(sameBits(list.back(), arma::mat(0, 3)));

    // A column per item keeps its shape too, the empty column included.
    const VectorList columns{arma::vec{2, -1}, arma::vec()};
    const auto read = fromValue<VectorList>(toValue(columns));
    EXPECT_TRUE(sameBits(read[0], columns[0]));
    EXPECT_EQ(arma::size(read[1]), arma::size(0, 1));
}

TEST(CompactMatrices, KeepTheirShapeAndBitsThroughAValueAndCostAPointerWhenEmpty) {
    const arma::mat small{{1.5, -0.0}, {1e-300, arma::datum::nan}};
    const arma::mat large = arma::randu(40, 30);
    for (const arma::mat& matrix : {arma::mat(), arma::mat(0, 3), arma::mat(4, 0), small, large}) {
        const Compact<arma::mat> held = matrix;
        Value value = toValue(held);
        for (const auto& read :
             {fromValue<Compact<arma::mat>>(value), fromValue<Compact<arma::mat>>(std::move(value))}) {
            EXPECT_TRUE(sameBits(*read, matrix)) << arma::size(matrix);
        }
    }
    // Columns and rows keep their kind's empty shape, and are refused in the other orientation.
    EXPECT_EQ(arma::size(*fromValue<Compact<arma::vec>>(toValue(Compact<arma::vec>()))), arma::size(0, 1));
    EXPECT_EQ(arma::size(*fromValue<Compact<arma::rowvec>>(toValue(Compact<arma::rowvec>()))),
              arma::size(1, 0));
    EXPECT_THROW(fromValue<Compact<arma::vec>>(toValue(arma::rowvec{1, 2})), Misfit);
    static_assert(sizeof(Compact<arma::mat>) == sizeof(void*));

    // A copy is its own; a change or an assignment of an expression replaces the numbers whole.
    Compact<arma::mat> held = small;
    Compact<arma::mat> copy = held;
    copy.change([](arma::mat& matrix) { matrix.resize(3, 3); });
    EXPECT_TRUE(sameBits(*held, small));
    EXPECT_EQ(copy->n_rows, 3U);
    held = arma::join_cols(small, small);
    EXPECT_TRUE(sameBits(*held, arma::join_cols(small, small)));
    EXPECT_TRUE(sameBits(*copy, arma::resize(small, 3, 3)));
}

}  // namespace
}  // namespace brevak
