#pragma once

#include <armadillo>
#include <string_view>

#include "learners/svm_kernel.h"
#include "platform/files/wanted.h"

// The support vector classifier. Samples are rows here, as everywhere; only a model stores them as columns.

namespace brevak::learners {

/// One two-class classifier for up to two classes (positive for class 1), else one per class against the
/// rest.
struct SvmModel {
    arma::mat w;  ///< a column per classifier: weights of its reduced set, or of the features if linear
    arma::rowvec gamma;  ///< thresholds
    arma::mat SVs;       ///< the reduced sets side by side, a sample per column; empty if linear
    arma::rowvec Ns;     ///< the size of each reduced set
    arma::mat para;      ///< a row per classifier: KernelCode and kernel parameter
    arma::uword noclass = 0;

    /// There are at most as many classifiers as classes, and a reduced set of the same size for each, which
    /// Ns gives too. The inputs, and the samples of a reduced set, are those of the data, which nothing in
    /// the record counts.
    static void fields(auto& self, auto&& field) {
        const Size classifiers = Size::columnsOf("w");
        field("w", self.w, SizedBy{Size::any(), Size::atMost("noclass")}, onlyFinite);
        field("gamma", self.gamma, SizedBy{1, classifiers}, onlyFinite);
        field("SVs", self.SVs,
              SizedBy{.rows = Size::any(),
                      .columns = Size::rowsOf("w") * classifiers,
                      .orEmpty = true,
                      .columnsSum = "Ns"});
        field("Ns", self.Ns, SizedBy{1, classifiers});
        field("para", self.para, SizedBy{classifiers, 2});
        field("noclass", self.noclass);
    }

    /// Throws the Misfit of shapes or codes that disagree with each other, as they must not in a loaded
    /// model.
    void check() const;
    bool consistent() const;
};

/// In the order in which windows offer them, which is not that of KernelCode.
enum class KernelChoice { Polynomial = 1, Gaussian = 2, Linear = 3 };

/// Whether a training can take these labels: there are some, all whole, and the smallest is 1.
bool trainableLabels(const arma::vec& labels);

/// Trains on labels that are `trainableLabels`; any others throw the text of DataTestCode::LabelGap.
/// `parameter` is the polynomial's degree or the Gaussian's factor. Each classifier draws its own random half
/// of the samples as its reduced set.
SvmModel bvak_svmchoice(const arma::mat& samples, const arma::vec& labels, KernelChoice choice,
                        double parameter, Random& random, Progress& progress = Progress::none());

/// The same classifier answering `labels(k - 1)` where `model` answers class k. `labels` ascend, one for each
/// class that `model` can answer: two for a single classifier. Each other class up to the last label gets a
/// classifier of the lowest decision value there is, which never wins.
SvmModel relabelled(const SvmModel& model, const arma::vec& labels);

struct SvmDecisions {
    arma::vec labels;  ///< from 1; a single classifier's decision value of exactly 0 counts as class 1
    arma::mat scores;  ///< decision values, a row per classifier and a column per sample
};

SvmDecisions bvak_svmclass(const arma::mat& samples, const SvmModel& model,
                           Progress& progress = Progress::none());

/// Decision values in brief, the largest scaled to 1: of one classifier, each sample's magnitude; of several,
/// each one's spread over the samples, or for a single sample the spread over them.
arma::vec scoreProfile(const arma::mat& scores);

enum class DataTestCode { Usable, LabelsNotOneRow, HasNaN, HasInf, LabelGap };

/// What to tell the user of a failed test.
std::string_view dataTestText(DataTestCode code);

struct DataTest {
    DataTestCode code = DataTestCode::Usable;
    arma::vec labels;  ///< of usable data: raised by 1 if one of them is 0
};

/// Tests that the samples are finite and that `labels`, one row, skip no class.
DataTest bvak_dattest(const arma::mat& samples, const arma::mat& labels);

}  // namespace brevak::learners
