#include "crossval/kept.h"

#include <bit>
#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "ecos/classifiers/preparation.h"
#include "ecos/denfis/denfis.h"
#include "ecos/denfis/scaling.h"
#include "platform/files/record.h"
#include "platform/numeric/memberships.h"
#include "shell/data/samples.h"

namespace brevak::crossval {
namespace {

bool sameBits(const arma::mat& first, const arma::mat& second) {
    return arma::size(first) == arma::size(second) &&
           (first.is_empty() ||
            std::memcmp(first.memptr(), second.memptr(), first.n_elem * sizeof(double)) == 0);
}

bool sameBits(const std::vector<arma::mat>& first, const std::vector<arma::mat>& second) {
    return std::ranges::equal(
        first, second, [](const arma::mat& one, const arma::mat& other) { return sameBits(one, other); });
}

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

/// Finds rows of a matrix by their bits.
class RowIndex {
public:
    explicit RowIndex(const arma::mat& source) : source_(source) {
        const std::vector<std::uint64_t> hashes = rowHashes(source);
        first_.reserve(source.n_rows);
        for (arma::uword row = 0; row < source.n_rows; ++row) first_.try_emplace(hashes[row], row);
    }

    /// For each row of `rows`, a row of the source with the same bits; nothing unless every row has one.
    std::optional<arma::uvec> find(const arma::mat& rows) const {
        if (rows.n_cols != source_.n_cols) return std::nullopt;
        const std::vector<std::uint64_t> hashes = rowHashes(rows);
        arma::uvec numbers(rows.n_rows);
        for (arma::uword row = 0; row < rows.n_rows; ++row) {
            const auto found = first_.find(hashes[row]);
            if (found == first_.end()) return std::nullopt;
            for (arma::uword column = 0; column < rows.n_cols; ++column) {
                if (std::bit_cast<std::uint64_t>(rows(row, column)) !=
                    std::bit_cast<std::uint64_t>(source_(found->second, column)))
                    return std::nullopt;
            }
            numbers(row) = found->second;
        }
        return numbers;
    }

private:
    const arma::mat& source_;
    std::unordered_map<std::uint64_t, arma::uword> first_;
};

std::optional<arma::uvec> rowNumbers(const arma::mat& rows, const arma::mat& source) {
    return RowIndex(source).find(rows);
}

/// Lists of rows, as one column of what identifies each row and the length of each list.
struct Lists {
    arma::vec keys;
    arma::uvec lengths;

    /// Each list rebuilt from its keys; an empty list is 0 x 0.
    std::vector<arma::mat> rebuilt(auto&& rowsOf) const {
        std::vector<arma::mat> lists(lengths.n_elem);
        arma::uword start = 0;
        for (arma::uword list = 0; list < lengths.n_elem; ++list) {
            if (lengths(list) > 0) lists[list] = rowsOf(keys.subvec(start, start + lengths(list) - 1));
            start += lengths(list);
        }
        return lists;
    }
};

arma::uvec toRowNumbers(const arma::vec& sampleNumbers) {
    return arma::conv_to<arma::uvec>::from(sampleNumbers - 1);
}

/// A record as a session keeps it: without the fields that the training data and the fields left out before
/// give back, and the steps that give them back, in order.
template <class Record>
class Shrinking {
public:
    Shrinking(const Record& full, const arma::mat& training) : full_(full), training_(training) {}

    /// Leaves out the field that `access` gives where `rebuild` gives it back bit for bit. A rebuild reads
    /// the training data, the fields that are kept, and those that were left out before it.
    template <class Access, class Rebuild>
    void derive(Access access, Rebuild rebuild) {
        using Field = std::remove_cvref_t<decltype(access(full_))>;
        if (!sameBits(Field(rebuild(full_, training_)), access(full_))) return;
        leaveOut(access);
        steps_.emplace_back([access, rebuild](Record& record, const arma::mat& training) {
            access(record) = rebuild(std::as_const(record), training);
        });
    }

    /// As derive, for fields that one rebuild gives together: `rebuild` gives a record that holds them.
    template <class Rebuild, class... Access>
    void deriveTogether(Rebuild rebuild, Access... access) {
        const Record rebuilt = rebuild(full_, training_);
        if ((sameBits(access(rebuilt), access(full_)) && ...)) leaveOutTogether(rebuild, access...);
    }

    /// As deriveTogether, where a rebuild costs as much as the training, and `follows` shows more cheaply
    /// that the fields follow from those kept.
    template <class Follows, class Rebuild, class... Access>
    void deriveWhere(Follows follows, Rebuild rebuild, Access... access) {
        if (follows(full_)) leaveOutTogether(rebuild, access...);
    }

