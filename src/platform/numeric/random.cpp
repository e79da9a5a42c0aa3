#include "platform/numeric/random.h"

#include "platform/numeric/ordering.h"

namespace brevak {

Random::Random() : Random(std::random_device{}()) {}

double Random::rand() {
    // The middle of one of 2^52 equal steps, so never 0 or 1.
    return (static_cast<double>(engine_() >> 12) + 0.5) * 0x1p-52;
}

double Random::randn() {
    return normal_(engine_);
}

arma::mat Random::uniformMatrix(arma::uword rows, arma::uword columns) {
    arma::mat draws(rows, columns);
    for (double& draw : draws) draw = rand();
    return draws;
}

arma::mat Random::normalMatrix(arma::uword rows, arma::uword columns) {
    arma::mat draws(rows, columns);
    for (double& draw : draws) draw = randn();
    return draws;
}

arma::uvec Random::randperm(arma::uword count) {
    return sortOrder(uniformMatrix(count, 1));
}

}  // namespace brevak
