#pragma once

#include <chrono>
#include <vector>

namespace brevak::test {

/// The processors that the calling thread may run on.
std::vector<int> allowedCores();

/// Keeps each core named busy with a process of its own, pinned to it, as another program's work would, for
/// as long as it lives, from `after` its making on. The processes end with it, or with the thread that made
/// it. Each is a shell's loop, begun without a copy of this process: a fork would share its pages until the
/// loop ended, so that each page that this process wrote meanwhile cost it a fault and a copy, as no other
/// program's work does (7,300 to 10,300 faults in a Start of linear regression on 200,000 x 50 beside two,
/// against 4 to 400 alone), and would end OpenBLAS's threads, as the library does before every fork.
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
