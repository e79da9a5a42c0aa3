#include "crossval/fits.h"

#include <memory>

#include "crossval/kept.h"
#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"
#include "ecos/denfis/denfis.h"
#include "ecos/efunn/efunn.h"
#include "learners/neighbours.h"
#include "learners/regression.h"
#include "learners/svm.h"
#include "networks/mlp_training.h"
#include "networks/rbf_training.h"
#include "platform/neural/classifier.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"

namespace brevak::crossval {
namespace {

/// A record that has no bulk to leave out is kept whole.
template <class Record>
Saver keptRecord(const std::shared_ptr<const Record>& record, const arma::mat& training) {
    if constexpr (requires { keptModel(*record, training); }) {
        return keptModel(*record, training);
    } else {
        return [record](const arma::mat&, Progress&) { return toValue(*record); };
    }
}

/// `predict` is given the record, the data and the run.
template <class Record>
Model modelOf(Record record, bool finite, auto predict) {
    const auto kept = std::make_shared<const Record>(std::move(record));
    return {.predict = [=](const arma::mat& data, const Run& run) -> arma::vec {
                return predict(*kept, data, run);
            },
            .saved = [kept] { return toValue(*kept); },
            .keep = [kept](const arma::mat& training) { return keptRecord(kept, training); },
            .finite = finite};
}

/// The processor seconds that a training took, of a record that keeps them: all that a second training on the
/// same data, parameters and draws does not give back.
template <class Record>
auto timesOf(const Record& record) {
    if constexpr (requires {
                      record.TrainTime;
                      record.Time0;
                  }) {
        return [trainTime = record.TrainTime, time0 = record.Time0](Record& again) {
            again.TrainTime = trainTime;
            again.Time0 = time0;
        };
    } else {
        return [](Record&) {};
    }
}

/// The model of a learner that gives the same record again from the same data, parameters and draws, and
/// whose record grows with the samples. A session keeps its recipe instead: the draws that the training
/// found, and `train`, which holds the parameters; Save Network trains it again on the same rows. `train` is
/// given the data and the run, `finite` the record and the data, `predict` as for modelOf.
Fit retrained(auto train, auto finite, auto predict) {
    return [=](const arma::mat& training, const Run& run) {
        const Random draws = run.random;
        auto record = train(training, run);
        const bool isFinite = finite(record, training);
        const auto putTimes = timesOf(record);
        Model model = modelOf(std::move(record), isFinite, predict);
        model.keep = [=, classes = run.classes](const arma::mat&) -> Saver {
            return [=](const arma::mat& learned, Progress& progress) {
                Random again = draws;
                auto record = train(learned, Run{classes, again, progress, true});
                putTimes(record);
                // A model of hundreds of megabytes takes a while to copy, which touches nothing else.
                Value saved;
                progress.runLong([&] { saved = toValue(record); });
                return saved;
            };
        };
        return model;
    };
}

// Least squares and the two networks learn a matrix of targets, and so serve both tasks. They read the inputs
// where the session's data hold them.

arma::mat outputsOf(const learners::MlrCoefficients& coefficients, const arma::mat& data) {
    return learners::mlrout(coefficients, InputColumns(data));
}
arma::mat outputsOf(const MlpNetwork& net, const arma::mat& data) {
    return mlpfwd(net, InputColumns(data));
}
arma::mat outputsOf(const networks::RbfNetwork& net, const arma::mat& data) {
    return networks::rbffwd(net, InputColumns(data));
}

arma::mat weightsOf(const learners::MlrCoefficients& coefficients) {
    return coefficients;
}
arma::mat weightsOf(const auto& net) {
    return netpak(net);
}

Fit asPredictor(auto train) {
    return [train](const arma::mat& training, const Run& run) {
        auto net = train(InputColumns(training), targetsOf(training), run);
        const bool finite = weightsOf(net).is_finite();
        return modelOf(std::move(net), finite, [](const auto& own, const arma::mat& data, const Run&) {
            return outputsOf(own, data);
        });
    };
}

Fit asClassifier(auto train) {
    return [train](const arma::mat& training, const Run& run) {
        const arma::mat targets = onetom(targetsOf(training), run.classes);
        auto net = train(InputColumns(training), targets, run);
        const bool finite = weightsOf(net).is_finite();
        return modelOf(ClassifierRecord<decltype(net)>{targets.n_cols, std::move(net)}, finite,
                       [](const auto& record, const arma::mat& data, const Run&) {
                           return winningClasses(outputsOf(*record.net, data));
                       });
    };
}

learners::MlrCoefficients trainLinear(const arma::mat& inputs, const arma::mat& targets, const Run& run) {
    return learners::mlrfit(inputs, targets, run.progress);
}

/// The first five answers of either network.
struct NetworkSettings {
    static constexpr arma::uword mostHiddenUnits = 10'000;

