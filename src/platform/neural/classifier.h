#pragma once

#include <armadillo>
#include <fmt/format.h>
#include <optional>

#include "platform/files/record.h"

namespace brevak {

/// An optional field that files hold as the empty matrix, instead of leaving it out.
template <class T>
struct OrEmpty : std::optional<T> {
    using std::optional<T>::optional;
};

template <class T>
struct Stored<OrEmpty<T>> {
    static Wanted wanted() {
        Wanted wanted = stored::wanted<T>();
        wanted.orEmpty = true;
        return wanted;
    }
    static Value write(const OrEmpty<T>& item) { return item ? toValue(*item) : Value{}; }
    static OrEmpty<T> read(const Value& value) {
        if (value.empty()) return {};
        return stored::partFrom<T>(value);
    }
    static OrEmpty<T> read(Value&& value) {
        if (value.empty()) return {};
        return stored::partFrom<T>(std::move(value));
    }
};

/// A network with one output per class, as the classification windows keep and save it.
template <class Net>
struct ClassifierRecord {
    std::optional<arma::uword> noclass;  ///< number of classes; absent until a network has been trained
    OrEmpty<Net> net;                    ///< empty after a reset

    static void fields(auto& self, auto&& field) {
        field("noclass", self.noclass);
        if constexpr (std::is_same_v<Net, arma::mat>) {
            // Coefficients: a bias and a weight per input, which nothing counts, for each class, which
            // noclass counts only once a network has been trained.
            field("net", self.net, SizedBy{Size::any(), Size::any()});
        } else {
            field("net", self.net);
        }
    }
};

/// Throws Misfit unless a loaded record's network, if it has one, is sound and has an output for each class.
template <class Net>
requires requires(Net net) {
    net.nout;
}
void checkModel(const ClassifierRecord<Net>& record) {
    if (!record.net) return;
    checkModel(*record.net);
    const arma::uword outputs = record.net->nout;
    if (outputs == 0) throw Misfit("the network should have one output for each class, and has none");
    if (record.noclass.value_or(outputs) != outputs) {
        throw Misfit(
            fmt::format("the field noclass is {}, where the network, which has an output for each class, "
                        "has {}",
                        *record.noclass, outputs));
    }
}

/// The class of each row of network outputs: the column, from 1, of its first largest value.
arma::vec winningClasses(const arma::mat& outputs);

struct Confusion {
    arma::mat counts;  ///< (i, j): the samples of true class i that were given class j
    double percentCorrect;
    double numberCorrect;
};

/// Compares outputs `y` with one-of-k targets `t`; throws when their sizes differ. Matrices of one column, or
/// of none, are read as two classes: a value above 0.5 is class 2.
Confusion confmat(const arma::mat& y, const arma::mat& t);

}  // namespace brevak
