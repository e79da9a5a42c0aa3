#pragma once

#include <armadillo>
#include <cstdint>
#include <random>

namespace brevak {

/// The source of all randomness. The program seeds it from the system; tests give a seed, or override the
/// two draws.
class Random {
public:
    Random();
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    virtual ~Random() = default;

    /// Uniform strictly between 0 and 1.
    virtual double rand();
    /// Standard normal.
    virtual double randn();

    /// Matrices of draws, filled column by column.
    arma::mat uniformMatrix(arma::uword rows, arma::uword columns);
    arma::mat normalMatrix(arma::uword rows, arma::uword columns);

    /// 0 to `count` - 1 in random order: the order that sorts `count` uniform draws.
    arma::uvec randperm(arma::uword count);

private:
    std::mt19937_64 engine_;
    std::normal_distribution<double> normal_;
};

}  // namespace brevak