    explicit NetworkSettings(const Answers& answers)
        : hidden(answers.count(0, mostHiddenUnits)),
          options{.display = networks::Display::Silent,
                  .weightPrecision = answers.number(2),
                  .errorPrecision = answers.number(3),
                  .cycles = answers.number(1)},
          function(answers.text(4)) {}

    arma::uword hidden;
    networks::TrainingOptions options;
    std::string function;
};

auto mlpTrainer(const Answers& answers) {
    return [settings = NetworkSettings(answers), algorithm = answers.text(5)](
               const arma::mat& inputs, const arma::mat& targets, const Run& run) {
        const MlpNetwork net =
            mlp(inputs.n_cols, settings.hidden, targets.n_cols, settings.function, run.random);
        return networks::netoptcompile(net, settings.options, inputs, targets, algorithm, run.progress).net;
    };
}

auto rbfTrainer(const Answers& answers) {
    return [settings = NetworkSettings(answers)](const arma::mat& inputs, const arma::mat& targets,
                                                 const Run& run) {
        const networks::RbfNetwork net =
            networks::rbf(inputs.n_cols, settings.hidden, targets.n_cols, settings.function, run.random);
        return networks::rbftrain(net, settings.options, inputs, targets, run.random, run.progress).net;
    };
}

/// Whether the model of a learner that gives a finite model of finite data can be trusted.
constexpr auto finiteData = [](const auto& /*record*/, const arma::mat& training) {
    return training.is_finite();
};

/// The labels of class numbers that count from 1 at the label `lowest`.
arma::vec labelsOf(const arma::vec& classes, double lowest) {
    return classes + (lowest - 1);
}

}  // namespace

Fit linearPredictor(const Answers&) {
    return asPredictor(trainLinear);
}

Fit linearClassifier(const Answers&) {
    return asClassifier(trainLinear);
}

Fit mlpPredictor(const Answers& answers) {
    return asPredictor(mlpTrainer(answers));
}

Fit mlpClassifier(const Answers& answers) {
    return asClassifier(mlpTrainer(answers));
}

Fit rbfPredictor(const Answers& answers) {
    return asPredictor(rbfTrainer(answers));
}

Fit rbfClassifier(const Answers& answers) {
    return asClassifier(rbfTrainer(answers));
}

Fit powerLawPredictor(const Answers&) {
    return [](const arma::mat& training, const Run& run) {
        const learners::LogRegModel law = learners::logres1(training, run.progress);
        return modelOf(law, law.LogB.is_finite(), [](const auto& own, const arma::mat& data, const Run&) {
            return learners::logres1s(data, own).Out;
        });
    };
}

Fit neighbourPredictor(const Answers& answers) {
    return [k = answers.number(0)](const arma::mat& training, const Run&) {
        return modelOf(training, training.is_finite(),
                       [k](const arma::mat& samples, const arma::mat& data, const Run& run) {
                           return learners::wknn0(samples, data, k, run.progress).Out;
                       });
    };
}

Fit svmClassifier(const Answers& answers) {
    using namespace learners;
    const auto kernel = static_cast<KernelChoice>(answers.choice(0) + 1);
    const double parameter = kernel == KernelChoice::Linear ? 0 : answers.number(1);
    return [=](const arma::mat& training, const Run& run) {
        const arma::mat inputs = inputsOf(training);
        const DataTestCode code = bvak_dattest(inputs, targetsOf(training).t()).code;
        if (code != DataTestCode::Usable) throw DataRefused(std::string(dataTestText(code)));

        const double lowest = targetsOf(training).min();
        const SvmModel machine = bvak_svmchoice(inputs, targetsOf(training) - (lowest - 1), kernel, parameter,
                                                run.random, run.progress);
        Model model =
            modelOf(machine, machine.w.is_finite() && machine.gamma.is_finite(),
                    [lowest](const SvmModel& own, const arma::mat& data, const Run& test) {
                        return labelsOf(bvak_svmclass(inputsOf(data), own, test.progress).labels, lowest);
                    });
        // Saved, the model answers the labels that it stands for here, for a window that knows no others.
        const arma::uword answers = machine.Ns.n_elem == 1 ? 2 : machine.Ns.n_elem;
        const arma::vec labels = run.labels && run.labels->n_elem == answers
                                     ? *run.labels
                                     : arma::regspace(lowest, lowest + static_cast<double>(answers) - 1);
        if (arma::all(labels == arma::regspace(1, answers))) return model;
        const auto numbered = std::make_shared<const SvmModel>(relabelled(machine, labels));
        model.saved = [numbered] { return toValue(*numbered); };
        model.keep = [numbered](const arma::mat& learned) { return keptRecord(numbered, learned); };
        return model;
    };
}

Fit ecfClassifier(const Answers& answers) {
    const ecos::EcfParameters parameters{.maxfield = answers.number(0),
                                         .minfield = answers.number(1),
                                         .epochs = answers.number(4),
                                         .mofn = answers.number(2),
                                         .mf = answers.number(3),
                                         .dispmode = 0};
    return retrained([parameters](const arma::mat& training,
                                  const Run& run) { return ecos::ecf41(training, parameters, run.progress); },
                     finiteData,
                     [](const ecos::EcfNetwork& network, const arma::mat& data, const Run& test) {
                         const arma::mat out = ecos::ecfOutputs(inputsOf(data), network, test.progress);
                         return labelsOf(out.tail_cols(1), network.MinOutput);
                     });
}

Fit ecmcClassifier(const Answers& answers) {
    const ecos::EcmcParameters parameters{.maxfield = answers.number(0),
                                          .minfield = answers.number(1),
                                          .mofn = answers.number(2),
                                          .dispmode = 0};
    return retrained([parameters](const arma::mat& training,
                                  const Run& run) { return ecos::ecmc2(training, parameters, run.progress); },
                     finiteData,
                     [](const ecos::EcmcNetwork& network, const arma::mat& data, const Run& test) {
                         return labelsOf(ecos::ecmc2s(data, network, test.progress).predictedClasses(),
                                         network.MinOutput);
                     });
}

Fit denfisPredictor(const Answers& answers) {
    // The last two items feed other parameters than their labels name; the help page says so.
    const ecos::DenfisParameters parameters{.dthr = answers.number(0),
                                            .epochs = answers.number(1),
                                            .reepochs = answers.number(1),
                                            .dispmode = 0,
                                            .mofn = answers.number(2)};
    return retrained(
        [parameters](const arma::mat& training, const Run& run) {
            ecos::DenfisParameters shown = parameters;
            if (run.showsProgress) shown.dispmode = 2;  // a progress window, and no report on the console
            ecos::DenfisModel model = ecos::denfis1(training, shown, run.random, run.progress);
            model.DispMode = *parameters.dispmode;  // as the session's own training left it
            return model;
        },
        [](const ecos::DenfisModel& model, const arma::mat&) { return model.finite(); },
        [](const auto& own, const arma::mat& data, const Run& test) {
            return ecos::denfisOutputs(inputsOf(data), own, test.random, test.progress);
        });
}

Fit efunnPredictor(const Answers& answers) {
    const ecos::EfunnParameters parameters{.sthr = answers.number(0),
                                           .errthr = answers.number(1),
                                           .mf = answers.number(2),
                                           .lr1 = answers.number(3),
                                           .lr2 = answers.number(4),
                                           .pruning = answers.choice(5),
                                           .nodeage = answers.number(6),
                                           .aggintev = answers.choice(7),
                                           .maxfield = answers.number(8),
                                           .mofn = answers.number(9),
                                           .recurrent = answers.choice(11),
                                           .dispmode = 0,
                                           .version = answers.choice(10) + 1};
    return [parameters](const arma::mat& training, const Run& run) {
        const ecos::EfunnNetwork network = ecos::efunn(training, parameters, run.progress);
        return modelOf(network, network.finite(),
                       [](const auto& own, const arma::mat& data, const Run& test) {
                           return ecos::efunns(data, own, test.progress).Oriy;
                       });
    };
}

}  // namespace brevak::crossval
