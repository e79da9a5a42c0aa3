#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "optimise/evolution/decoding.h"
#include "platform/files/record.h"

namespace brevak::optimise {

constexpr std::size_t mostVariables = 10'000;
/// Per variable; the codes of many more would not fit a double.
constexpr std::size_t mostBits = 512;
/// In characters; the expression box holds this many, so that what runs, shows and is saved are one text.
constexpr std::size_t longestExpression = 1'000'000;

enum class VarType { Int = 1, Real = 2, Binary = 3 };

struct ProblemVariable {
    VarType type = VarType::Int;
    Bounds range;
    std::size_t bits = 0;
    bool defined = false;  ///< has been given its settings

    /// How many numbers its value has.
    std::size_t width() const { return type == VarType::Binary ? bits : 1; }
    bool operator==(const ProblemVariable&) const = default;
};

/// An expression to be maximised, and its variables X1 to Xn.
struct Problem {
    std::string FitFunc;
    std::vector<ProblemVariable> variables;

    /// A line of text about each variable.
    std::vector<std::string> info() const;
};

/// 1, and one more for as long as the text mentions the next of X2, X3, ... with a capital or a small x.
std::size_t countVariables(std::string_view expression);

/// The record of a problem file, and back. Reading throws Misfit.
Value problemRecord(const Problem& problem);
Problem problemFrom(const Value& record);
/// What reading a problem file takes, and refuses from the headers of its arrays.
const Wanted& problemWanted();

}  // namespace brevak::optimise

namespace brevak {

/// A problem file holds the record that a window keeps, from which reading takes the problem alone.
template <>
struct Stored<optimise::Problem> {
    static Wanted wanted() { return optimise::problemWanted(); }
    static optimise::Problem read(const Value& value) { return optimise::problemFrom(value); }
};

}  // namespace brevak
