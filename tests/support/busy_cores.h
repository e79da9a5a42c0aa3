#pragma once

#include <chrono>
#include <vector>

namespace brevak::test {

/// The processors that the calling thread may run on.
std::vector<int> allowedCores();

/// Keeps each core named busy with a process of its own, pinned to it, as another program's work would, for
/// as long as it lives, from `after` its making on. The processes end with it, or with this one. They are
/// made at once, as this process can be forked safely only between calls of OpenBLAS, whose threads it ends
/// before each fork.
class Spinners {
public:
    explicit Spinners(const std::vector<int>& cores, std::chrono::milliseconds after = {});
    ~Spinners();
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

private:
    std::vector<int> processes_;
};

/// Lets every thread of this process run only on `cores` for as long as it lives, as a scheduler or
/// `taskset` would; threads begun meanwhile inherit that.
class AllowedCores {
public:
    explicit AllowedCores(const std::vector<int>& cores);
    ~AllowedCores();
    AllowedCores(const AllowedCores&) = delete;
    AllowedCores& operator=(const AllowedCores&) = delete;

private:
    std::vector<int> previous_;
};

}  // namespace brevak::test
