#include "crossval/session.h"

#include <fmt/format.h>

#include "features/snr.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"

namespace brevak::crossval {
namespace {

/// A label that no sample has, between two that some have, counts as a class of none.
double smallestClassSize(const arma::vec& labels) {
    arma::vec sizes(classCount(labels), arma::fill::zeros);
    const double lowest = labels.min();
    for (const double label : labels) ++sizes(static_cast<arma::uword>(label - lowest));
    return sizes.min();
}

double trainsizeFor(const std::string& trainmode, const arma::mat& data) {
    const auto samples = static_cast<double>(data.n_rows);
    if (trainmode == choice::inductive) return samples;
    if (trainmode == choice::squareRoot) return std::round(std::sqrt(samples));
    if (trainmode == choice::twoEighths) return std::round(std::pow(samples, 2.0 / 8));
    if (trainmode == choice::threeEighths) return std::round(std::pow(samples, 3.0 / 8));
    if (trainmode == choice::smallestClass) return smallestClassSize(targetsOf(data));
    return std::floor(str2double(trainmode));
}

arma::uvec rowsOutside(const std::vector<arma::uvec>& parts, std::size_t fold) {
    std::vector<arma::uword> rows;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (part != fold) rows.insert(rows.end(), parts[part].begin(), parts[part].end());
    }
    return rows;
}

/// The columns, from 0, of the `count` best inputs.
arma::uvec feature_id(const arma::mat& traindata, double count) {
    return features::snr(traindata, traindata.n_cols - 1).geneout.head(static_cast<arma::uword>(count)) - 1;
}

}  // namespace

SessionData CvSession::data() const {
    const arma::mat& whole = plan->cdata.matrix();
    SessionData cut{rowsOf(whole, rowsOutside(plan->parts, fold)), rowsOf(whole, plan->parts.at(fold))};
    if (plan->feature_selection != choice::signalNoiseRatio) return cut;
    const arma::uvec columns =
        arma::join_cols(feature_id(cut.traindata, plan->feature_num), arma::uvec{whole.n_cols - 1});
    return {cut.traindata.cols(columns), cut.testdata.cols(columns)};
}

arma::vec CvSession::testTargets() const {
    return targetsOf(plan->cdata.matrix().rows(plan->parts.at(fold)));
}

arma::uword CvSession::classes() const {
    return plan->classifies() ? classCount(targetsOf(plan->cdata.matrix())) : 0;
}

std::string CvSession::line() const {
    const std::string text = fmt::format("{}/{} | {} {}-{}:{}", fold + 1, plan->parts.size(),
                                         plan->inductive() ? "Inductive" : "Transductive", plan->cdata.name,
                                         plan->method->label, taskName(plan->method->task));
    return poutput && text.find("-Processed-") == std::string::npos ? text + " -Processed- " : text;
}

NewSessions createsessions(const CvSettings& settings, Dataset cdata, Random& random, Progress& progress) {
    if (cdata.matrix().n_cols < 2 || cdata.matrix().n_rows < 2) {
        throw Refusal("Cross-validation needs at least two samples, an input and a target.");
    }
    NormalisationNotices notices;
    if (settings.normalise) {
        const NormalisedData inputs = normdata(inputsOf(cdata.matrix()));
        notices = inputs;
        cdata = Dataset(cdata.name, arma::join_rows(inputs.data, targetsOf(cdata.matrix())));
    }
    const auto plan = std::make_shared<const CvPlan>(CvPlan{
        settings, cdata, cvsplitRows(cdata.matrix().n_rows, settings.folds, settings.resamplemode, random),
        trainsizeFor(settings.trainmode, cdata.matrix())});

    NewSessions created{notices};
    Steps steps(progress, static_cast<double>(plan->parts.size()),
                "Please wait while sessions are being created.");
    for (std::size_t fold = 0; fold < plan->parts.size(); ++fold) {
        created.sessions.push_back({plan, fold});
        steps.advance();
    }
    return created;
}

}  // namespace brevak::crossval
