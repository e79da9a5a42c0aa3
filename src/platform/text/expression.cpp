#include "platform/text/expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <utility>

#include "platform/text/numbers.h"
#include "platform/text/row_functions.h"

namespace brevak {
namespace {

using Row = RowProgram::Row;

constexpr int deepestNesting = 200;
constexpr std::string_view blanks = " \t";

enum Level { Or, And, Comparison, Sum, Product, Power };

/// Which operands must be single numbers. The operators without a point are those of matrices, and two rows
/// have no matrix product.
enum class Single { Neither, Either, Right, Both };

struct Operator {
    std::string_view symbol;
    Level level;
    RowProgram::Combine function;
    Single single = Single::Neither;
};

template <class Function>
double apply(double a, double b) {
    return Function{}(a, b);
}

/// Logic on numbers: nonzero is true, and NaN, which is neither, makes the answer NaN.
template <class Function>
double logical(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return Function{}(a != 0, b != 0) ? 1 : 0;
}

double logicalNot(double x) {
    if (std::isnan(x)) return x;
    return x == 0 ? 1 : 0;
}

double raise(double base, double exponent) {
    return std::pow(base, exponent);
}

// A symbol stands before those that are its beginning.
constexpr Operator operators[] = {
    {"|", Or, logical<std::logical_or<>>},
    {"&", And, logical<std::logical_and<>>},
    {"<=", Comparison, apply<std::less_equal<>>},
    {">=", Comparison, apply<std::greater_equal<>>},
    {"<", Comparison, apply<std::less<>>},
    {">", Comparison, apply<std::greater<>>},
    {"==", Comparison, apply<std::equal_to<>>},
    {"~=", Comparison, apply<std::not_equal_to<>>},
    {"+", Sum, apply<std::plus<>>},
    {"-", Sum, apply<std::minus<>>},
    {"*", Product, apply<std::multiplies<>>, Single::Either},
    {"/", Product, apply<std::divides<>>, Single::Right},
    {".*", Product, apply<std::multiplies<>>},
    {"./", Product, apply<std::divides<>>},
    {"^", Power, raise, Single::Both},
    {".^", Power, raise},
};

bool fit(Row left, Row right, Single single) {
    switch (single) {
        case Single::Either: return left.width == 1 || right.width == 1;
        case Single::Right: return right.width == 1;
        case Single::Both: return left.width == 1 && right.width == 1;
        default: return left.width == 1 || right.width == 1 || left.width == right.width;
    }
}

bool isBlank(char character) {
    return blanks.find(character) != std::string_view::npos;
}

/// Reads an expression by recursive descent and adds its steps to a program.
class Parser {
public:
    Parser(std::string_view text, const std::vector<std::size_t>& widths, RowProgram& program)
        : text_(text), program_(program) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            names_[fmt::format("X{}", i + 1)] = program_.input(widths[i]);
        }
        names_["pi"] = program_.constant(std::numbers::pi);
        names_["Inf"] = program_.constant(std::numeric_limits<double>::infinity());
        names_["NaN"] = program_.constant(std::numeric_limits<double>::quiet_NaN());
    }

    Row whole() {
        const Row result = chain(Or);
        require(ahead().empty(), "Expected an operator");
        require(result.width == 1, "The value is not one number");
        return result;
    }

private:
    void require(bool holds, std::string_view fault) const {
        if (!holds) throw BadExpression(fmt::format("{} at character {}.", fault, position_ + 1));
    }

    /// The rest of the text, from its first character that is not a blank.
    std::string_view ahead() const {
        return text_.substr(std::min(text_.find_first_not_of(blanks, position_), text_.size()));
    }

    bool blankAhead() const { return position_ < text_.size() && isBlank(text_[position_]); }

    void advance(std::size_t count) { position_ = text_.size() - ahead().size() + count; }

    bool take(std::string_view symbol) {
        if (!ahead().starts_with(symbol)) return false;
        advance(symbol.size());
        return true;
    }

