#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/files/value.h"

namespace brevak::test {

/// Files that no training writes, made from a real model: the whole of a bare matrix, or each matrix field of
/// a record in turn, as the single number 5; and each field transposed or a row short.
inline std::vector<std::pair<std::string, Value>> misfitsOf(const Value& model,
                                                            const std::string& path = "model") {
    std::vector<std::pair<std::string, Value>> misfits;
    if (const auto matrix = model.as<arma::mat>(); matrix && matrix->n_elem > 1) {
        misfits.emplace_back(path + " as 5", arma::mat{5.0});
        if (path == "model")
            return misfits;  // transposed or shorter, a bare matrix can be another sound model
        if (matrix->n_rows != matrix->n_cols)
            misfits.emplace_back(path + " transposed", arma::mat(matrix->t()));
        if (matrix->n_rows > 1)
            misfits.emplace_back(path + " a row short", arma::mat(matrix->head_rows(matrix->n_rows - 1)));
    }
    if (const auto* record = model.as<Record>()) {
        for (std::size_t i = 0; i < record->values.size(); ++i) {
            const std::string field = path + "." + record->names[i % record->names.size()];
            for (auto& [name, value] : misfitsOf(record->values[i], field)) {
                Record changed = *record;
                changed.values[i] = std::move(value);
                misfits.emplace_back(name, std::move(changed));
            }
        }
    }
    return misfits;
}

}  // namespace brevak::test
