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
        field("classdata", self.classdata);
        field("Oriy", self.Oriy);
        field("Abse", self.Abse);
        field("Rmse", self.Rmse);
        field("Ndei", self.Ndei);
        if constexpr (std::is_same_v<Network, EcfNetwork>) {
            field("WThr", self.WThr);
            field("High", self.High);
            field("ExtRn", self.ExtRn);
            field("CellRules", self.CellRules);
            field("AllRules", self.AllRules);
        } else {
            field("AllRules", self.AllRules);
            field("ExtRn", self.ExtRn);
        }
    }
};

}  // namespace brevak::ecos
