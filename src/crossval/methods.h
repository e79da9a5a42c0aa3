#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crossval/model.h"
#include "crossval/parameters.h"

namespace brevak::crossval {

enum class Task { Prediction, Classification };

std::string taskName(Task task);

/// All that the wizard, the engine and Save Network know of one learner at one task.
struct Method {
    std::string label;
    Task task;
    Fit (*prepare)(const Answers&);
    std::string variable;          ///< of its model file; empty when its models are not saved
    std::vector<ParamItem> items;  ///< from the top of the dialog down, the order in which `prepare` reads
    std::string dialogTitle = "Step 2.1: Network Parameters";
    bool alreadyLocal = false;      ///< runs inductively in either training mode
    bool renumbersClasses = false;  ///< a local model numbers the classes of its neighbours from 1
    bool needsTwoClasses = false;   ///< training data of one class give that class, and no model

    /// The answers of an untouched dialog.
    std::vector<std::string> defaults() const;
};

/// In the order in which the wizard offers them.
std::span<const Method> methods();

/// Throws when there is none.
const Method& findMethod(Task task, std::string_view label);

}  // namespace brevak::crossval
