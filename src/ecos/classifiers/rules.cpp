#include "ecos/classifiers/rules.h"

#include <fmt/format.h>

#include "platform/numeric/ordering.h"

namespace brevak::ecos {

std::vector<std::string> ecf4_extractRules(const EcfNetwork& network) {
    std::vector<std::string> lines;
    int rule = 0;
    for (arma::uword own = 0; own < network.NumC; ++own) {
        const EcfNodeSet& set = network.w[own];
        const arma::mat& centres = *set.w;
        const arma::vec& radii = *set.r;
        for (arma::uword node = 0; node < set.rn; ++node) {
            const arma::rowvec centre = centres.row(node);
            if (!arma::any(centre > ruleThreshold)) continue;
            lines.insert(lines.end(), {fmt::format("Rule {}:", ++rule), "if "});
            for (arma::uword i = 0; i < network.Ine; ++i) {
                const Extreme strongest = maximum(centre.subvec(i * network.MF, (i + 1) * network.MF - 1));
                lines.push_back(fmt::format("        X{} is ( {}: {:4.2f} )", i + 1, strongest.index + 1,
                                            strongest.value));
            }
            lines.insert(
                lines.end(),
                {fmt::format("then    Class is [{}]", own + 1),
                 fmt::format("Radius = {:f} , {} in Cluster", radii(node), set.exc[node].n_rows), " "});
        }
        lines.emplace_back();
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    lines.resize(std::max<std::size_t>(lines.size(), network.rn * (network.Ine + 3)));
    return lines;
}

std::vector<std::string> ecmc2_extractRules(const EcmcNetwork& network) {
    std::vector<std::string> lines;
    int rule = 0;
    for (arma::uword own = 0; own < network.NumC; ++own) {
        const EcmcNodeSet& set = network.w[own];
        for (arma::uword node = 0; node < set.rn; ++node) {
            if (rule > 0) lines.emplace_back();
            const arma::rowvec centre = set.w.row(node);
            lines.insert(
                lines.end(),
                {fmt::format("Rule  {}:", ++rule), "If    Centre is ",
                 fmt::format("[{:.2f}] and ", fmt::join(centre.begin(), centre.end(), ", ")),
                 fmt::format("Radius is {:.2f}", set.r(node)), fmt::format("\nThen  Class  is [{}]", own + 1),
                 fmt::format("{} Samples in Cluster", set.exc[node].n_rows)});
        }
    }
    return lines;
}

arma::mat convertcentres(const EcfNetwork& network, const EcfNodeSet& set) {
    const arma::mat& fuzzified = *set.w;
    if (network.MF < 2 || set.rn == 0) return fuzzified;
    const arma::vec peaks = arma::linspace(0, 1, network.MF);
    arma::mat centres(set.rn, network.Ine);
    for (arma::uword i = 0; i < network.Ine; ++i)
        centres.col(i) = fuzzified.cols(i * network.MF, (i + 1) * network.MF - 1) * peaks;
    return centres;
}

}  // namespace brevak::ecos
