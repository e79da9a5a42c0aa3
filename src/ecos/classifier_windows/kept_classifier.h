#pragma once

#include "ecos/classifier_windows/class_result.h"
#include "platform/files/text_lines.h"

namespace brevak::ecos {

/// A network with what the window adds to it. Files from elsewhere hold the bare network.
template <class Network>
struct KeptClassifier {
    Network network;
    std::optional<bool> ExtRnFlag;  ///< the rules are out of date
    std::optional<int> mode;        ///< the run that gave the network, from 1
    std::optional<ResultSummary> results;
    std::optional<arma::mat> classdata;   ///< the data of that run
    std::optional<arma::vec> Oriy, Abse;  ///< after incremental learning: predicted classes, absolute errors
    std::optional<double> Rmse, Ndei;
    std::optional<double> WThr, High;  ///< of an ECF's rules
    std::optional<TextLines> ExtRn, CellRules;
    std::optional<TextLines> AllRules;  ///< the lines that are not empty, padded to one length

    static void fields(auto& self, auto&& field) {
        Network::fields(self.network, field);
        field("ExtRnFlag", self.ExtRnFlag);
        field("mode", self.mode);
        field("results", self.results);
        field("classdata", self.classdata, SizedBy{Size::atMost("Nd"), "Nx", true});
        field("Oriy", self.Oriy, SizedBy{Size::atMost("Nd"), 1, true});
        field("Abse", self.Abse, SizedBy{Size::atMost("Nd"), 1, true});
        field("Rmse", self.Rmse);
        field("Ndei", self.Ndei);
        // A line or two for each input of a rule, a few more for each rule, and one between classes.
        if constexpr (std::is_same_v<Network, EcfNetwork>) {
            const SizedBy lines{Size::atMost(Size("rn") * "Ine" + Size("rn") * 5 + "NumC"), 1, true};
            field("WThr", self.WThr);
            field("High", self.High);
            field("ExtRn", self.ExtRn, lines);
            field("CellRules", self.CellRules, lines);
            field("AllRules", self.AllRules, lines);
        } else {
            const SizedBy lines{Size::atMost(Size("rn") * 7), 1, true};
            field("AllRules", self.AllRules, lines);
            field("ExtRn", self.ExtRn, lines);
        }
    }
};

}  // namespace brevak::ecos