    Saver saver() && {
        const auto kept = std::make_shared<const Kept>(keptFields(), std::move(steps_));
        return [kept](const arma::mat& training) {
            Record record = kept->record;
            for (const auto& step : kept->steps) step(record, training);
            return toValue(record);
        };
    }

    const Record& full() const { return full_; }

private:
    using Step = std::function<void(Record&, const arma::mat&)>;
    struct Kept {
        Record record;
        std::vector<Step> steps;
    };

    template <class Access>
    void leaveOut(Access access) {
        const auto& field = access(full_);
        left_.emplace_back(&field, typeid(field));
    }

    template <class Rebuild, class... Access>
    void leaveOutTogether(Rebuild rebuild, Access... access) {
        (leaveOut(access), ...);
        steps_.emplace_back([rebuild, access...](Record& record, const arma::mat& training) {
            Record fields = rebuild(std::as_const(record), training);
            ((access(record) = std::move(access(fields))), ...);
        });
    }

    /// A copy of the full record without what is left out, which is never copied.
    Record keptFields() const {
        Record kept;
        copyKept(full_, kept);
        return kept;
    }

    /// Copies `part` of the full record, field by field where it has fields.
    template <class Part>
    void copyKept(const Part& part, Part& copy) const {
        // A record begins where its first field does: the type tells them apart.
        if (std::ranges::find(left_, Place{&part, typeid(Part)}) != left_.end()) return;
        if constexpr (requires { Part::fields(copy, [](const char*, auto&) {}); }) {
            std::vector<const void*> fields;
            Part::fields(part, [&](const char*, const auto& field) { fields.push_back(&field); });
            std::size_t next = 0;
            Part::fields(copy, [&](const char*, auto& field) {
                copyKept(*static_cast<const std::remove_cvref_t<decltype(field)>*>(fields[next++]), field);
            });
        } else if constexpr (requires(typename Part::value_type & element) {
                                 Part::value_type::fields(element, [](const char*, auto&) {});
                             }) {
            copy.resize(part.size());
            for (std::size_t element = 0; element < part.size(); ++element)
                copyKept(part[element], copy[element]);
        } else {
            copy = part;
        }
    }