    const Operator* takeOperator(Level level) {
        // [1 -2] has two entries; [1 - 2] and [1-2] have one.
        const bool signsNextEntry =
            level == Sum && inRow_ && blankAhead() && ahead().size() > 1 && !isBlank(ahead()[1]);
        if (signsNextEntry) return nullptr;
        for (const Operator& candidate : operators) {
            if (candidate.level == level && take(candidate.symbol)) return &candidate;
        }
        return nullptr;
    }

    Row combine(RowProgram::Combine function, Row left, Row right, Single single) {
        require(fit(left, right, single), "The rows do not fit together");
        return program_.combine(function, left, right);
    }

    /// Operands joined by the operators of one level.
    Row chain(Level level) {
        const auto operand = [&] {
            if (level == Power) return signs([&] { return primary(); });
            if (level == Product) return signs([&] { return chain(Power); });
            return chain(static_cast<Level>(level + 1));
        };
        Row left = operand();
        while (const Operator* found = takeOperator(level)) {
            left = combine(found->function, left, operand(), found->single);
        }
        return left;
    }

    Row signs(const std::function<Row()>& operand) {
        const auto rest = [&] { return nested(inRow_, [&] { return signs(operand); }); };
        if (take("+")) return rest();
        if (take("-")) return program_.map([](double x) { return -x; }, rest());
        if (take("~")) return program_.map(logicalNot, rest());
        return operand();
    }

    Row nested(bool inRow, const std::function<Row()>& inner) {
        require(++depth_ <= deepestNesting, "The expression is nested too deeply");
        const bool outer = std::exchange(inRow_, inRow);
        const Row result = inner();
        inRow_ = outer;
        --depth_;
        return result;
    }

    Row primary() {
        if (take("(")) return nested(false, [&] { return closed(chain(Or)); });
        if (take("[")) return nested(true, [&] { return row(); });
        require(!ahead().empty(), "Expected a value");
        return std::isalpha(static_cast<unsigned char>(ahead().front())) ? named() : number();
    }

    Row closed(Row inner) {
        require(take(")"), "Expected a closing bracket");
        return inner;
    }

    Row row() {
        std::vector<Row> parts;
        while (!take("]")) {
            require(parts.empty() || take(",") || blankAhead(), "Expected a blank between entries");
            parts.push_back(chain(Or));
        }
        return program_.join(parts);
    }

    Row number() {
        std::string_view rest = ahead();
        const std::optional<double> value = takeNumber(rest);
        require(value.has_value(), "Expected a value");
        position_ = text_.size() - rest.size();
        // In 2.^X1 the point belongs to the operator.
        if (text_[position_ - 1] == '.' && rest.find_first_of("*/^") == 0) --position_;
        return program_.constant(*value);
    }

    Row named() {
        const std::string_view rest = ahead();
        const auto end = std::ranges::find_if_not(rest, [](unsigned char c) { return std::isalnum(c); });
        const std::string name(rest.begin(), end);
        const std::size_t start = text_.size() - rest.size();
        advance(name.size());
        if (const auto known = names_.find(name); known != names_.end()) return known->second;

        const RowFunction* function = findRowFunction(name);
        if (function == nullptr) position_ = start;  // points at the name, not past it
        require(function != nullptr, "Unknown name");
        require(take("("), "Expected an opening bracket");
        return nested(false, [&] { return closed(call(*function)); });
    }

    Row call(const RowFunction& function) {
        const Row first = chain(Or);
        if (function.combine && take(","))
            return combine(function.combine, first, chain(Or), Single::Neither);
        require(function.map || function.reduce, "Expected a second argument");
        return function.map ? program_.map(function.map, first) : program_.reduce(function.reduce, first);
    }

    std::string_view text_;
    RowProgram& program_;
    std::map<std::string, Row> names_;
    std::size_t position_ = 0;
    int depth_ = 0;
    bool inRow_ = false;  ///< directly inside square brackets, where a blank can part two entries
};

}  // namespace

Expression::Expression(std::string_view text, const std::vector<std::size_t>& widths)
    : result_(Parser(text, widths, program_).whole()) {}

double Expression::evaluate(std::span<const double> variables) {
    program_.run(variables);
    return program_.first(result_);
}

}  // namespace brevak
