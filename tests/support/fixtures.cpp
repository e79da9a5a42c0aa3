#include "support/fixtures.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace brevak::test {
namespace {

// The project's folder as the build knows it, so that a test program runs from any folder.
const std::filesystem::path examples = std::filesystem::path(BREVAK_PROJECT_FOLDER) / "examples";

}  // namespace

std::filesystem::path examplePath(const std::string& name) {
    return examples / name;
}

arma::mat example(const std::string& name) {
    arma::mat data;
    if (!data.load(examplePath(name).string(), arma::raw_ascii)) {
        throw std::runtime_error("Cannot read " + examplePath(name).string());
    }
    return data;
}

testing::AssertionResult near(const arma::mat& actual, const arma::mat& expected, double tolerance) {
    if (arma::size(actual) != arma::size(expected)) {
        return testing::AssertionFailure()
               << "the size is " << arma::size(actual) << ", not " << arma::size(expected);
    }
    for (arma::uword i = 0; i < actual.n_elem; ++i) {
        const double a = actual[i];
        const double b = expected[i];
        if (a == b || std::abs(a - b) <= tolerance || (std::isnan(a) && std::isnan(b))) continue;
        return testing::AssertionFailure()
               << "(" << i % actual.n_rows << ", " << i / actual.n_rows << ") is " << a << ", not " << b;
    }
    return testing::AssertionSuccess();
}

ScratchFolder::ScratchFolder() {
    // The point in the name catches code that takes a folder's point for a file's extension.
    std::string name = std::filesystem::temp_directory_path() / "brevak.XXXXXX";
    if (!mkdtemp(name.data())) throw std::runtime_error("Cannot create " + name);
    path_ = name;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(const std::string& name, std::string_view content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
    return path_ / name;
}

std::string ScratchFolder::read(const std::string& name) const {
    // In one read of its size, as a benchmark reads files of hundreds of megabytes.
    std::ifstream file(path_ / name, std::ios::binary | std::ios::ate);
    if (!file) return {};
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

testing::AssertionResult oneForwardBar(const RecordedProgress& progress) {
    if (progress.bars != 1) return testing::AssertionFailure() << progress.bars << " bars";
    const std::vector<double>& moves = progress.fractions;
    if (moves.empty()) return testing::AssertionFailure() << "the bar never moved";
    if (!std::ranges::is_sorted(moves)) return testing::AssertionFailure() << "the bar moved back";
    constexpr double nearTheEnd = 0.1;
    if (moves.front() > 0.5 || moves.back() < 1 - nearTheEnd || moves.back() > 1) {
        return testing::AssertionFailure() << "the bar went from " << moves.front() << " to " << moves.back();
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult fullWhenDone(const RecordedProgress& progress) {
    if (progress.fractions.empty() || progress.fractions.back() != 1)
        return testing::AssertionFailure() << "the bar ended short of full";
    if (progress.pulsesWhenFull > 1)
        return testing::AssertionFailure() << progress.pulsesWhenFull - 1 << " pulses after the bar was full";
    return testing::AssertionSuccess();
}

std::vector<UnwritableFile> unwritableFiles(const ScratchFolder& folder, const std::string& name) {
    const std::filesystem::path system = std::filesystem::path("/proc") / name;
    return {{folder / ("absent/" + name), std::strerror(ENOENT)},
            {system, system.string() + ": Cannot write the file."},
            {folder / name, std::strerror(EFBIG)}};
}

FullDisk::FullDisk() : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &limit_);
    const rlimit small{500, limit_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
}

FullDisk::~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &limit_);
    std::signal(SIGXFSZ, handler_);
}

ChildInFolder::ChildInFolder(const ScratchFolder& folder)
    : folder_(folder.path()), style_(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* temporary = std::getenv("TMPDIR")) temporary_ = temporary;
    setenv("TMPDIR", folder_.c_str(), 1);
}

ChildInFolder::~ChildInFolder() {
    GTEST_FLAG_SET(death_test_style, style_);
    temporary_ ? setenv("TMPDIR", temporary_->c_str(), 1) : unsetenv("TMPDIR");
}

std::vector<std::string> ChildInFolder::files() const {
    std::vector<std::string> names;
    for (const auto& child : std::filesystem::directory_iterator(folder_)) {
        if (!child.is_directory()) continue;
        for (const auto& entry : std::filesystem::directory_iterator(child))
            names.push_back(entry.path().filename());
    }
    return names;
}

std::string ChildInFolder::read(const std::string& name) const {
    for (const auto& child : std::filesystem::directory_iterator(folder_)) {
        std::ifstream file(child.path() / name, std::ios::binary);
        if (file) return {std::istreambuf_iterator<char>(file), {}};
    }
    return {};
}

}  // namespace brevak::test
