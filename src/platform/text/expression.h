#pragma once

#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/text/row_program.h"

namespace brevak {

/// A text outside the expression language, or one whose value is not a single number.
class BadExpression : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// A typed formula over the variables X1 to Xn, parsed once and evaluated often.
///
/// Operators, loosest first and all left-associative: `|`; `&`; `< <= > >= == ~=`; `+ -`; `* / .* ./`; the
/// signs `+ - ~`; `^ .^`. A value is a row of numbers, mostly of one; `[a b]` joins rows. The constants are
/// pi, Inf and NaN, and the functions those of row_functions.h. Arithmetic is real: sqrt(-1) is NaN. The
/// logical operators `| & ~` give NaN for a NaN operand, which is neither true nor false; a comparison with
/// NaN is false (0), but for `~=`, as in IEEE arithmetic.
class Expression {
public:
    /// Variable i + 1 is a row of `widths[i]` numbers. Every fault shows here, as BadExpression.
    Expression(std::string_view text, const std::vector<std::size_t>& widths);

    /// `variables` holds the rows of all variables side by side.
    double evaluate(std::span<const double> variables);

private:
    RowProgram program_;
    RowProgram::Row result_;
};

}  // namespace brevak
