#pragma once

#include <armadillo>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/value.h"

namespace brevak {

/// A named matrix: one sample per row, the target in the last column. The matrix is shared and never changes,
/// so a Dataset is cheap to copy, and a copy stays valid whatever happens to the list.
class Dataset {
public:
    Dataset(std::string name, arma::mat matrix)
        : name(std::move(name)), matrix_(std::make_shared<const arma::mat>(std::move(matrix))) {}

    const arma::mat& matrix() const { return *matrix_; }

    std::string name;

private:
    std::shared_ptr<const arma::mat> matrix_;
};

/// The Available Dataset List. An entry is known by its position, from 0; names need not be distinct.
class DatasetList {
public:
    /// `changed` is called after every change.
    explicit DatasetList(std::function<void()> changed = [] {}) : changed_(std::move(changed)) {}

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    Dataset at(std::size_t position) const { return entries_.at(position); }

    /// The first entry of this name, without regard to case.
    std::optional<std::size_t> find(std::string_view name) const;

    void append(Dataset dataset);
    void replace(std::size_t position, Dataset dataset);
    void remove(std::size_t position);
    void clear();

private:
    std::vector<Dataset> entries_;
    std::function<void()> changed_;
};

/// The table of a project file: a row of name and matrix per dataset, or the empty matrix. Its matrices
/// borrow those of `datasets`, which must outlive it, so that a project costs no copy of its data; a copy of
/// the table owns its matrices.
Value projectTable(const std::vector<Dataset>& datasets);

}  // namespace brevak
