#include "platform/text/row_functions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace brevak {
namespace {

using Values = std::span<const double>;

double sign(double x) {
    return x == 0 || std::isnan(x) ? x : std::copysign(1.0, x);
}

/// Has the sign of the divisor.
double modulus(double x, double divisor) {
    if (divisor == 0) return x;
    const double rest = std::fmod(x, divisor);
    return rest != 0 && (rest < 0) != (divisor < 0) ? rest + divisor : rest;
}

double sum(Values values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

double product(Values values) {
    return std::accumulate(values.begin(), values.end(), 1.0, std::multiplies());
}

double mean(Values values) {
    return sum(values) / static_cast<double>(values.size());
}

// Both skip NaN.
double smaller(double a, double b) {
    return std::fmin(a, b);
}

double larger(double a, double b) {
    return std::fmax(a, b);
}

template <RowProgram::Combine pick>
double extreme(Values values) {
    return std::accumulate(values.begin(), values.end(), std::numeric_limits<double>::quiet_NaN(), pick);
}

constexpr RowFunction functions[] = {
    {"abs", [](double x) { return std::abs(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }},
    {"exp", [](double x) { return std::exp(x); }},
    {"log", [](double x) { return std::log(x); }},
    {"log2", [](double x) { return std::log2(x); }},
    {"log10", [](double x) { return std::log10(x); }},
    {"sin", [](double x) { return std::sin(x); }},
    {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"floor", [](double x) { return std::floor(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},
    {"round", [](double x) { return std::round(x); }},
    {"fix", [](double x) { return std::trunc(x); }},
    {"sign", sign},
    {.name = "mod", .combine = modulus},
    {.name = "rem", .combine = [](double x, double divisor) { return std::fmod(x, divisor); }},
    {.name = "sum", .reduce = sum},
    {.name = "prod", .reduce = product},
    {.name = "mean", .reduce = mean},
    {.name = "min", .reduce = extreme<smaller>, .combine = smaller},
    {.name = "max", .reduce = extreme<larger>, .combine = larger},
};

}  // namespace

const RowFunction* findRowFunction(std::string_view name) {
    const RowFunction* found = std::ranges::find(functions, name, &RowFunction::name);
    return found == std::end(functions) ? nullptr : found;
}

}  // namespace brevak
