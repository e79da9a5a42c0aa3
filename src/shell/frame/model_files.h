#pragma once

#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <optional>
#include <utility>

#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/ui/choosers.h"

// The commands that put a model into a file and take it out again.

namespace brevak {

/// Asks for a MAT-file and writes `model` to it as `variable`, apart from the windows, which repaint
/// meanwhile. Throws when it cannot be written.
void saveModel(Window& owner, const QString& title, const std::string& variable, const Value& model,
               const SaveOptions& options = {});
/// The same for the value that `make` gives once a file is chosen, made within the write's long call
/// (mat_file.h), so that a large model is converted apart from the windows. `make` reads only what stays as
/// it is until the write returns, as no command begins meanwhile.
void saveModel(Window& owner, const QString& title, const std::string& variable,
               const std::function<Value()>& make, const SaveOptions& options = {});
/// The same for a model that `build` makes on the window's thread once a file is chosen, before the write, as
/// it may train again and show its progress in the window's Progress, which it is given.
void saveModel(Window& owner, const QString& title, const std::string& variable,
               const std::function<Value(Progress&)>& build, const SaveOptions& options = {});

/// The value of `variable` in a MAT-file, or of the first variable for an empty name; the other variables
/// are passed over unread. Throws Misfit when it is not of the kind `wanted`, and MissingVariable when there
/// is none.
Value readVariable(const std::filesystem::path& file, std::string_view variable,
                   const Wanted& wanted = Wanted::Anything, Progress& progress = Progress::none());

/// What readVariable throws for a file that lacks the variable: which variables of the kinds of model file
/// that the program writes the file holds, as the same walk over it found them.
class MissingVariable : public MissingPart {
public:
    MissingVariable(const std::string& what, std::vector<std::string_view> held)
        : MissingPart(what), held_(std::move(held)) {}
    const std::vector<std::string_view>& held() const { return held_; }

private:
    std::vector<std::string_view> held_;
};

/// Of a file that lacks `variable`, or a field that `wanted` reads there, as `missing` tells: when it holds a
/// model of another kind that the program writes, which kind that is and which this window takes.
std::optional<std::string> otherKind(const std::filesystem::path& file, std::string_view variable,
                                     const Wanted& wanted, const MissingPart& missing);

/// Reads a MAT-file's `variable` as a Model. `check` is given the model and throws Misfit if its kind or
/// shapes are wrong; it reads nothing but the model, as it runs with the conversion in one long call of
/// `progress`, apart from the windows, which repaint meanwhile. A file that does not fit throws a message
/// that names it, and the kind of model that it holds where that is another.
template <class Model>
Model readModel(const std::filesystem::path& file, std::string_view variable, auto&& check,
                Progress& progress = Progress::none()) {
    const auto misfitOf = [&](const std::string& misfit) {
        return Misfit(fmt::format("{} does not fit this window: {}.", file.filename().string(), misfit));
    };
    try {
        // A misfit anywhere in the model is refused from its array's header, before its content is read.
        Value value = readVariable(file, variable, stored::wanted<Model>(), progress);
        // A model of a million parts takes a while to convert, check and, when refused, free: all of it is
        // done within the call.
        std::optional<Model> model;
        progress.runLong([&] {
            Model converted = fromJudgedValue<Model>(Value(std::move(value)));
            check(std::as_const(converted));
            model.emplace(std::move(converted));
        });
        return std::move(*model);
    } catch (const MissingPart& missing) {
        throw misfitOf(otherKind(file, variable, stored::wanted<Model>(), missing).value_or(missing.what()));
    } catch (const Misfit& misfit) {
        throw misfitOf(misfit.what());
    }
}

/// The same for a file that the user chooses; nothing when cancelled.
template <class Model>
std::optional<Model> loadModel(Window& owner, const QString& title, std::string_view variable, auto&& check) {
    const auto file = uigetfile(owner, title, ".mat");
    if (!file) return std::nullopt;
    return readModel<Model>(*file, variable, check, owner.progress());
}

/// Asks for an XML file and writes the value that `make` gives to it under a root element named after
/// `label`, making it within the write's long call (xml.h), so that a large model is converted apart from the
/// windows. Nothing when the chooser is cancelled; else the failure, `failed` with the system's reason, or
/// nothing inside when written.
std::optional<std::optional<QString>> savexml(Window& owner, std::string_view label,
                                              const std::function<Value()>& make, const QString& failed);

}  // namespace brevak
