#include "optimise/general/fitness.h"

#include "platform/numeric/refusal.h"
#include "platform/text/expression.h"

namespace brevak::optimise {
namespace {

std::size_t genesOf(const ProblemVariable& variable, Coding coding) {
    return coding == Coding::Genes ? variable.width() : variable.bits;
}

double numberOf(const ProblemVariable& variable, Coding coding, std::span<const double> genes) {
    const Bounds& range = variable.range;
    const bool whole = variable.type == VarType::Int;
    if (coding == Coding::Bits) return whole ? range.wholeOfBits(genes) : range.realOfBits(genes);
    return whole ? range.wholeAt(genes.front()) : range.realAt(genes.front());
}

Expression parse(const Problem& problem) {
    std::vector<std::size_t> widths;
    widths.reserve(problem.variables.size());
    for (const ProblemVariable& variable : problem.variables) widths.push_back(variable.width());
    try {
        return {problem.FitFunc, widths};
    } catch (const BadExpression& error) {
        throw Refusal(
            std::string("There has been a problem evaluating the Fitness Function.  Please check it and try "
                        "again\n\n") +
            error.what());
    }
}

}  // namespace

std::size_t genomeLength(const Problem& problem, Coding coding) {
    std::size_t length = 0;
    for (const ProblemVariable& variable : problem.variables) length += genesOf(variable, coding);
    return length;
}

std::vector<double> decode(const Problem& problem, Coding coding, const Genome& genome) {
    if (genome.size() != genomeLength(problem, coding)) {
        throw std::logic_error("The genome does not fit the problem.");
    }
    std::vector<double> values;
    values.reserve(genome.size());
    std::span<const double> rest = genome;
    for (const ProblemVariable& variable : problem.variables) {
        const std::span<const double> genes = rest.first(genesOf(variable, coding));
        rest = rest.subspan(genes.size());
        if (variable.type == VarType::Binary) {
            for (const double gene : genes) values.push_back(bitOf(gene));
        } else {
            values.push_back(numberOf(variable, coding, genes));
        }
    }
    return values;
}

Objective fitnessOf(const Problem& problem, Coding coding) {
    return {[problem, coding, expression = parse(problem)](Individual& individual) mutable {
        individual.score = expression.evaluate(decode(problem, coding, individual.genes));
    }};
}

}  // namespace brevak::optimise
