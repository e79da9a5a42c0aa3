#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "optimise/general/fitness.h"
#include "platform/ui/list_box.h"
#include "platform/ui/window.h"

namespace brevak::optimise {

struct ProblemControls {
    QLineEdit* expression;
    QLineEdit* count;
    ListBox* list;
    QComboBox* selector;  ///< the variable that Apply writes
    QComboBox* type;
    QLineEdit* lower;
    QLineEdit* upper;
    QLineEdit* bits;
    QAbstractButton* apply;
};

/// A problem, the controls that edit it and the commands that save and load it.
class ProblemEditor {
public:
    /// With Coding::Genes only a binary variable has a number of bits to choose.
    ProblemEditor(Window& window, const ProblemControls& controls, Coding coding);
    ProblemEditor(const ProblemEditor&) = delete;
    ProblemEditor& operator=(const ProblemEditor&) = delete;

    const Problem& problem() const { return problem_; }

    /// Whether a file command reports on the console what it works on.
    enum class Echo { Off, On };

    void save(Echo echo) const;
    /// False when the chooser is cancelled.
    bool load(const QString& title, Echo echo);
    /// Defines every variable as Apply would with its present settings, ending on the last.
    void applyAll();

private:
    void enterExpression();
    void rebuild();
    void apply();
    void showVariables();
    void showSelected();

    Window& window_;
    ProblemControls controls_;
    Coding coding_;
    Problem problem_;
};

}  // namespace brevak::optimise
