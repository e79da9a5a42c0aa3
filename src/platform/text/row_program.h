#pragma once

#include <span>
#include <vector>

namespace brevak {

/// A straight list of steps over rows of numbers. Every row has its fixed place in one memory, so running
/// the program allocates nothing. Each function that adds a step gives the row that will hold its result.
class RowProgram {
public:
    struct Row {
        std::size_t start = 0;
        std::size_t width = 0;
    };
    using Map = double (*)(double);
    using Combine = double (*)(double, double);
    using Reduce = double (*)(std::span<const double>);

    /// A row that `run` fills. All inputs are declared before anything else.
    Row input(std::size_t width);
    Row constant(double value);
    Row map(Map function, Row argument);
    /// Entry by entry. The widths are equal, or one of them is 1 and that number meets every entry.
    Row combine(Combine function, Row left, Row right);
    Row reduce(Reduce function, Row argument);
    Row join(const std::vector<Row>& parts);

    /// `inputs` holds the input rows side by side.
    void run(std::span<const double> inputs);
    double first(Row row) const { return memory_.at(row.start); }

private:
    /// Has one of the three functions, or none to copy `left`.
    struct Step {
        Row result, left, right;
        Map map = nullptr;
        Combine combine = nullptr;
        Reduce reduce = nullptr;
    };

    Row allocate(std::size_t width);
    void perform(const Step& step);

    std::size_t inputWidth_ = 0;
    std::vector<double> memory_;
    std::vector<Step> steps_;
};

}  // namespace brevak
