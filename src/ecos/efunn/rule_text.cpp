#include <fmt/format.h>

#include "ecos/efunn/efunn.h"

namespace brevak::ecos {
namespace {

std::string membership(arma::rowvec degrees) {
    degrees.clean(0.005);  // learning can leave a degree just below 0, which would read "-0.00"
    return fmt::format("TriangularMF({:6.2f})", fmt::join(degrees.begin(), degrees.end(), "  "));
}

}  // namespace

std::vector<std::string> efunnf3_extractRules(const EfunnNetwork& network) {
    std::vector<std::string> lines;
    for (arma::uword node = 0; node < network.rn; ++node) {
        lines.push_back(fmt::format("Rule {}:", node + 1));
        for (arma::uword i = 0; i < network.w1.n_cols / network.MF; ++i) {
            const std::string variable = i < network.Ine ? fmt::format("X{}", i + 1) : "previous Y";
            lines.push_back(fmt::format(
                "{:<12}{}  is {}", i == 0 ? "     if" : "", variable,
                membership(network.w1.row(node).subvec(i * network.MF, (i + 1) * network.MF - 1))));
        }
        lines.push_back("     then   Y   is " + membership(network.w2.row(node)));
    }
    lines.emplace_back();
    return lines;
}

}  // namespace brevak::ecos
