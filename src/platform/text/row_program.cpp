#include "platform/text/row_program.h"

#include <algorithm>
#include <stdexcept>

#include "platform/numeric/refusal.h"

namespace brevak {

RowProgram::Row RowProgram::allocate(std::size_t width) {
    const Row row{memory_.size(), width};
    memory_.resize(row.start + width);
    return row;
}

RowProgram::Row RowProgram::input(std::size_t width) {
    inputWidth_ += width;
    return allocate(width);
}

RowProgram::Row RowProgram::constant(double value) {
    const Row row = allocate(1);
    memory_.back() = value;
    return row;
}

RowProgram::Row RowProgram::map(Map function, Row argument) {
    steps_.push_back({.result = allocate(argument.width), .left = argument, .map = function});
    return steps_.back().result;
}

RowProgram::Row RowProgram::combine(Combine function, Row left, Row right) {
    const Row result = allocate(left.width == 1 ? right.width : left.width);
    steps_.push_back({.result = result, .left = left, .right = right, .combine = function});
    return result;
}

RowProgram::Row RowProgram::reduce(Reduce function, Row argument) {
    steps_.push_back({.result = allocate(1), .left = argument, .reduce = function});
    return steps_.back().result;
}

RowProgram::Row RowProgram::join(const std::vector<Row>& parts) {
    const std::size_t start = memory_.size();
    for (const Row& part : parts) steps_.push_back({.result = allocate(part.width), .left = part});
    return {start, memory_.size() - start};
}

void RowProgram::run(std::span<const double> inputs) {
    if (inputs.size() != inputWidth_) throw Refusal("The values do not fit the variables.");
    std::ranges::copy(inputs, memory_.begin());
    for (const Step& step : steps_) perform(step);
}

void RowProgram::perform(const Step& step) {
    const std::span<const double> left(memory_.data() + step.left.start, step.left.width);
    const std::span<const double> right(memory_.data() + step.right.start, step.right.width);
    double* result = memory_.data() + step.result.start;
    if (step.combine) {
        for (std::size_t i = 0; i < step.result.width; ++i) {
            result[i] = step.combine(left[left.size() == 1 ? 0 : i], right[right.size() == 1 ? 0 : i]);
        }
    } else if (step.map) {
        std::ranges::transform(left, result, step.map);
    } else if (step.reduce) {
        *result = step.reduce(left);
    } else {
        std::ranges::copy(left, result);
    }
}

}  // namespace brevak
