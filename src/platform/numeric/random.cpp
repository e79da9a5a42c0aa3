#include "platform/numeric/random.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numeric/ordering.h"

namespace brevak {
namespace {

/// Equal draws by position, as a stable sort leaves them.
bool drawnBefore(const Extreme& a, const Extreme& b) {
    return sortsBefore(a.value, b.value) || (!sortsBefore(b.value, a.value) && a.index < b.index);
}

/// Sorts `items`, which lie in order of position and whose values `slotOf` maps in their order onto 0 to
/// items.size() - 1: each goes into its slot, in the cache, and only the few in one slot are compared.
void sortBySlots(std::vector<Extreme>& items, std::vector<Extreme>& slotted, std::vector<std::size_t>& next,
                 const auto& slotOf) {
    next.assign(items.size() + 1, 0);
    for (const Extreme& item : items) ++next[slotOf(item.value) + 1];
    for (std::size_t slot = 1; slot < next.size(); ++slot) next[slot] += next[slot - 1];
    slotted.resize(items.size());
    const std::vector<std::size_t> starts(next.begin(), next.end());
    for (const Extreme& item : items) slotted[next[slotOf(item.value)]++] = item;
    for (std::size_t slot = 0; slot + 1 < starts.size(); ++slot) {
        if (starts[slot + 1] - starts[slot] > 1)
            std::sort(slotted.begin() + static_cast<std::ptrdiff_t>(starts[slot]),
                      slotted.begin() + static_cast<std::ptrdiff_t>(starts[slot + 1]), drawnBefore);
    }
    items.swap(slotted);
}

/// sortOrder(draws), for draws that lie mostly between 0 and 1: each goes into one of a few thousand
/// buckets by its value, and then each bucket, which fits in the cache, into as many slots as it holds
/// draws, whose few draws are sorted. A sort of the whole took 2.4 s for 12.5 million draws, as each of its
/// merges went through all of them.
arma::uvec orderOfDraws(const arma::vec& draws) {
    constexpr arma::uword inside = 2048;
    // Below 0, the buckets from 0 to 1, from 1 on, and NaN: an order that sortsBefore keeps.
    const auto bucketOf = [](double draw) -> arma::uword {
        if (std::isnan(draw)) return inside + 2;
        if (draw < 0) return 0;
        if (draw >= 1) return inside + 1;
        return 1 + std::min(static_cast<arma::uword>(draw * inside), inside - 1);
    };
    std::vector<arma::uword> next(inside + 4, 0);
    for (const double draw : draws) ++next[bucketOf(draw) + 1];
    for (std::size_t bucket = 1; bucket < next.size(); ++bucket) next[bucket] += next[bucket - 1];
    const std::vector<arma::uword> starts = next;

    arma::vec values(draws.n_elem);
    arma::uvec order(draws.n_elem);
    for (arma::uword i = 0; i < draws.n_elem; ++i) {
        const arma::uword at = next[bucketOf(draws[i])]++;
        values[at] = draws[i];
        order[at] = i;
    }
    std::vector<Extreme> bucket;
    std::vector<Extreme> slotted;
    std::vector<std::size_t> slots;
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        bucket.clear();
        for (arma::uword at = starts[b]; at < starts[b + 1]; ++at) bucket.push_back({values[at], order[at]});
        if (b >= 1 && b <= inside && bucket.size() > 16) {
            // Where the draw lies within the bucket's width, which rises with the draw (each step rounds
            // monotonically, and the first two are exact).
            const auto lowest = static_cast<double>(b - 1);
            const auto count = static_cast<double>(bucket.size());
            sortBySlots(bucket, slotted, slots, [&](double draw) {
                const double within = (draw * static_cast<double>(inside) - lowest) * count;
                return std::min(static_cast<std::size_t>(std::max(within, 0.0)), bucket.size() - 1);
            });
        } else {
            std::ranges::sort(bucket, drawnBefore);
        }
        std::ranges::transform(bucket, order.begin() + static_cast<std::ptrdiff_t>(starts[b]),
                               &Extreme::index);
    }
    return order;
}

}  // namespace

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
    return orderOfDraws(uniformMatrix(count, 1));
}

}  // namespace brevak
