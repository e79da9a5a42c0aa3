#include "crossval/report.h"

#include <fmt/format.h>

#include "crossval/accuracy.h"
#include "platform/neural/classifier.h"
#include "platform/numeric/measures.h"
#include "platform/text/numbers.h"
#include "shell/data/class_coding.h"

namespace brevak::crossval {
namespace {

using Lines = std::vector<std::string>;
using Sessions = std::span<const CvSession>;

constexpr const char* blankLine = " ";

std::string fixed(double value) {
    return withDecimals(value, 2);
}

void addHeading(Lines& lines, std::string_view heading) {
    lines.push_back(blankLine);
    lines.push_back(fmt::format("=== {} ===", heading));
}

void addSettings(Lines& lines, const CvSettings& settings) {
    const Method& method = *settings.method;
    if (settings.inductive()) {
        lines.push_back("Modelling Method: Inductive " + method.label);
    } else {
        lines.push_back("Modelling Method: Transductive " + method.label);
        lines.push_back("Transductive sample size : " + settings.trainmode);
        lines.push_back("Distance measurement: " + settings.distance_measure);
    }
    lines.push_back("Feature Extraction Method: " + settings.feature_selection);
    lines.push_back("Number of features used: " +
                    (settings.feature_num > 0 ? num2str(settings.feature_num) : "All Features"));

    addHeading(lines, "Parameters settings");
    if (settings.param.empty()) lines.push_back("Not Applicable for this method.");
    for (std::size_t i = 0; i < settings.param.size(); ++i) {
        lines.push_back(method.items.at(i).text + " : " + settings.param[i]);
    }
}

std::string foldResult(const CvSession& session) {
    if (session.plan->classifies()) return " : " + fixed(100 * accuracy(Measure::Overall, session)) + " %";
    return fmt::format("    RMSE: {}    NDEI: {}     MAE: {}", fixed(accuracy(Measure::Rmse, session)),
                       fixed(accuracy(Measure::Ndei, session)), fixed(accuracy(Measure::Mae, session)));
}

arma::vec scores(Measure measure, Sessions sessions) {
    std::vector<double> values;
    for (const CvSession& session : sessions) values.push_back(accuracy(measure, session));
    return values;
}

/// A row per predicted class and a column per actual class, over all test samples.
arma::mat confusionTable(Sessions sessions) {
    arma::uword classes = 0;
    std::vector<double> actual;
    std::vector<double> predicted;
    for (const CvSession& session : sessions) {
        classes = std::max(classes, session.classes());
        std::ranges::copy(session.testTargets(), std::back_inserter(actual));
        std::ranges::copy(*session.poutput, std::back_inserter(predicted));
    }
    return confmat(onetom(predicted, classes), onetom(actual, classes)).counts.t();
}

void addTable(Lines& lines, const arma::mat& counts) {
    const std::size_t width = int2str(counts.max()).size();
    for (arma::uword row = 0; row < counts.n_rows; ++row) {
        std::string& line = lines.emplace_back();
        for (const double count : arma::rowvec(counts.row(row))) {
            line += fmt::format("{}{:>{}}", line.empty() ? "" : "  ", int2str(count), width);
        }
    }
}

void addClassificationSummary(Lines& lines, Sessions sessions) {
    const arma::mat table = confusionTable(sessions);
    addHeading(lines, "Summary confusion table");
    addTable(lines, table);

    const arma::vec percentages = 100 * scores(Measure::Overall, sessions);
    addHeading(lines, "Summary Overall Accuracy");
    lines.push_back(fixed(arma::mean(percentages)) + " +/- " + fixed(standardDeviation(percentages)) + " %");

    const arma::vec rates = table.diag() / arma::sum(table).t() * 100;
    addHeading(lines, "Summary accuracy per class");
    for (arma::uword i = 0; i < rates.n_elem; ++i) {
        lines.push_back(fmt::format("Class {} : {} %", i + 1, fixed(rates(i))));
    }
    lines.push_back("Class Performance Variance : " + fixed(standardDeviation(rates) / arma::mean(rates)));
}

void addPredictionSummary(Lines& lines, Sessions sessions) {
    // A plain sum, because arma::mean turns several infinite scores into NaN.
    const auto average = [&](Measure measure) {
        return fixed(arma::accu(scores(measure, sessions)) / static_cast<double>(sessions.size()));
    };
    lines.push_back(blankLine);
    lines.push_back("Average Root Mean Square Error : " + average(Measure::Rmse));
    lines.push_back("Average Non-Dimensional Error Index : " + average(Measure::Ndei));
    lines.push_back("Average Mean Absolute Error : " + average(Measure::Mae));
}

}  // namespace

Lines report(Sessions sessions) {
    const CvPlan& first = *sessions.front().plan;
    Lines lines{"====== Brevak Plus Cross Validation Report ======", blankLine};
    addSettings(lines, first);

    addHeading(lines, first.classifies() ? "Overall accuracy for each fold" : "Error measure for each fold");
    std::vector<CvSession> summarised;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        lines.push_back(fmt::format("Fold {}/{}{}", i + 1, sessions.size(), foldResult(sessions[i])));
        if (sessions[i].plan->classifies() == first.classifies()) summarised.push_back(sessions[i]);
    }
    first.classifies() ? addClassificationSummary(lines, summarised)
                       : addPredictionSummary(lines, summarised);
    return lines;
}

}  // namespace brevak::crossval
