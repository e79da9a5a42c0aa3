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

Value DatasetList::table() const {
    if (entries_.empty()) return {};
    List table{.rows = entries_.size(), .columns = 2};
    for (const Dataset& entry : entries_) table.items.emplace_back(entry.name);
    for (const Dataset& entry : entries_) table.items.emplace_back(entry.matrix());
    return table;
}

}  // namespace brevak
