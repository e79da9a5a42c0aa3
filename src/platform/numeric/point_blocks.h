#pragma once

#include <armadillo>
#include <vector>

namespace brevak {

/// Points of one dimension, laid out in blocks of `width` points and within a block coordinate by coordinate,
/// so that measuring a sample against every point is one pass over memory and each point's sums run in the
/// order of its coordinates. The last block is padded with zeros up to `width` points.
class PointBlocks {
public:
    static constexpr std::size_t width = 16;

    explicit PointBlocks(std::size_t dimension) : dimension_(dimension) {}

    std::size_t count() const { return count_; }
    std::size_t dimension() const { return dimension_; }
    /// Every block, `width` values for each coordinate in turn.
    const double* data() const { return values_.data(); }

    double at(std::size_t point, std::size_t k) const { return values_[place(point, k)]; }
    double& at(std::size_t point, std::size_t k) { return values_[place(point, k)]; }

    /// Appends a point of `dimension()` values, read as point[k].
    void add(const auto& point) {
        if (count_ % width == 0) values_.resize((count_ + width) * dimension_);
        for (std::size_t k = 0; k < dimension_; ++k) values_[place(count_, k)] = point[k];
        ++count_;
    }

    /// Keeps only the points `kept`, in that order.
    void keep(const arma::uvec& kept) {
        PointBlocks remaining(dimension_);
        std::vector<double> values(dimension_);
        for (const arma::uword point : kept) {
            for (std::size_t k = 0; k < dimension_; ++k) values[k] = at(point, k);
            remaining.add(values);
        }
        *this = std::move(remaining);
    }

private:
    std::size_t place(std::size_t point, std::size_t k) const {
        return (point / width) * width * dimension_ + k * width + point % width;
    }

    std::size_t dimension_;
    std::size_t count_ = 0;
    std::vector<double> values_;
};

}  // namespace brevak
