#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/numeric/free_cores.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/random.h"
#include "platform/ui/window.h"
#include "support/busy_cores.h"
#include "support/fixtures.h"

extern "C" int openblas_get_num_threads();

namespace brevak {
namespace {

using namespace std::chrono_literals;

/// The three processors of the affinity that were idle longest over a fifth of a second, so that the cores
/// are free as a call begins, as far as the machine allows.
std::vector<int> threeIdlest() {
    const cores::Reading before = cores::readingNow();
    std::this_thread::sleep_for(200ms);
    const cores::Reading after = cores::readingNow();
    const auto idle = [&](int core) {
        const auto at = static_cast<std::size_t>(core);
        return at < after.idle.size() && at < before.idle.size() ? after.idle[at] - before.idle[at] : -1;
    };
    std::vector<int> cores = test::allowedCores();
    std::ranges::stable_sort(cores, std::greater{}, idle);
    cores.resize(3);
    return cores;
}

/// Runs `command` in the window, and `meanwhile` among the events that the owning thread handles during the
/// command's call on the worker, 300 ms into it. The call multiplies until `meanwhile` has run, and once
/// more.
void during(Window& window, const std::function<void(const std::function<void()>&)>& command,
            const arma::mat& factor, const std::function<void()>& meanwhile) {
    std::atomic<bool> done = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.callOnTimeout([&] {
        meanwhile();
        done = true;
    });
    timer.start(300);
    window.guard([&] {
        command([&] {
            arma::mat product;
            do product = factor * factor.t();
            while (!done);
            product = factor * product;
        });
    });
}

// While a call runs on a worker, OpenBLAS's threads are the call's. A scope that the owning thread begins
// meanwhile, among the events that it handles, changes neither their count, which the call's next steps
// would take up, nor their life: ending them would hold the call, and the program, for good. That scope
// finds other work joined on two of the three cores, and then ends the threads that spin, as it would were
// no call in flight. The child ends itself, failing, should the call be held.
TEST(CallOnWorker, AScopeBegunMeanwhileLeavesTheThreadsOfTheCallAlone) {
    if (test::allowedCores().size() < 3) GTEST_SKIP() << "This needs three cores.";
    const test::ScratchFolder folder;
    const test::ChildInFolder child(folder);
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(30s);
                std::cerr << "The call was held.\n";
                std::_Exit(2);
            }).detach();
            computeOnOneThread();
            setCoreCount(3);
            const std::vector<int> three = threeIdlest();
            const test::AllowedCores allowed(three);
            const arma::mat factor = Random(1).normalMatrix(2000, 2000);
            Window window;

            // A call on one thread, which a scope of a product would give three.
            setCoreLimit(LimitedBy::Nothing);
            int threadsMeanwhile = 0;
            during(
                window, [&](const auto& call) { window.progress().runLong(call); }, factor,
                [&] {
                    const UsingCores scope(1e12);
                    threadsMeanwhile = openblas_get_num_threads();
                });
            EXPECT_EQ(threadsMeanwhile, 1);

            // A call on the free cores, beside which another window decomposes a matrix and then multiplies.
            setCoreLimit(LimitedBy::FreeCores);
            const test::Spinners busy({three[1], three[2]}, 100ms);
            int threadsOfTheCall = 0;
            during(
                window,
                [&](const auto& call) {
                    largeCall(1e12, window.progress(), [&] {
                        threadsOfTheCall = openblas_get_num_threads();
                        call();
                    });
                },
                factor,
                [&] {
                    const UsingCores decomposition({1e12, CallKind::Factorisation});
                    threadsMeanwhile = openblas_get_num_threads();
                    const UsingCores scope(1e12);
                });
            EXPECT_EQ(threadsMeanwhile, threadsOfTheCall);
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brevak