    const Record& full_;
    const arma::mat& training_;
    using Place = std::pair<const void*, std::type_index>;
    std::vector<Place> left_;  ///< the fields of the full record that are left out
    std::vector<Step> steps_;
};

/// A field by name, for Shrinking::derive.
#define FIELD(...)                 \
    [=](auto& record) -> auto& {   \
        return record.__VA_ARGS__; \
    }

arma::mat fuzzified(const arma::mat& scaled, arma::uword mf) {
    if (mf < 2) return scaled;
    arma::mat degrees;
    fuzzify(scaled, mf, degrees);
    return degrees;
}

/// The rows of `source` that each node's list holds, in their order.
std::optional<Lists> listedRows(const std::vector<arma::mat>& lists, const RowIndex& source) {
    Lists found{.lengths = arma::uvec(lists.size())};
    std::vector<double> keys;
    for (std::size_t list = 0; list < lists.size(); ++list) {
        if (lists[list].is_empty()) {
            found.lengths(list) = 0;
            continue;
        }
        const std::optional<arma::uvec> rows = source.find(lists[list]);
        if (!rows) return std::nullopt;
        keys.insert(keys.end(), rows->begin(), rows->end());
        found.lengths(list) = rows->n_elem;
    }
    found.keys = arma::vec(keys);
    return found;
}

/// The barycentre of each node of a class, from the lists that it keeps.
template <class NodeSet>
arma::mat barycentres(const NodeSet& nodes) {
    arma::mat barycenter(arma::size(nodes.w));
    for (arma::uword node = 0; node < nodes.rn; ++node)
        barycenter.row(node) = nodes.barycentreOf(nodes.exc[node]);
    return barycenter;
}

void shrinkEcfNodes(Shrinking<ecos::EcfNetwork>& shrinking, const RowIndex& samples, std::size_t own) {
    const ecos::EcfNodeSet& set = shrinking.full().w[own];
    const arma::uword elements = shrinking.full().NumEles;
    // A node is the sample that made it, and its list the samples that it took, each with its number.
    if (const std::optional<arma::uvec> centres = samples.find(set.w)) {
        shrinking.derive(FIELD(w[own].w), [own, rows = *centres](const auto& network, const arma::mat&) {
            return arma::mat(network.EX.rows(rows));
        });
    }
    shrinking.derive(FIELD(w[own].w1),
                     [own](const auto& network, const arma::mat&) { return network.w[own].w; });

    Lists lists{.lengths = arma::uvec(set.exc.size())};
    std::vector<double> numbers;
    for (std::size_t node = 0; node < set.exc.size(); ++node) {
        const arma::mat& list = set.exc[node];
        if (list.n_cols == elements + 1)
            numbers.insert(numbers.end(), list.col(elements).begin(), list.col(elements).end());
        lists.lengths(node) = list.n_rows;
    }
    lists.keys = arma::vec(numbers);
    if (lists.keys.n_elem == arma::accu(lists.lengths)) {
        shrinking.derive(FIELD(w[own].exc), [own, lists](const auto& network, const arma::mat&) {
            return lists.rebuilt([&](const arma::vec& sampleNumbers) -> arma::mat {
                return arma::join_rows(network.EX.rows(toRowNumbers(sampleNumbers)), sampleNumbers);
            });
        });
    }

    shrinking.derive(FIELD(w[own].barycenter),
                     [own](const auto& network, const arma::mat&) { return barycentres(network.w[own]); });
    shrinking.derive(FIELD(w[own].w2), [own](const auto& network, const arma::mat&) {
        const arma::uword nodes = network.w[own].rn;
        return arma::mat(arma::join_rows(arma::ones(nodes), arma::zeros(nodes)));
    });
    shrinking.derive(FIELD(w[own].exAccomBy), [own](const auto& network, const arma::mat&) {
        arma::rowvec lengths(network.w[own].exc.size());
        for (arma::uword node = 0; node < lengths.n_elem; ++node)
            lengths(node) = static_cast<double>(network.w[own].exc[node].n_rows);
        return lengths;
    });
}

void shrinkEcmcNodes(Shrinking<ecos::EcmcNetwork>& shrinking, const RowIndex& samples, std::size_t own) {
    const ecos::EcmcNodeSet& set = shrinking.full().w[own];
    // Each node's list holds the scaled samples that were assigned to it.
    if (const std::optional<Lists> lists = listedRows(set.exc, samples)) {
        shrinking.derive(FIELD(w[own].exc), [own, lists = *lists](const auto& network, const arma::mat&) {
            return lists.rebuilt([&](const arma::vec& rows) -> arma::mat {
                return network.Input.rows(arma::conv_to<arma::uvec>::from(rows));
            });
        });
    }
    shrinking.derive(FIELD(w[own].barycenter),
                     [own](const auto& network, const arma::mat&) { return barycentres(network.w[own]); });
}

/// Leaves out the class numbers, which the training data give, and with `shrinkNodes` what each class's nodes
/// repeat of `samples`, the rows that they are made of.
template <class Network, class ShrinkNodes>
Saver withClassesAndNodes(Shrinking<Network> shrinking, const arma::mat& samples, ShrinkNodes shrinkNodes) {
    shrinking.derive(FIELD(Teach), [](const auto& full, const arma::mat& data) {
        return ecos::classNumbers(data, full.MinOutput);
    });
    shrinking.derive(FIELD(OriTeach), [](const auto& full, const arma::mat&) { return full.Teach; });
    const RowIndex index(samples);
    for (std::size_t own = 0; own < shrinking.full().w.size(); ++own) shrinkNodes(shrinking, index, own);
    return std::move(shrinking).saver();
}

}  // namespace

Saver keptModel(const ecos::EcfNetwork& network, const arma::mat& training) {
    Shrinking shrinking(network, training);
    shrinking.derive(FIELD(Input), [](const auto& full, const arma::mat& data) {
        return ecos::scaledInputs(inputsOf(data), full.Mini, full.Maxi, full.Wvs);
    });
    shrinking.derive(FIELD(EX),
                     [](const auto& full, const arma::mat&) { return fuzzified(full.Input, full.MF); });
    return withClassesAndNodes(std::move(shrinking), network.EX, shrinkEcfNodes);
}

Saver keptModel(const ecos::EcmcNetwork& network, const arma::mat& training) {
    Shrinking shrinking(network, training);
    shrinking.derive(FIELD(Input), [](const auto& full, const arma::mat& data) {
        return full.Maxi && full.Mini && full.Norm
                   ? ecos::scaledInputs(inputsOf(data), *full.Mini, *full.Maxi, full.Wvs)
                   : inputsOf(data);
    });
    return withClassesAndNodes(std::move(shrinking), network.Input, shrinkEcmcNodes);
}

/// The fields that give the rules in data units and as texts.
ecos::DenfisModel rulesOf(const ecos::DenfisModel& model) {
    ecos::DenfisModel rules;
    rules.Ine = model.Ine;
    rules.rn = model.rn;
    rules.Sigma0 = model.Sigma0;
    rules.MaxInput = model.MaxInput;
    rules.MinInput = model.MinInput;
    rules.Maxi = model.Maxi;
    rules.Mini = model.Mini;
    rules.Rm0 = model.Rm0;
    rules.Rm = model.Rm;
    rules.Sigma = model.Sigma;
    rules.Fun = model.Fun;
    return rules;
}

ecos::DenfisModel inDataUnits(const ecos::DenfisModel& model) {
    ecos::DenfisModel rules = rulesOf(model);
    ecos::backScaleRules(rules);
    return rules;
}

ecos::DenfisModel asTexts(const ecos::DenfisModel& model) {
    ecos::DenfisModel rules = rulesOf(model);
    ecos::denfis1_extractRules(rules);
    return rules;
}

/// Whether `text` is `lines` joined by line breaks.
bool joinedLines(const TextLines& lines, std::string_view text) {
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0 && !text.starts_with('\n')) return false;
        if (line > 0) text.remove_prefix(1);
        if (!text.starts_with(lines[line])) return false;
        text.remove_prefix(lines[line].size());
    }
    return text.empty();
}

