#pragma once

#include <optional>

#include "ecos/denfis/model.h"
#include "platform/numeric/progress.h"

// Where rules and their functions come from. Both work on the model's own Input and Teach.

namespace brevak::ecos {

/// How far a run has come, counted in samples, on one bar for the whole run when the model shows one.
class RunSteps {
public:
    RunSteps(const DenfisModel& model, Progress& progress, double total)
        : progress_(progress), total_(total) {
        if (model.DispMode != 0) waitbar_.emplace(progress, "DENFIS model is being created. Please wait...");
    }

    Progress& progress() { return progress_; }

    /// Counts `steps` more as done, and pulses.
    void advance(double steps = 1) {
        done_ += steps;
        waitbar_ ? waitbar_->update(std::min(done_, total_), total_) : progress_.pulse();
    }

private:
    Progress& progress_;
    std::optional<Waitbar> waitbar_;
    double total_;
    double done_ = 0;
};

/// Makes the rules of a new model in one pass, and fits each one's function to the samples nearest to it.
/// Counts as two passes over the samples. Refuses at once, with std::bad_alloc, rules whose functions' fits
/// could not fit in the memory that the system has available.
void denfis1_partition(DenfisModel& model, RunSteps& steps);

/// Lets one sample found a new rule, or else update the functions of the rules within reach, by weighted
/// recursive least squares. A new rule that could not fit in the memory available is refused with
/// std::bad_alloc.
void evolveRules(DenfisModel& model, arma::uword sample);

}  // namespace brevak::ecos
