#pragma once

#include <QPointer>
#include <any>
#include <filesystem>
#include <map>
#include <typeindex>
#include <vector>

#include "platform/numeric/random.h"
#include "platform/ui/window.h"
#include "shell/data/dataset_list.h"

namespace brevak {

class DatasetSelector;

/// Everything that the windows of one run of the program share, and the owner of those windows.
class Workspace {
public:
    explicit Workspace(const Random& source = Random());
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    DatasetList brevakdata;       ///< every dataset list control follows its changes
    int count = 0;                ///< numbers the names of derived datasets
    std::filesystem::path cpath;  ///< the folder of the last data file
    Random random;

    /// The one value of type `State`, default-constructed at first use: how a module keeps a model beyond the
    /// life of its window.
    template <class State>
    State& kept() {
        std::any& slot = kept_[typeid(State)];
        return slot.has_value() ? std::any_cast<State&>(slot) : slot.emplace<State>();
    }

    /// The open window of this class, or null.
    template <class W>
    W* find() const {
        for (Window* window : openWindows()) {
            if (typeid(*window) == typeid(W)) return static_cast<W*>(window);
        }
        return nullptr;
    }

    /// Brings the one window of this class forward, creating it if need be. If the class has an `opening`
    /// step, that runs each time with `arguments`, unless the window is busy.
    template <class W, class... Arguments>
    W& open(const Arguments&... arguments) {
        W* window = find<W>();
        if (!window) window = &create<W>();
        if constexpr (sizeof...(Arguments) > 0 || requires { window->opening(); }) {
            window->guard([&] { window->opening(arguments...); });
        }
        bringForward(window);
        return *window;
    }

    /// Makes one more window of this class, not yet shown. Its constructor may take the workspace first.
    template <class W, class... Arguments>
    W& create(Arguments&&... arguments) {
        W* window = nullptr;
        if constexpr (std::is_constructible_v<W, Workspace&, Arguments...>) {
            window = new W(*this, std::forward<Arguments>(arguments)...);
        } else {
            window = new W(std::forward<Arguments>(arguments)...);
        }
        adopt(*window);
        return *window;
    }

    /// Closes every window of the program without asking, which ends their runs.
    static void dismissAllWindows();
    /// Closes every window without asking and ends the program, as soon as their runs have unwound. A call on
    /// a worker thread cannot be unwound before it returns: then the process ends at once, as nothing is
    /// saved on quitting, but a file being written is finished first. Should that write fail, its error is
    /// shown and the process ends with EXIT_FAILURE.
    static void quit();

    /// The dataset list controls of the open windows.
    std::vector<DatasetSelector*> selectors() const;

private:
    friend class DatasetSelector;

    void adopt(Window& window);
    std::vector<Window*> openWindows() const;
    void refreshdatasets();

    std::map<std::type_index, std::any> kept_;
    std::vector<QPointer<Window>> windows_;
    std::vector<DatasetSelector*> selectors_;
};

}  // namespace brevak
