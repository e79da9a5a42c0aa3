#include <QTimer>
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
/// command's call on the worker, once it has run for 600 ms.
void during(Window& window, const std::function<void()>& command, const std::function<void()>& meanwhile) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.callOnTimeout(meanwhile);
    timer.start(600);
    window.guard(command);
    EXPECT_FALSE(timer.isActive()) << "The call ended before the scope began.";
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
            const arma::mat factor = Random(1).normalMatrix(3000, 3000);
            Window window;

            // A call on one thread, which a scope of a product would give three.
            setCoreLimit(LimitedBy::Nothing);
            int threadsOfTheCall = 0;
            int threadsMeanwhile = 0;
            arma::mat product;
            const auto multiply = [&] {
                threadsOfTheCall = openblas_get_num_threads();
                product = factor * factor.t();
                product = factor * product;
            };
            during(
                window, [&] { window.progress().runLong(multiply); },
                [&] {
                    const UsingCores scope(1e12);
                    threadsMeanwhile = openblas_get_num_threads();
                });
            EXPECT_EQ(threadsMeanwhile, 1);

            // A call on the free cores, beside which another window decomposes a matrix and then multiplies.
            setCoreLimit(LimitedBy::FreeCores);
            const test::Spinners busy({three[1], three[2]}, 300ms);
            during(
                window, [&] { largeCall(1e12, window.progress(), multiply); },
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
