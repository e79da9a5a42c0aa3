#include "shell/data/dataset_list.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace brevak {

std::optional<std::size_t> DatasetList::find(std::string_view name) const {
    const auto lower = [](unsigned char character) { return std::tolower(character); };
    for (std::size_t position = 0; position < entries_.size(); ++position) {
        if (std::ranges::equal(entries_[position].name, name, {}, lower, lower)) return position;
    }
    return std::nullopt;
}

void DatasetList::append(Dataset dataset) {
    entries_.push_back(std::move(dataset));
    changed_();
}

void DatasetList::replace(std::size_t position, Dataset dataset) {
    entries_.at(position) = std::move(dataset);
    changed_();
}

void DatasetList::remove(std::size_t position) {
    if (position >= entries_.size()) throw std::out_of_range("There is no such dataset.");
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    changed_();
}

void DatasetList::clear() {
    entries_.clear();
    changed_();
}

Value projectTable(const std::vector<Dataset>& datasets) {
    if (datasets.empty()) return {};
    List table{.rows = datasets.size(), .columns = 2};
    table.items.reserve(2 * datasets.size());
    for (const Dataset& dataset : datasets) table.items.emplace_back(dataset.name);
    for (const Dataset& dataset : datasets) {
        const arma::mat& matrix = dataset.matrix();
        // The writers only read it, so the constant matrix may be lent as it is.
        table.items.emplace_back(arma::mat(const_cast<double*>(matrix.memptr()), matrix.n_rows, matrix.n_cols,
                                           /*copy_aux_mem=*/false, /*strict=*/true));
    }
    return table;
}

}  // namespace brevak
