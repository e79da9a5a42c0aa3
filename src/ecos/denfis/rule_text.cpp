#include <fmt/format.h>

#include "ecos/denfis/denfis.h"
#include "platform/text/numbers.h"

namespace brevak::ecos {
namespace {

/// The two layouts differ only in their blanks.
struct Layout {
    const char* firstCondition;
    const char* conclusion;
    int termIndent;
};
constexpr Layout listLayout{"     if", "     then   Y   =  ", 19};
constexpr Layout displayLayout{"    if", "    then  Y = ", 20};

std::string twoDecimals(double value) {
    return withDecimals(value, 2);
}

std::vector<std::string> ruleLines(const DenfisModel& model, const Layout& layout, Progress& progress) {
    std::vector<std::string> lines;
    for (arma::uword rule = 0; rule < model.rn; ++rule) {
        progress.pulse();  // hundreds of rules of hundreds of inputs take a while
        lines.push_back(fmt::format("Rule {}:", rule + 1));
        for (arma::uword i = 0; i < model.Ine; ++i) {
            lines.push_back(fmt::format("{:<12}X{}  is GaussianMF({:>6}  {:>6})",
                                        i == 0 ? layout.firstCondition : "", i + 1,
                                        twoDecimals(model.Sigma(rule, i)), twoDecimals(model.Rm(rule, i))));
        }
        const arma::vec& function = model.Fun[rule];
        lines.push_back(fmt::format("{}{}{}", layout.conclusion, function(0) > 0 ? "" : "- ",
                                    twoDecimals(std::abs(function(0)))));
        for (arma::uword i = 1; i <= model.Ine; ++i) {
            lines.push_back(fmt::format("{:{}}{} {:>6} * X{}", "", layout.termIndent,
                                        function(i) > 0 ? '+' : '-', twoDecimals(std::abs(function(i))), i));
        }
    }
    return lines;
}

}  // namespace

void denfis1_extractRules(DenfisModel& model, Progress& progress) {
    model.ExtRn = ruleLines(model, listLayout, progress);
    model.ExtRn.emplace_back();
    model.ExtractedRules = fmt::format("{}", fmt::join(model.ExtRn, "\n"));
    model.DispRules =
        fmt::format("Fuzzy Rules|{}|", fmt::join(ruleLines(model, displayLayout, progress), "|"));
}

}  // namespace brevak::ecos