/// Every rule is written the same way, one after another, so the last one written again shows that the
/// display text follows the rules as they are now. Writing them all would cost as much as the training.
bool displayFollowsRules(const ecos::DenfisModel& model) {
    if (model.rn == 0 || model.Fun.size() != model.rn) return false;
    ecos::DenfisModel last;
    last.Ine = model.Ine;
    last.rn = 1;
    last.Sigma = model.Sigma.tail_rows(1);
    last.Rm = model.Rm.tail_rows(1);
    last.Fun = {model.Fun.back()};
    ecos::denfis1_extractRules(last);
    // Past its heading, which holds its number.
    const std::string heading = "Rule 1:";
    const std::size_t start = last.DispRules.find(heading);
    return start != std::string::npos &&
           model.DispRules.starts_with(std::string_view(last.DispRules).substr(0, start)) &&
           model.DispRules.ends_with(std::string_view(last.DispRules).substr(start + heading.size()));
}

Saver keptModel(const ecos::DenfisModel& model, const arma::mat& training) {
    Shrinking shrinking(model, training);
    shrinking.derive(FIELD(OriInput), [](const auto&, const arma::mat& data) { return inputsOf(data); });
    shrinking.derive(FIELD(OriTeach), [](const auto&, const arma::mat& data) { return targetsOf(data); });
    // Two-valued inputs are scaled with a jitter, which the data alone do not give back.
    shrinking.derive(FIELD(Input), [](const auto& full, const arma::mat&) {
        Random unused(0);
        return ecos::scaledInputs(full, full.OriInput, unused);
    });
    shrinking.derive(FIELD(Teach), [](const auto& full, const arma::mat&) {
        return arma::mat(full.MinTeach + (full.OriTeach - full.Mint) * (full.MaxTeach - full.MinTeach) /
                                             (full.Maxt - full.Mint));
    });
    // Each rule is created on a sample, and tuned afterwards.
    if (const std::optional<arma::uvec> samples = rowNumbers(model.Rm0, model.Input)) {
        shrinking.derive(FIELD(Rm0), [rows = *samples](const auto& full, const arma::mat&) {
            return arma::mat(full.Input.rows(rows));
        });
    }
    shrinking.deriveTogether([](const auto& full, const arma::mat&) { return inDataUnits(full); },
                             FIELD(OriSigma0), FIELD(OriSigma), FIELD(OriRm0), FIELD(OriRm));
    // The rules as lines stay: they are thousands of small texts, and a heap full of their gaps slows the
    // training of the next session by a third.
    shrinking.deriveWhere([](const auto& full) { return joinedLines(full.ExtRn, full.ExtractedRules); },
                          [](const auto& full, const arma::mat&) {
                              ecos::DenfisModel texts;
                              texts.ExtractedRules = fmt::format("{}", fmt::join(full.ExtRn, "\n"));
                              return texts;
                          },
                          FIELD(ExtractedRules));
    shrinking.deriveWhere(
        displayFollowsRules, [](const auto& full, const arma::mat&) { return asTexts(full); },
        FIELD(DispRules));
    return std::move(shrinking).saver();
}

Saver keptModel(const learners::SvmModel& machine, const arma::mat& training) {
    Shrinking shrinking(machine, training);
    // The reduced sets are training samples, a column each.
    if (const std::optional<arma::uvec> samples = rowNumbers(machine.SVs.t(), inputsOf(training))) {
        shrinking.derive(FIELD(SVs), [rows = *samples](const auto&, const arma::mat& data) {
            return arma::mat(inputsOf(data).rows(rows).t());
        });
    }
    return std::move(shrinking).saver();
}

Saver keptModel(const learners::LogRegModel& law, const arma::mat& training) {
    Shrinking shrinking(law, training);
    shrinking.derive(FIELD(Out), [](const auto& full, const arma::mat& data) {
        return learners::logres1s(data, full).Out;
    });
    shrinking.derive(FIELD(Errs), [](const auto& full, const arma::mat& data) {
        return arma::vec(full.Out - targetsOf(data));
    });
    return std::move(shrinking).saver();
}

}  // namespace brevak::crossval

#undef FIELD
