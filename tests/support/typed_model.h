#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/files/record.h"

namespace brevak::test {

/// A small typed model for the tests of stored records: a count, a list of nodes, and rules, weights and
/// labels that may be absent; the rows of the weights and of the labels follow from the count.
struct Node {
    arma::rowvec centre;
    std::optional<int> age;
    static void fields(auto& self, auto&& field) {
        field("centre", self.centre, SizedBy{1, Size::any()});
        field("age", self.age);
    }
};

struct Model {
    arma::uword count = 0;
    std::vector<Node> nodes;
    std::optional<std::vector<std::string>> rules;
    std::optional<arma::mat> weights;
    std::optional<std::vector<std::string>> labels;
    static void fields(auto& self, auto&& field) {
        field("count", self.count);
        field("nodes", self.nodes);
        field("rules", self.rules);
        field("weights", self.weights, SizedBy{"count", 2});
        field("labels", self.labels, SizedBy{"count", 1});
    }
};

}  // namespace brevak::test
