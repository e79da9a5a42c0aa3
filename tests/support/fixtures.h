#pragma once

#include <armadillo>
#include <filesystem>
#include <gmock/gmock.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/numeric/progress.h"

namespace brevak::test {

/// The absolute path of a file of examples/, and its matrix: example("iris.txt").
std::filesystem::path examplePath(const std::string& name);
arma::mat example(const std::string& name);

/// Equal in shape and, within `tolerance`, in every value; NaN equals NaN. EXPECT_TRUE(near(a, b)).
testing::AssertionResult near(const arma::mat& actual, const arma::mat& expected, double tolerance = 1e-12);

/// What a run shows of its progress: how many bars it opened (counting only the outermost), where the
/// outermost one was moved, and how often the run pulsed once that bar was full.
class RecordedProgress : public Progress {
public:
    int bars = 0;
    std::vector<double> fractions;
    int pulsesWhenFull = 0;  ///< the pulse of the move that filled it among them

    void pulse() override { pulsesWhenFull += !fractions.empty() && fractions.back() >= 1 ? 1 : 0; }

private:
    void open(std::string_view /*message*/) override { bars += depth_++ == 0 ? 1 : 0; }
    void move(double fraction, std::string_view /*message*/) override {
        if (depth_ == 1) fractions.push_back(fraction);
    }
    void close() noexcept override { --depth_; }
    int depth_ = 0;
};

/// One bar, never moving back, from its first half to near 1.
testing::AssertionResult oneForwardBar(const RecordedProgress& progress);
/// The bar is full once the work is done, and not before: no step pulses after it has filled.
testing::AssertionResult fullWhenDone(const RecordedProgress& progress);

/// A folder that is removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    /// Writes a file and gives its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

/// A file that a write cannot make, and the system's reason that the failure gives.
struct UnwritableFile {
    std::filesystem::path path;
    std::string reason;
};

/// Files named `name` in a missing folder, in a system folder, and in `folder` where they fail only while a
/// FullDisk lives.
std::vector<UnwritableFile> unwritableFiles(const ScratchFolder& folder, const std::string& name);

/// While this lives, no file can grow beyond a few hundred bytes, as on a full disk.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    void (*handler_)(int);
    rlimit limit_{};
};

/// While one lives, the statement of an EXPECT_EXIT runs in a child that starts the test program afresh and
/// runs the test again up to that statement: a child that were only forked would lack the threads of Qt's
/// pools, and wait for them for good. The child's scratch folder is made inside `folder`, so that its files
/// can be read here, and go with that folder: the child ends without unwinding and leaves it.
class ChildInFolder {
public:
    explicit ChildInFolder(const ScratchFolder& folder);
    ~ChildInFolder();
    ChildInFolder(const ChildInFolder&) = delete;
    ChildInFolder& operator=(const ChildInFolder&) = delete;

    /// The names of the files in the child's scratch folder.
    std::vector<std::string> files() const;
    /// One of those files; empty when there is none.
    std::string read(const std::string& name) const;

private:
    std::filesystem::path folder_;
    std::string style_;
    std::optional<std::string> temporary_;  ///< as it was
};

}  // namespace brevak::test
