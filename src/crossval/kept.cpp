#include "crossval/kept.h"

#include <bit>
#include <optional>
#include <unordered_map>

#include "platform/files/record.h"
#include "shell/data/samples.h"

namespace brevak::crossval {
namespace {

std::vector<std::uint64_t> rowHashes(const arma::mat& matrix) {
    constexpr std::uint64_t basis = 14'695'981'039'346'656'037U;
    constexpr std::uint64_t prime = 1'099'511'628'211U;
    std::vector<std::uint64_t> hashes(matrix.n_rows, basis);
    for (arma::uword column = 0; column < matrix.n_cols; ++column) {
        const double* values = matrix.colptr(column);
        for (arma::uword row = 0; row < matrix.n_rows; ++row)
            hashes[row] = (hashes[row] ^ std::bit_cast<std::uint64_t>(values[row])) * prime;
    }
    return hashes;
}

/// For each row of `rows`, a row of `source` with the same bits; nothing unless every row has one.
std::optional<arma::uvec> rowNumbers(const arma::mat& rows, const arma::mat& source) {
    if (rows.n_cols != source.n_cols) return std::nullopt;
    const std::vector<std::uint64_t> sourceHashes = rowHashes(source);
    std::unordered_map<std::uint64_t, arma::uword> first;
    first.reserve(source.n_rows);
    for (arma::uword row = 0; row < source.n_rows; ++row) first.try_emplace(sourceHashes[row], row);

    const std::vector<std::uint64_t> hashes = rowHashes(rows);
    arma::uvec numbers(rows.n_rows);
    for (arma::uword row = 0; row < rows.n_rows; ++row) {
        const auto found = first.find(hashes[row]);
        if (found == first.end()) return std::nullopt;
        for (arma::uword column = 0; column < rows.n_cols; ++column) {
            if (std::bit_cast<std::uint64_t>(rows(row, column)) !=
                std::bit_cast<std::uint64_t>(source(found->second, column)))
                return std::nullopt;
        }
        numbers(row) = found->second;
    }
    return numbers;
}

}  // namespace

Saver keptModel(const learners::SvmModel& machine, const arma::mat& training) {
    // The reduced sets are training samples, a column each.
    const std::optional<arma::uvec> samples =
        machine.SVs.is_empty() ? std::nullopt : rowNumbers(machine.SVs.t(), inputsOf(training));
    if (!samples) return [machine](const arma::mat&, Progress&) { return toValue(machine); };
    learners::SvmModel kept = machine;
    kept.SVs.reset();
    return [kept = std::move(kept), rows = *samples](const arma::mat& data, Progress&) {
        learners::SvmModel whole = kept;
        whole.SVs = inputsOf(data).rows(rows).t();
        return toValue(whole);
    };
}

Saver keptModel(const learners::LogRegModel& law, const arma::mat& /*training*/) {
    learners::LogRegModel kept = law;
    kept.Out.reset();
    kept.Errs.reset();
    return [kept = std::move(kept)](const arma::mat& data, Progress&) {
        learners::LogRegModel whole = learners::logres1s(data, kept);
        whole.Nume = kept.Nume;
        return toValue(whole);
    };
}

}  // namespace brevak::crossval
