#include "platform/numeric/linear_algebra.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/numeric/free_cores.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

extern "C" {
void openblas_set_num_threads(int count);
int openblas_get_num_threads();
// Ends OpenBLAS's threads; the next call that takes threads begins them again.
int blas_thread_shutdown_();
// Applies the orthogonal factor of a QR factorisation without forming it.
void dormqr_(const char* side, const char* transpose, const int* m, const int* n, const int* k,
             const double* a, const int* lda, const double* tau, double* c, const int* ldc, double* work,
             const int* workSize, int* info, std::size_t sideLength, std::size_t transposeLength);
// The reduction's panel and its unblocked rest, and the rank-2k update of what it leaves.
void dlatrd_(const char* uplo, const int* n, const int* nb, double* a, const int* lda, double* e, double* tau,
             double* w, const int* ldw, std::size_t uploLength);
void dsytd2_(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e, double* tau,
             int* info, std::size_t uploLength);
void dsyr2k_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
             const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
             const int* ldc, std::size_t uploLength, std::size_t transLength);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transaLength,
            std::size_t transbLength);
// The steps of the divide and conquer of a tridiagonal matrix: its norm and scaling, the eigenpairs of a
// small one, a merge of two halves whole, and the parts of a merge: its deflation, the roots of its secular
// equation, and the order of the merged eigenvalues.
double dlanst_(const char* norm, const int* n, const double* d, const double* e, std::size_t normLength);
double dlamch_(const char* cmach, std::size_t cmachLength);
double dlamc3_(const double* a, const double* b);
void dlascl_(const char* type, const int* kl, const int* ku, const double* from, const double* to,
             const int* m, const int* n, double* a, const int* lda, int* info, std::size_t typeLength);
void dsteqr_(const char* compz, const int* n, double* d, double* e, double* z, const int* ldz, double* work,
             int* info, std::size_t compzLength);
void dlaed1_(const int* n, double* d, double* q, const int* ldq, int* indxq, double* rho, const int* cutpnt,
             double* work, int* iwork, int* info);
void dlaed2_(int* k, const int* n, const int* n1, double* d, double* q, const int* ldq, int* indxq,
             double* rho, double* z, double* dlamda, double* w, double* q2, int* indx, int* indxc, int* indxp,
             int* coltyp, int* info);
void dlaed3_(const int* k, const int* n, const int* n1, double* d, double* q, const int* ldq,
             const double* rho, double* dlamda, const double* q2, const int* indx, const int* ctot, double* w,
             double* s, int* info);
void dlaed4_(const int* n, const int* i, const double* d, const double* z, double* delta, const double* rho,
             double* dlam, int* info);
void dlamrg_(const int* n1, const int* n2, const double* a, const int* strd1, const int* strd2, int* index);
void dswap_(const int* n, double* x, const int* incx, double* y, const int* incy);
// The application of the reduction's orthogonal factor.
void dormtr_(const char* side, const char* uplo, const char* transpose, const int* m, const int* n,
             const double* a, const int* lda, const double* tau, double* c, const int* ldc, double* work,
             const int* workSize, int* info, std::size_t sideLength, std::size_t uploLength,
             std::size_t transposeLength);
// The unblocked QR factors of a panel, the triangle of a block of reflectors, its application from the left,
// and the block sizes that the library's own routines choose.
void dgeqr2_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, int* info);
void dlarft_(const char* direct, const char* storev, const int* n, const int* k, const double* v,
             const int* ldv, const double* tau, double* t, const int* ldt, std::size_t directLength,
             std::size_t storevLength);
void dlarfb_(const char* side, const char* trans, const char* direct, const char* storev, const int* m,
             const int* n, const int* k, const double* v, const int* ldv, const double* t, const int* ldt,
             double* c, const int* ldc, double* work, const int* ldwork, std::size_t sideLength,
             std::size_t transLength, std::size_t directLength, std::size_t storevLength);
int ilaenv_(const int* asked, const char* name, const char* opts, const int* n1, const int* n2, const int* n3,
            const int* n4, std::size_t nameLength, std::size_t optsLength);
// A Householder reflector, its application, and a column's norm.
void dlarfg_(const int* n, double* alpha, double* x, const int* step, double* tau);
void dlarf_(const char* side, const int* m, const int* n, const double* v, const int* step, const double* tau,
            double* c, const int* ldc, double* work, std::size_t sideLength);
double dnrm2_(const int* n, const double* x, const int* step);
// The QR factors of a triangle stacked on a pentagon (here another triangle), and the application of their Q.
void dtpqrt_(const int* m, const int* n, const int* l, const int* blockSize, double* a, const int* lda,
             double* b, const int* ldb, double* t, const int* ldt, double* work, int* info);
void dtpmqrt_(const char* side, const char* transpose, const int* m, const int* n, const int* k, const int* l,
              const int* blockSize, const double* v, const int* ldv, const double* t, const int* ldt,
              double* a, const int* lda, double* b, const int* ldb, double* work, int* info,
              std::size_t sideLength, std::size_t transposeLength);
}

namespace brevak {
namespace {

/// What a routine of the library is tuned by, as the library's own blocked routines ask it.
enum class Tuning : int {
    Block = 1,            ///< the columns of a panel
    Crossover = 3,        ///< the order below which the routine goes unblocked
    SmallestProblem = 9,  ///< the order of the least problem of a divide and conquer
};

/// The library's tuning of `routine` for a problem of `rows` x `columns`, as its blocked form would take it.
int libraryTuning(Tuning asked, const char* routine, const char* options, int rows, int columns = -1) {
    const int which = static_cast<int>(asked);
    const int unset = -1;
    return ilaenv_(&which, routine, options, &rows, &columns, &unset, &unset, std::strlen(routine),
                   std::strlen(options));
}

/// Set once, before the first call leaves only one thread: what the environment or the machine offers.
int& threadsForCores() {
    static int count = std::max(openblas_get_num_threads(), 1);
    return count;
}

/// The thread that owns every value: the first to ask for the count.
std::thread::id owningThread() {
    static const std::thread::id owner = std::this_thread::get_id();
    return owner;
}

/// Given by the user, the count holds whatever else the machine runs.
LimitedBy& limit() {
    static LimitedBy given =
        std::getenv("OPENBLAS_NUM_THREADS") != nullptr ? LimitedBy::Nothing : LimitedBy::FreeCores;
    return given;
}

/// The scopes whose threads are in force.
int engagedScopes = 0;
/// Of the scopes and the calls in blocks, as `mostThreadsTaken` gives it. The threads that join a call in
/// blocks after a watch of the cores note theirs from the call's thread, which may be a worker.
std::atomic<int> threadsTaken = 1;

int taken(int threads) {
    int before = threadsTaken.load();
    while (before < threads && !threadsTaken.compare_exchange_weak(before, threads)) {
    }
    return threads;
}
/// The calls that run on workers, which the owning thread counts.
int callsOnWorkers = 0;
/// The `OneLibraryThread` scopes in force on each thread.
thread_local int oneThreadScopes = 0;
/// OpenBLAS's threads that were each moved to a core of their own as they began, 1 where none were.
int libraryThreadsPlaced = 1;

/// Ends OpenBLAS's threads; the library begins them again for the next call that takes threads.
void endLibraryThreads() {
    blas_thread_shutdown_();
    libraryThreadsPlaced = 1;
}

/// Keeps OpenBLAS on one thread for as long as it lives, whatever the scopes around it took, and the
/// `UsingCores` scopes begun meanwhile on the same thread change nothing: for a call whose figures must not
/// follow the count of threads, as the library's sums do in many of its calls.
class OneLibraryThread {
public:
    OneLibraryThread() : before_(openblas_get_num_threads()) {
        ++oneThreadScopes;
        if (before_ != 1) openblas_set_num_threads(1);
    }
    ~OneLibraryThread() {
        --oneThreadScopes;
        if (before_ != 1) openblas_set_num_threads(before_);
    }
    OneLibraryThread(const OneLibraryThread&) = delete;
    OneLibraryThread& operator=(const OneLibraryThread&) = delete;

private:
    int before_;
};

/// Where `threads` take every core that the calling thread may run on, the cores that the others begin on:
/// one each, the calling thread's own left out. A thread begins on its creator's core, or beside another, and
/// the scheduler moved it to the idle one only after up to a fifth of a second, in which the two ran at half
/// their pace: a block of a least squares took half as long again, and the next count of the cores saw two
/// threads that waited. Empty where the threads are fewer than the cores, which the count does not name.
/// `own` is the core of the calling thread's work.
std::vector<int> coresForThreads(int threads, int own = sched_getcpu()) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (threads < 2 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) != threads)
        return {};
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed) && core != own) cores.push_back(core);
    }
    if (cores.size() + 1 < static_cast<std::size_t>(threads)) return {};
    return cores;
}

/// Moves the thread `thread` (the calling one where 0) onto `core` and then lets it run on the calling
/// thread's cores again, so that it begins there and stays while nothing else needs that core.
void beginOnCore(int core, pid_t thread = 0) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(thread, sizeof one, &one) == 0) sched_setaffinity(thread, sizeof allowed, &allowed);
}

/// The ids of this process's threads, in ascending order.
std::vector<pid_t> threadIds() {
    std::vector<pid_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string name = entry.path().filename().string();
        pid_t id = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), id).ec == std::errc()) ids.push_back(id);
    }
    std::ranges::sort(ids);
    return ids;
}

/// The threads that a call in blocks runs on: a count known as it begins, or, while the free cores are
/// watched, `eager` threads at once, the calling one among them, until the watch tells (`countedFrom`). Each
/// of the others that finds other work keeping it waiting for its core leaves after its block; once the
/// watch tells, those beyond the count leave after theirs, and where the count is larger, others join for
/// the blocks still left. The blocks follow the shape alone, so the figures are the same whenever threads
/// join or leave, and whether they do.
struct BlockThreads {
    int count = 1;
    std::optional<std::chrono::steady_clock::time_point> countedFrom;
    int eager = 1;
};

/// Runs the tasks 0 to `count` - 1 on up to `threads.count` threads, or as many as its watch counts: the
/// calling one and, where there is more than one task `ready` to begin, others of our own, which note their
/// end so that the next count of the free cores does not take them for other work. `done(task)`, called under
/// the pool's lock as a task ends, gives a task that this made ready, which goes first, or none. Each task
/// touches only what is its own, so that the figures do not depend on which thread took which, nor on how
/// many there were. The first failure ends the run, and is thrown again once every thread has stopped.
void runTasks(std::size_t count, std::deque<std::size_t> ready, BlockThreads threads,
              const std::function<void(std::size_t)>& run,
              const std::function<std::optional<std::size_t>(std::size_t)>& done) {
    const auto mostUseful = [&](int wanted) {
        return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 1)),
                                                      std::max<std::size_t>(ready.size(), 1)));
    };
    const int begun = mostUseful(threads.countedFrom ? threads.eager : threads.count);
    if (begun > 1) taken(begun);
    std::mutex mutex;
    std::condition_variable changed;
    std::condition_variable told;  ///< the scout's, which waits for the watch
    std::size_t finished = 0;
    bool stopped = count == 0;
    std::exception_ptr failure;
    // Of the threads that take tasks, the calling one included, and of them, how many are to leave.
    int taking = begun;
    int leaving = 0;
    std::atomic<bool> watching = threads.countedFrom.has_value();
    const auto stop = [&] {
        stopped = true;
        changed.notify_all();
        told.notify_all();
    };
    // The threads begun while the watch goes may leave; the calling thread and those begun after it stay.
    const auto work = [&](bool mayLeave) {
        std::unique_lock lock(mutex);
        bool hindered = false;
        // From its first task on: a thread may wait to begin on its core, as for the thread of the window's
        // events there, and be alone on it after that.
        std::optional<OwnTimes> from;
        while (true) {
            changed.wait(lock, [&] { return stopped || !ready.empty(); });
            if (stopped) return;
            if (mayLeave && (leaving > 0 || (hindered && watching))) {
                if (leaving > 0) --leaving;
                --taking;
                changed.notify_one();  // the task that woke this thread is another's
                return;
            }
            const std::size_t task = ready.front();
            ready.pop_front();
            lock.unlock();
            if (mayLeave && !from && watching) from = ownTimes();
            try {
                run(task);
            } catch (...) {
                lock.lock();
                failure = std::current_exception();
                stop();
                return;
            }
            if (from && watching) hindered = keptWaiting(*from);
            lock.lock();
            if (++finished == count) {
                stop();
                return;
            }
            if (const std::optional<std::size_t> next = done(task)) {
                ready.push_front(*next);
                changed.notify_one();
            }
        }
    };
    const int callerCore = sched_getcpu();
    // Each of `helpers` begins on the core that `cores` gives it, where they take every core.
    const auto begin = [&](std::vector<std::jthread>& into, int first, int helpers,
                           const std::vector<int>& cores, bool mayLeave) {
        try {
            for (int thread = first; thread < first + helpers; ++thread) {
                into.emplace_back([&, thread, mayLeave] {
                    if (!cores.empty()) beginOnCore(cores[static_cast<std::size_t>(thread)]);
                    work(mayLeave);
                    noteEndingThread();
                });
            }
        } catch (const std::system_error&) {
            // Fewer threads take the tasks.
        }
    };
    const std::vector<int> cores = coresForThreads(begun, callerCore);
    std::vector<std::jthread> others;
    begin(others, 0, begun - 1, cores, threads.countedFrom.has_value());
    if (threads.countedFrom) {
        // The watch goes on while the threads begun take the first blocks; a scout waits for it, and where it
        // finds fewer cores free than threads that take tasks, lets the others go, and where it finds more,
        // takes blocks on one of them and begins threads for the rest.
        try {
            others.emplace_back([&] {
                {
                    std::unique_lock lock(mutex);
                    if (told.wait_until(lock, *threads.countedFrom, [&] { return stopped; })) {
                        noteEndingThread();
                        return;
                    }
                }
                const int counted = std::min(threadsForCores(), freeCores());
                // The threads begun here read their cores as they begin, and are joined before these go.
                std::vector<int> joinedCores;
                std::vector<std::jthread> joined;
                {
                    const std::lock_guard lock(mutex);
                    watching = false;
                    leaving = std::max(taking - counted, 0);
                    const int more = stopped ? 0 : std::min(counted - taking, static_cast<int>(ready.size()));
                    if (more > 0) {
                        taken(taking + more);
                        // Where the calling thread alone took tasks, each thread begins on a core of its own.
                        if (taking == 1) joinedCores = coresForThreads(1 + more, callerCore);
                        taking += more;
                        begin(joined, 1, more - 1, joinedCores, false);
                        if (!joinedCores.empty()) beginOnCore(joinedCores[0]);
                    } else {
                        noteEndingThread();
                        return;
                    }
                }
                work(false);
                noteEndingThread();
            });
        } catch (const std::system_error&) {
            // The calling thread and those begun take every task.
        }
    }
    work(false);
    for (std::jthread& other : others) other.join();
    if (failure) std::rethrow_exception(failure);
}

/// Whether a product of a middling size gains from threads on this machine, as measured on the calls made:
/// from `UsingCores::leastWork` up to `UsingCores::longWork`, a few milliseconds on one core, the threads'
/// start and meeting can cost more than they save, by how fast the cores and their caches are (a DENFIS
/// rule's pseudo-inverse, of 220^3 multiply-adds, took longer on three threads than on one). Each size,
/// to a power of two, keeps the time per multiply-add of its calls on one thread and with threads, as a
/// running mean, and takes threads only while they are the faster; its first calls try each, and one call
/// in 32 tries the other way again, as the machine's load changes. A call made meanwhile off the owning
/// thread, or with a count that OPENBLAS_NUM_THREADS gives, is not measured. The products that take threads
/// give the same figures on any count, so the choice moves no result.
class MeasuredThreads {
public:
    static constexpr int firstSize = 22;          ///< log2 of UsingCores::leastWork(CallKind::Product)
    static constexpr int sizes = 26 - firstSize;  ///< up to UsingCores::longWork

    /// The size of a call of `work`, or -1 where the threads are not measured.
    static int sizeOf(double work) {
        if (work < UsingCores::leastWork(CallKind::Product) || work >= UsingCores::longWork) return -1;
        return std::clamp(std::ilogb(work) - firstSize, 0, sizes - 1);
    }

    bool threadsPay(int size) {
        Size& measured = sizes_[static_cast<std::size_t>(size)];
        constexpr int tries = 3;
        if (measured.alone.calls < tries) return false;
        if (measured.threaded.calls < tries) return true;
        const bool faster = measured.threaded.secondsPerWork < measured.alone.secondsPerWork;
        constexpr int retryEvery = 32;
        return ++measured.sinceRetry % retryEvery == 0 ? !faster : faster;
    }

    void note(int size, bool threaded, double secondsPerWork) {
        Size& measured = sizes_[static_cast<std::size_t>(size)];
        Mean& mean = threaded ? measured.threaded : measured.alone;
        constexpr double weight = 0.25;
        mean.secondsPerWork =
            mean.calls++ == 0 ? secondsPerWork : (1 - weight) * mean.secondsPerWork + weight * secondsPerWork;
    }

private:
    struct Mean {
        int calls = 0;
        double secondsPerWork = 0;
    };
    struct Size {
        Mean alone;
        Mean threaded;
        int sinceRetry = 0;
    };
    std::array<Size, sizes> sizes_{};
};

/// Of the owning thread, the only one whose calls take threads: the products whose threads are OpenBLAS's
/// (`UsingCores`), and those in blocks on threads of our own.
MeasuredThreads libraryThreads;
MeasuredThreads blockThreads;

/// The threads that a call split into `blocks` that meet once runs them on: the count that
/// OPENBLAS_NUM_THREADS gives, or else one per core free for it as it begins, where it has blocks; one off
/// the owning thread, or while a call runs on a worker. A count of the cores is worth waiting for from
/// `worthWatching` multiply-adds on. The figures are the same whatever the count.
int threadsForBlocks(arma::uword blocks, double multiplyAdds, double worthWatching) {
    if (blocks < 2 || threadsForCores() == 1 || std::this_thread::get_id() != owningThread() ||
        callsOnWorkers > 0)
        return 1;
    if (limit() != LimitedBy::FreeCores) return taken(threadsForCores());
    return taken(std::min(threadsForCores(), freeCores(multiplyAdds >= worthWatching)));
}

/// As `threadsForBlocks`, but where the count must wait for a watch of the cores, the call begins at once:
/// on a thread per core that it may use where a block is short (`shortBlock` multiply-adds at most), each of
/// which leaves after its block where other work keeps it waiting, or else on its own thread alone; the count
/// then sets the threads for the blocks left.
BlockThreads threadsJoiningBlocks(arma::uword blocks, double multiplyAdds, double worthWatching,
                                  double shortBlock) {
    if (blocks < 2 || threadsForCores() == 1 || std::this_thread::get_id() != owningThread() ||
        callsOnWorkers > 0)
        return {1};
    if (limit() != LimitedBy::FreeCores) return {taken(threadsForCores())};
    if (multiplyAdds < worthWatching) return {taken(std::min(threadsForCores(), freeCores(false)))};
    const FreeCoresNow now = freeCoresNow();
    if (now.countedFrom)
        return {1, now.countedFrom,
                multiplyAdds / static_cast<double>(blocks) <= shortBlock ? threadsForCores() : 1};
    return {taken(std::min(threadsForCores(), now.count))};
}

/// The count of blocks that balances up to 8 threads: they take four each, and a thread that other work slows
/// down holds up the end by a small block only.
constexpr arma::uword balancedBlocks = 32;

/// The blocks that the `outputs` (rows or columns of the result) of a product of `multiplyAdds` are split
/// into, from its shape alone, so that its figures are the same on any count of threads, one included. Below
/// a product's least work for threads (2^22) it is one block, the whole call as the library makes it; else
/// as many as leave each block 2^20 multiply-adds, so that the library's own blocking within it keeps its
/// pace, and `leastOutputs`, up to `balancedBlocks`.
arma::uword outputBlocks(arma::uword outputs, double multiplyAdds, arma::uword leastOutputs) {
    if (multiplyAdds < UsingCores::leastWork(CallKind::Product)) return 1;
    constexpr double leastBlockWork = 1 << 20;
    const auto byWork = static_cast<arma::uword>(std::min(multiplyAdds / leastBlockWork, 1e9));
    return std::max<arma::uword>(std::min({byWork, outputs / leastOutputs, balancedBlocks}), 1);
}

/// A multiple of the groups of rows or columns that the library's kernels take at once, 4 to 16.
constexpr arma::uword outputGrain = 16;

/// Calls `block(index, first, count)` for each of the `blocks` of `extent` rows, columns or terms of a call
/// of `multiplyAdds`, each a call of the library on one thread, run by up to a thread per free core. The
/// blocks come from the shape alone (`outputBlocks`), and so do the figures: the same bits on any count of
/// threads. Each block but the last begins and ends at a multiple of `outputGrain`, as the library's own
/// groups do, so that each output of a block of outputs is summed in the order of the whole call on one
/// thread: the figures are those of that call too.
void inBlocks(arma::uword extent, arma::uword blocks, double multiplyAdds, Progress& progress,
              const std::function<void(std::size_t index, arma::uword first, arma::uword count)>& block) {
    if (extent == 0) return;
    const int size = blocks > 1 && limit() == LimitedBy::FreeCores && threadsForCores() > 1 &&
                             std::this_thread::get_id() == owningThread() && callsOnWorkers == 0
                         ? MeasuredThreads::sizeOf(multiplyAdds)
                         : -1;
    const int threads = size < 0 || blockThreads.threadsPay(size)
                            ? threadsForBlocks(blocks, multiplyAdds, UsingCores::worthWatching)
                            : 1;
    const auto begun = std::chrono::steady_clock::now();
    // The grains shared out evenly, the last one cut short where the extent ends within it.
    const arma::uword grains = (extent + outputGrain - 1) / outputGrain;
    const auto bound = [&](std::size_t index) {
        return std::min(extent, grains * index / blocks * outputGrain);
    };
    const OneLibraryThread oneThread;
    largeCall(multiplyAdds, progress, [&] {
        std::deque<std::size_t> ready(blocks);
        std::iota(ready.begin(), ready.end(), std::size_t{0});
        runTasks(
            blocks, std::move(ready), {threads},
            [&](std::size_t index) { block(index, bound(index), bound(index + 1) - bound(index)); },
            [](std::size_t) { return std::nullopt; });
    });
    if (size >= 0) {
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begun;
        blockThreads.note(size, threads > 1, seconds.count() / multiplyAdds);
    }
}

/// `inBlocks` for blocks of the `outputs` of a product, at least `leastOutputs` of them a block, a multiple
/// of the grain: the least that repays a call of its own.
void inOutputBlocks(arma::uword outputs, double multiplyAdds, arma::uword leastOutputs, Progress& progress,
                    const std::function<void(arma::uword first, arma::uword count)>& block) {
    inBlocks(outputs, outputBlocks(outputs, multiplyAdds, leastOutputs), multiplyAdds, progress,
             [&](std::size_t, arma::uword first, arma::uword count) { block(first, count); });
}

/// C = factor A op(B) + keep C, of `rows` x `columns` by `depth`, with op(B) = B or B' as `transposeB` says.
/// Each block reads the whole of one factor or of C again, so the blocks go along the side whose other
/// operand is the smallest: rows, where B is, columns, where A is, or else the depth, where C is: then each
/// block's product goes into a matrix of its own, and these are added to C one after another in the order of
/// the blocks. On one thread, 500 x 250 by 5000 in 8 blocks of rows took 1.17 times as long as one call, in
/// 8 blocks of the depth 0.99 times. Blocks of 64 rows or columns at least, and of 512 terms of the depth.
void productInBlocks(const char* transposeB, arma::uword rows, arma::uword columns, arma::uword depth,
                     double factor, const double* a, const double* b, arma::uword bOrder, double keep,
                     double* c, Progress& progress) {
    if (rows == 0 || columns == 0) return;
    const auto order = static_cast<arma::blas_int>(rows);
    const auto blasBOrder = static_cast<arma::blas_int>(bOrder);
    const bool bTransposed = *transposeB == 'T';
    const double work = static_cast<double>(rows) * static_cast<double>(columns) * static_cast<double>(depth);
    const double sizeOfA = static_cast<double>(rows) * static_cast<double>(depth);
    const double sizeOfB = static_cast<double>(depth) * static_cast<double>(columns);
    // A block's own C is written and then read again.
    const double sizeOfC = 2 * static_cast<double>(rows) * static_cast<double>(columns);
    constexpr arma::uword leastOutputs = 4 * outputGrain;
    constexpr arma::uword leastDepth = 32 * outputGrain;
    const auto call = [&](arma::blas_int blockRows, arma::blas_int blockColumns, arma::blas_int blockDepth,
                          const double* blockA, const double* blockB, double blockKeep, double* blockC,
                          arma::blas_int cOrder) {
        arma::blas::gemm("N", transposeB, &blockRows, &blockColumns, &blockDepth, &factor, blockA, &order,
                         blockB, &blasBOrder, &blockKeep, blockC, &cOrder);
    };
    const auto rowCount = static_cast<arma::blas_int>(rows);
    const auto columnCount = static_cast<arma::blas_int>(columns);
    const auto depthCount = static_cast<arma::blas_int>(depth);
    if (sizeOfC < std::min(sizeOfA, sizeOfB)) {
        const arma::uword blocks = outputBlocks(depth, work, leastDepth);
        if (blocks > 1) {
            std::vector<arma::mat> parts(blocks);
            inBlocks(depth, blocks, work, progress,
                     [&](std::size_t index, arma::uword first, arma::uword count) {
                         parts[index].set_size(rows, columns);
                         call(rowCount, columnCount, static_cast<arma::blas_int>(count), a + first * rows,
                              b + (bTransposed ? first * bOrder : first), 0, parts[index].memptr(), rowCount);
                     });
            arma::mat sum(c, rows, columns, false, true);
            if (keep == 0)
                sum.zeros();
            else if (keep != 1)
                sum *= keep;
            for (const arma::mat& part : parts) sum += part;
            return;
        }
    }
    const bool byRows = sizeOfB <= sizeOfA;
    inOutputBlocks(byRows ? rows : columns, work, leastOutputs, progress,
                   [&](arma::uword first, arma::uword count) {
                       if (byRows) {
                           call(static_cast<arma::blas_int>(count), columnCount, depthCount, a + first, b,
                                keep, c + first, rowCount);
                       } else {
                           call(rowCount, static_cast<arma::blas_int>(count), depthCount, a,
                                b + (bTransposed ? first : first * bOrder), keep, c + first * rows, rowCount);
                       }
                   });
}

arma::mat notANumber(arma::uword rows, arma::uword columns) {
    return arma::mat(rows, columns, arma::fill::value(arma::datum::nan));
}

double cube(arma::uword size) {
    const auto value = static_cast<double>(size);
    return value * value * value;
}

/// The matrix of a system: `a`, or [1 a] where `ones` says, which is then never formed whole: each block of
/// its rows is made where it is factored, on that block's thread.
struct SystemMatrix {
    // NOLINTNEXTLINE(google-explicit-constructor): a matrix stands for itself
    SystemMatrix(const arma::mat& matrix, bool onesBefore = false) : a(matrix), ones(onesBefore) {}

    arma::uword rows() const { return a.n_rows; }
    arma::uword columns() const { return a.n_cols + (ones ? 1 : 0); }
    double elements() const { return static_cast<double>(rows()) * static_cast<double>(columns()); }

    /// The rows `first` to `last`, a matrix of their own.
    arma::mat rowsOf(arma::uword first, arma::uword last) const {
        if (!ones) return a.rows(first, last);
        arma::mat block(last - first + 1, columns(), arma::fill::none);
        block.col(0).ones();
        block.tail_cols(a.n_cols) = a.rows(first, last);
        return block;
    }
    arma::mat whole() const { return ones ? arma::join_rows(arma::ones(a.n_rows), a) : a; }

    const arma::mat& a;
    bool ones;
};

arma::mat solveSquare(const arma::mat& a, const arma::mat& b, Progress& progress) {
    auto order = static_cast<arma::blas_int>(a.n_rows);
    arma::blas_int factored = 0;
    std::vector<arma::blas_int> pivots(a.n_rows);
    arma::mat factors;
    double condition = 0;
    // The reciprocal condition comes from the same factors, so it belongs to their call.
    largeCall({cube(a.n_rows) / 3, CallKind::Factorisation}, progress, [&] {
        factors = a;  // a copy of a large system takes a while of its own
        char norm = '1';
        std::vector<double> work(4 * a.n_rows);
        std::vector<arma::blas_int> integers(a.n_rows);
        const double size = arma::lapack::lange(&norm, &order, &order, factors.memptr(), &order, work.data());
        arma::lapack::getrf(&order, &order, factors.memptr(), &order, pivots.data(), &factored);
        if (factored != 0) return;
        arma::blas_int estimated = 0;
        arma::lapack::gecon(&norm, &order, factors.memptr(), &order, &size, &condition, work.data(),
                            integers.data(), &estimated);
        if (estimated != 0) condition = 0;
    });
    arma::mat x = b;
    if (factored == 0) {
        // The solves of the right-hand sides, in blocks of sides, each solved whole by one thread: the
        // library's threads would split their sums.
        // Each block reads the whole of the factors again, so blocks of 64 sides at least.
        inOutputBlocks(x.n_cols, static_cast<double>(a.n_elem) * static_cast<double>(b.n_cols),
                       4 * outputGrain, progress, [&](arma::uword first, arma::uword count) {
                           char plain = 'N';
                           auto blockSides = static_cast<arma::blas_int>(count);
                           arma::blas_int solved = 0;
                           arma::lapack::getrs(&plain, &order, &blockSides, factors.memptr(), &order,
                                               pivots.data(), x.colptr(first), &order, &solved);
                       });
    }
    if (factored != 0 || condition < arma::datum::eps)
        std::cout << "Warning: Matrix is singular to working precision.\n";
    return factored == 0 ? x : notANumber(a.n_cols, b.n_cols);
}

/// Applies the reflectors on the calling thread's terms, in no scope of its own.
void reflect(const char* side, const char* transpose, const arma::mat& reflectors, const arma::vec& scales,
             arma::mat& matrix) {
    if (matrix.is_empty() || scales.is_empty()) return;
    const int rows = static_cast<int>(matrix.n_rows);
    const int columns = static_cast<int>(matrix.n_cols);
    const int count = static_cast<int>(scales.n_elem);
    const int order = static_cast<int>(reflectors.n_rows);
    constexpr int blockSize = 64;
    int workSize = (std::max(rows, columns) + blockSize + 1) * (blockSize + 2);
    std::vector<double> work(static_cast<std::size_t>(workSize));
    int info = 0;
    dormqr_(side, transpose, &rows, &columns, &count, reflectors.memptr(), &order, scales.memptr(),
            matrix.memptr(), &rows, work.data(), &workSize, &info, 1, 1);
}

}  // namespace

void inBlocksOfItems(arma::uword extent, double multiplyAdds, arma::uword leastItems, Progress& progress,
                     const std::function<void(arma::uword first, arma::uword count)>& block) {
    inOutputBlocks(extent, multiplyAdds, std::max(leastItems, outputGrain), progress, block);
}

namespace {

/// The progress of a task apart from the windows: it shows nothing, and its pulse throws once the long call
/// that the task is part of is given up.
class TaskProgress : public Progress {
public:
    void pulse() override {
        if (longCallAbandoned()) throw Cancelled{};
    }
};

}  // namespace

bool tasksApart(std::size_t count, double multiplyAdds, Progress& progress,
                const std::function<void(std::size_t index, Progress& own)>& task) {
    if (count < 2 || multiplyAdds < UsingCores::longWork) return false;
    // The tasks meet only as they end, so one that shares its core with other work holds up no other: where
    // the cores must be watched first, a thread per core begins at once, and each leaves after its task
    // where other work keeps it waiting.
    const BlockThreads threads =
        threadsJoiningBlocks(count, multiplyAdds, UsingCores::worthWatching, arma::datum::inf);
    if (threads.count < 2 && !threads.countedFrom) return false;
    // The tasks' library calls keep to one thread, whichever thread runs them: no scope begun meanwhile
    // changes the library's count.
    const OneLibraryThread oneThread;
    const CallOnWorkerThread apart;
    progress.runLong([&] {
        const std::atomic<bool>* abandoned = longCallFlag();
        std::deque<std::size_t> ready(count);
        std::iota(ready.begin(), ready.end(), std::size_t{0});
        try {
            runTasks(
                count, std::move(ready), threads,
                [&](std::size_t index) {
                    std::optional<AbandonableCall> marked;
                    if (abandoned != nullptr) marked.emplace(*abandoned);
                    TaskProgress own;
                    task(index, own);
                },
                [](std::size_t) { return std::nullopt; });
        } catch (const Cancelled&) {
            // Given up by the windows: runLong unwinds the run.
        }
    });
    return true;
}

void applyReflectors(const char* side, const char* transpose, const arma::mat& reflectors,
                     const arma::vec& scales, arma::mat& matrix) {
    // The reflectors are applied a block at a time, and each block is formed column by column.
    const UsingCores cores(
        {static_cast<double>(matrix.n_elem) * static_cast<double>(scales.n_elem), CallKind::Factorisation});
    reflect(side, transpose, reflectors, scales, matrix);
}

void addProduct(arma::mat& sum, double factor, const arma::mat& a, const arma::mat& b, arma::uword first,
                arma::uword count, Progress& progress) {
    if (a.n_rows != sum.n_rows || a.n_cols != b.n_rows || b.n_cols != sum.n_cols || first + count > b.n_cols)
        throw std::logic_error("Matrix dimensions must agree.");
    if (a.n_cols == 0) return;  // nothing to add, and BLAS refuses empty strides
    productInBlocks("N", a.n_rows, count, a.n_cols, factor, a.memptr(), b.memptr() + first * b.n_rows,
                    b.n_rows, 1, sum.memptr() + first * sum.n_rows, progress);
}

arma::mat product(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_cols != b.n_rows) throw std::logic_error("Matrix dimensions must agree.");
    // Every block writes its part whole, so the result is not filled first (Armadillo fills it with zeros
    // otherwise).
    arma::mat result(a.n_rows, b.n_cols, arma::fill::none);
    if (a.n_cols == 0) return result.zeros();
    productInBlocks("N", a.n_rows, b.n_cols, a.n_cols, 1, a.memptr(), b.memptr(), b.n_rows, 0,
                    result.memptr(), progress);
    return result;
}

void productInto(arma::mat& result, const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_cols != b.n_rows || result.n_rows != a.n_rows || result.n_cols < b.n_cols)
        throw std::logic_error("Matrix dimensions must agree.");
    if (a.n_cols == 0) {
        result.head_cols(b.n_cols).zeros();
        return;
    }
    productInBlocks("N", a.n_rows, b.n_cols, a.n_cols, 1, a.memptr(), b.memptr(), b.n_rows, 0,
                    result.memptr(), progress);
}

arma::mat timesTransposed(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_cols != b.n_cols) throw std::logic_error("Matrix dimensions must agree.");
    arma::mat product(a.n_rows, b.n_rows, arma::fill::zeros);
    if (a.n_cols == 0) return product;
    productInBlocks("T", a.n_rows, b.n_rows, a.n_cols, 1, a.memptr(), b.memptr(), b.n_rows, 0,
                    product.memptr(), progress);
    return product;
}

namespace {

/// `matrix` (or its transpose, with `transpose` "T") times `vector`, in blocks of the entries of the result,
/// each summed whole by one call, in blocks of at least `leastEntries`.
/// Entries `first` to `first` + `count` - 1 of `values` := `keep` times themselves + `factor` times the first
/// `columns` columns of `matrix`, or their transpose, times `vector`: one call of the library for the block.
void timesVectorBlock(const char* transpose, double factor, const arma::mat& matrix, arma::uword columns,
                      const arma::vec& vector, double keep, arma::vec& values, arma::uword first,
                      arma::uword count) {
    const bool transposed = *transpose == 'T';
    const auto order = static_cast<arma::blas_int>(matrix.n_rows);
    // The block's rows of the matrix, or its columns when transposed.
    const auto blockRows = static_cast<arma::blas_int>(transposed ? matrix.n_rows : count);
    const auto blockColumns = static_cast<arma::blas_int>(transposed ? count : columns);
    const double* start = transposed ? matrix.colptr(first) : matrix.memptr() + first;
    const arma::blas_int step = 1;
    arma::blas::gemv(transpose, &blockRows, &blockColumns, &factor, start, &order, vector.memptr(), &step,
                     &keep, values.memptr() + first, &step);
}

arma::vec matrixTimesVector(const char* transpose, const arma::mat& matrix, const arma::vec& vector,
                            arma::uword leastEntries, Progress& progress) {
    const bool transposed = *transpose == 'T';
    if ((transposed ? matrix.n_rows : matrix.n_cols) != vector.n_elem)
        throw std::logic_error("Matrix dimensions must agree.");
    const arma::uword entries = transposed ? matrix.n_cols : matrix.n_rows;
    arma::vec values(entries, arma::fill::zeros);
    if (values.is_empty() || vector.is_empty()) return values;
    inOutputBlocks(entries, static_cast<double>(matrix.n_elem), leastEntries, progress,
                   [&](arma::uword first, arma::uword count) {
                       timesVectorBlock(transpose, 1, matrix, matrix.n_cols, vector, 0, values, first, count);
                   });
    return values;
}

}  // namespace

namespace {

/// The blocks of a step of a team, from its shape alone: of at least 2^15 multiply-adds (a few microseconds,
/// against a meeting of the team's threads of about one) and `leastItems`, at most 16.
arma::uword stepBlocks(arma::uword extent, double multiplyAdds, arma::uword leastItems) {
    constexpr double leastBlockWork = 1 << 15;
    constexpr arma::uword mostBlocks = 16;
    const auto byWork = static_cast<arma::uword>(std::min(multiplyAdds / leastBlockWork, 1e9));
    return std::max<arma::uword>(std::min({byWork, extent / leastItems, mostBlocks}), 1);
}

/// The bound before block `index` of `extent` items in `blocks`, the grains shared out evenly.
arma::uword evenBound(arma::uword extent, arma::uword blocks, arma::uword index) {
    const arma::uword grains = (extent + outputGrain - 1) / outputGrain;
    return std::min(extent, grains * index / blocks * outputGrain);
}

/// A team's products of a matrix and a vector go in blocks of so many entries at least. A block of rows
/// reads each column in pieces: on one thread 3 blocks of 1000 x 1000 took 1.27 times as long as one call,
/// 16 blocks 1.5 times, where blocks of columns cost nothing. So few blocks of rows.
constexpr arma::uword leastRowsOfAProduct = 16 * outputGrain;
constexpr arma::uword leastColumnsOfAProduct = 4 * outputGrain;

/// The bounds of the `blocks` blocks of a step of `extent` items, the last the extent: the grains shared out
/// evenly, or, where `blockWork(first, end)` gives the work of the items from `first` to before `end`, so
/// that the most work of a block is within a thousandth of the least that bounds at multiples of the grain
/// allow.
std::vector<arma::uword> stepBounds(
    arma::uword extent, arma::uword blocks,
    const std::function<double(arma::uword first, arma::uword end)>& blockWork) {
    const arma::uword grains = (extent + outputGrain - 1) / outputGrain;
    const auto boundOf = [&](arma::uword grain) { return std::min(extent, grain * outputGrain); };
    std::vector<arma::uword> bounds(blocks + 1, extent);
    bounds[0] = 0;
    if (!blockWork) {
        // The grains shared out evenly, as the products' blocks share them.
        for (arma::uword index = 1; index < blocks; ++index) bounds[index] = evenBound(extent, blocks, index);
    } else {
        // The least most work of a block, to a thousandth of the whole, for which blocks that each take as
        // many grains as it allows cover the extent; a bound is never less than the grain after the last.
        const auto fill = [&](double most) {
            arma::uword grain = 0;
            for (arma::uword index = 1; index <= blocks; ++index) {
                arma::uword low = grain + 1;
                arma::uword high = grains;
                while (low < high) {
                    const arma::uword middle = (low + high + 1) / 2;
                    if (blockWork(boundOf(grain), boundOf(middle)) <= most)
                        low = middle;
                    else
                        high = middle - 1;
                }
                grain = std::min(low, grains);
                bounds[index] = boundOf(grain);
            }
            return grain >= grains;
        };
        double least = 0;
        double most = blockWork(0, extent);
        for (int halving = 0; halving < 10; ++halving) {
            const double middle = (least + most) / 2;
            (fill(middle) ? most : least) = middle;
        }
        fill(most);
        bounds[blocks] = extent;
    }
    return bounds;
}

/// What a block of a team's product of a square upper triangle of `order` reads, as its work: its rows from
/// the column of its first on, or, of the transpose, its columns down to the row of its last.
std::function<double(arma::uword, arma::uword)> upperBlockWork(bool transposed, arma::uword order) {
    return [transposed, order](arma::uword first, arma::uword end) {
        const auto count = static_cast<double>(end - first);
        return count * static_cast<double>(transposed ? end : order - first);
    };
}

/// How long a count of the free cores stands for, as `freeCores` keeps it.
constexpr auto countStands = std::chrono::milliseconds(20);

}  // namespace

struct StepTeam::Shared {
    /// The step under way: its number from bit 32, its count of blocks from bit 16, and the next block to
    /// take.
    std::atomic<std::uint64_t> claim{0};
    std::atomic<std::uint64_t> done{0};
    /// Of the step under way, valid for as long as one of its blocks is not done.
    const std::function<void(std::size_t)>* run = nullptr;
    std::uint64_t step = 0;
    /// The threads that take blocks, the owning one included; the others wait for a core.
    std::atomic<int> active{1};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable woken;
    std::vector<std::jthread> others;  ///< the team but the thread of control
    double work = 0;
    bool teamed = false;
    std::chrono::steady_clock::time_point counted;
    std::optional<OneLibraryThread> oneThread;
    Progress* progress = nullptr;

    /// Takes the blocks of the step that `claimed` shows, one at a time, until none is left, calling
    /// `between` after each, if given.
    void takeBlocks(std::uint64_t claimed, const std::function<void()>& between = {}) {
        const std::uint64_t number = claimed >> 32;
        while (claimed >> 32 == number && (claimed & 0xffff) < ((claimed >> 16) & 0xffff)) {
            if (claim.compare_exchange_weak(claimed, claimed + 1, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
                (*run)(static_cast<std::size_t>(claimed & 0xffff));
                done.fetch_add(1, std::memory_order_release);
                if (between) between();
                claimed = claim.load(std::memory_order_acquire);
            }
        }
    }

    /// The part of the team's thread `index`, from 1: the blocks of each step while its core is free.
    void takePart(int index) {
        std::uint64_t seen = claim.load(std::memory_order_acquire) >> 32;
        int spins = 0;
        while (!stopping.load(std::memory_order_acquire)) {
            if (index >= active.load(std::memory_order_acquire)) {
                std::unique_lock lock(mutex);
                woken.wait(lock, [&] { return stopping.load() || index < active.load(); });
                continue;
            }
            const std::uint64_t claimed = claim.load(std::memory_order_acquire);
            if (claimed >> 32 != seen) {
                seen = claimed >> 32;
                takeBlocks(claimed);
                spins = 0;
            } else if (++spins % 256 == 0) {
                // Other work that shares the core gets it meanwhile.
                std::this_thread::yield();
            }
        }
        noteEndingThread();
    }

    /// Counts the free cores again once the last count no longer stands, and gives the team as many threads.
    void recount() {
        const auto now = std::chrono::steady_clock::now();
        if (!teamed || now - counted < countStands) return;
        counted = now;
        const int threads = threadsForBlocks(2, work, UsingCores::worthWatching);
        // OpenBLAS's threads go on spinning for a while after a call that took them, and the scheduler puts
        // them beside the team's on the cores that the team takes: so they are ended as the team begins.
        if (threads > 1 && others.empty()) endLibraryThreads();
        try {
            while (static_cast<int>(others.size()) + 1 < threads) {
                const int index = static_cast<int>(others.size()) + 1;
                others.emplace_back([this, index] { takePart(index); });
            }
        } catch (const std::system_error&) {
            // Fewer threads take the blocks.
        }
        const int most = std::min(threads, static_cast<int>(others.size()) + 1);
        if (most == active.load()) return;
        {
            const std::lock_guard lock(mutex);
            active.store(most, std::memory_order_release);
        }
        woken.notify_all();
    }
};

StepTeam::StepTeam(double multiplyAdds, Progress& progress) : shared_(std::make_unique<Shared>()) {
    shared_->work = multiplyAdds;
    shared_->progress = &progress;
    shared_->teamed = multiplyAdds >= UsingCores::leastWork(CallKind::Product);
    if (!shared_->teamed) return;
    shared_->oneThread.emplace();
    shared_->counted = std::chrono::steady_clock::now() - countStands;
    shared_->recount();
}

StepTeam::~StepTeam() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping.store(true, std::memory_order_release);
    }
    shared_->woken.notify_all();
    for (std::jthread& other : shared_->others) other.join();
}

void StepTeam::inBlocks(arma::uword extent, double multiplyAdds, arma::uword leastItems,
                        const std::function<void(arma::uword first, arma::uword count)>& block) {
    inBlocks(extent, multiplyAdds, leastItems, {}, block);
}

void StepTeam::inBlocks(arma::uword extent, double multiplyAdds, arma::uword leastItems,
                        const std::function<double(arma::uword first, arma::uword end)>& blockWork,
                        const std::function<void(arma::uword first, arma::uword count)>& block) {
    if (extent == 0) return;
    const arma::uword blocks = stepBlocks(extent, multiplyAdds, std::max(leastItems, outputGrain));
    shared_->recount();
    if (blocks == 1 || (shared_->active.load() == 1 && multiplyAdds < UsingCores::longWork))
        return block(0, extent);
    const std::vector<arma::uword> bounds = stepBounds(extent, blocks, blockWork);
    const std::function<void(std::size_t)> run = [&](std::size_t index) {
        if (bounds[index + 1] > bounds[index]) block(bounds[index], bounds[index + 1] - bounds[index]);
    };
    runBlocks(blocks, multiplyAdds, run);
}

void StepTeam::forEachItem(arma::uword count, double multiplyAdds,
                           const std::function<void(arma::uword index)>& item) {
    if (count == 0) return;
    const arma::uword blocks = stepBlocks(count, multiplyAdds, 1);
    const auto bound = [&](std::size_t index) { return count * index / blocks; };
    const std::function<void(std::size_t)> run = [&](std::size_t index) {
        for (arma::uword each = bound(index); each < bound(index + 1); ++each) item(each);
    };
    shared_->recount();
    runBlocks(blocks, multiplyAdds, run);
}

void StepTeam::runBlocks(std::size_t blocks, double multiplyAdds,
                         const std::function<void(std::size_t)>& run) {
    Shared& shared = *shared_;
    // A step that can outlast a repaint handles events between its blocks.
    const bool outlasts = multiplyAdds >= UsingCores::longWork;
    const std::function<void()> handleEvents = [&] { shared.progress->pulse(); };
    if (blocks == 1 || (shared.active.load() == 1 && !outlasts)) {
        for (std::size_t index = 0; index < blocks; ++index) run(index);
        return;
    }
    if (shared.active.load() == 1) {
        for (std::size_t index = 0; index < blocks; ++index) {
            run(index);
            handleEvents();
        }
        return;
    }
    shared.run = &run;
    shared.done.store(0, std::memory_order_relaxed);
    const std::uint64_t claimed = (++shared.step << 32) | (blocks << 16);
    shared.claim.store(claimed, std::memory_order_release);
    // Whatever a pulse throws, the others take the blocks left, and end them before `run` ends.
    struct AllDone {
        const std::atomic<std::uint64_t>& done;
        std::uint64_t blocks;
        ~AllDone() {
            while (done.load(std::memory_order_acquire) < blocks) {
            }
        }
    } const allDone{shared.done, blocks};
    shared.takeBlocks(claimed, outlasts ? handleEvents : std::function<void()>());
    while (shared.done.load(std::memory_order_acquire) < blocks) {
        if (outlasts) handleEvents();
    }
}

namespace {

/// `upper`, square and zero below its diagonal, times `vector`, or its transpose times it, on `team`. A block
/// of rows that `copies` holds reads its copy, which begins at the block's first column.
arma::vec upperTimesOn(StepTeam& team, const char* transpose, const arma::mat& upper, const arma::vec& vector,
                       const std::function<const arma::mat*(arma::uword first, arma::uword rows)>& copies) {
    const bool transposed = *transpose == 'T';
    const arma::uword order = upper.n_rows;
    if (upper.n_cols != order || vector.n_elem != order)
        throw std::logic_error("Matrix dimensions must agree.");
    arma::vec values(order, arma::fill::zeros);
    if (order == 0) return values;
    const arma::uword leastEntries = transposed ? leastColumnsOfAProduct : leastRowsOfAProduct;
    // Half the square's terms. A block reads a rectangle: its rows from the column of its first, or its
    // columns down to the row of its last. So the blocks share out what they read: of 1,000 x 1,000, blocks
    // of as many rows each gave the first of three 336,000 values and the last 108,000, and the three now
    // read 223,000 to 236,000 each.
    const auto size = static_cast<double>(order);
    team.inBlocks(order, size * size / 2, leastEntries, upperBlockWork(transposed, order),
                  [&](arma::uword first, arma::uword count) {
                      const arma::mat* copy = transposed || !copies ? nullptr : copies(first, count);
                      // Transposed, the block's columns down to the last row that their triangle reaches;
                      // else the block's rows, from the column of its first on. Each block begins at a
                      // multiple of the kernels' groups, so the terms left out are those of whole groups, or
                      // the zeros after the last term.
                      const auto leading = static_cast<arma::blas_int>(copy != nullptr ? count : order);
                      const auto rows = static_cast<arma::blas_int>(transposed ? first + count : count);
                      const auto columns = static_cast<arma::blas_int>(transposed ? count : order - first);
                      const double* start = copy != nullptr ? copy->memptr()
                                            : transposed    ? upper.colptr(first)
                                                            : upper.colptr(first) + first;
                      const double* factor = transposed ? vector.memptr() : vector.memptr() + first;
                      const arma::blas_int step = 1;
                      const double one = 1;
                      const double none = 0;
                      arma::blas::gemv(transpose, &rows, &columns, &one, start, &leading, factor, &step,
                                       &none, values.memptr() + first, &step);
                  });
    return values;
}

/// `values` = `keep` `values` + `factor` times the first `columns` columns of `matrix`, or their transpose,
/// times `vector`, in blocks of `values` on `team`. A block of rows that `copies` holds reads its copy.
void teamProduct(StepTeam& team, const char* transpose, double factor, const arma::mat& matrix,
                 arma::uword columns, const arma::vec& vector, double keep, arma::vec& values,
                 const std::function<const arma::mat*(arma::uword first, arma::uword rows)>& copies = {}) {
    const bool transposed = *transpose == 'T';
    const arma::uword entries = transposed ? columns : matrix.n_rows;
    if (columns > matrix.n_cols || (transposed ? matrix.n_rows : columns) != vector.n_elem ||
        values.n_elem != entries)
        throw std::logic_error("Matrix dimensions must agree.");
    if (values.is_empty() || vector.is_empty()) return;
    const arma::uword leastEntries = transposed ? leastColumnsOfAProduct : leastRowsOfAProduct;
    team.inBlocks(entries, static_cast<double>(matrix.n_rows) * static_cast<double>(columns), leastEntries,
                  [&](arma::uword first, arma::uword count) {
                      const arma::mat* copy = transposed || !copies ? nullptr : copies(first, count);
                      if (copy == nullptr)
                          return timesVectorBlock(transpose, factor, matrix, columns, vector, keep, values,
                                                  first, count);
                      // The same call on the block's own rows, which lie together.
                      const auto rows = static_cast<arma::blas_int>(count);
                      const auto blockColumns = static_cast<arma::blas_int>(columns);
                      const arma::blas_int step = 1;
                      arma::blas::gemv("N", &rows, &blockColumns, &factor, copy->memptr(), &rows,
                                       vector.memptr(), &step, &keep, values.memptr() + first, &step);
                  });
}

}  // namespace

arma::vec StepTeam::times(const char* transpose, const arma::mat& matrix, arma::uword columns,
                          const arma::vec& vector) {
    arma::vec values(*transpose == 'T' ? columns : matrix.n_rows, arma::fill::zeros);
    teamProduct(*this, transpose, 1, matrix, columns, vector, 0, values);
    return values;
}

arma::vec StepTeam::upperTimes(const char* transpose, const arma::mat& upper, const arma::vec& vector) {
    return upperTimesOn(*this, transpose, upper, vector, {});
}

arma::vec StepTeam::upperTimes(const char* transpose, const UpperTriangle& upper, const arma::vec& vector) {
    return upperTimesOn(*this, transpose, upper.matrix(), vector,
                        [&](arma::uword first, arma::uword rows) { return upper.rowBlock(first, rows); });
}

void StepTeam::subtractProduct(arma::vec& from, const arma::mat& matrix, arma::uword columns,
                               const arma::vec& vector) {
    teamProduct(*this, "N", -1, matrix, columns, vector, 1, from);
}

void StepTeam::subtractProduct(arma::vec& from, const GrowingColumns& columns, const arma::vec& vector) {
    teamProduct(*this, "N", -1, columns.matrix(), columns.count(), vector, 1, from,
                [&](arma::uword first, arma::uword rows) { return columns.rowBlock(first, rows); });
}

GrowingColumns::GrowingColumns(arma::uword rows, arma::uword mostColumns)
    : matrix_(rows, mostColumns, arma::fill::zeros) {
    // The blocks of a team's product of all the columns, the most that any step of theirs takes.
    const arma::uword blocks =
        stepBlocks(rows, static_cast<double>(rows) * static_cast<double>(mostColumns), leastRowsOfAProduct);
    bounds_ = stepBounds(rows, blocks, {});
    if (blocks == 1) return;
    for (arma::uword index = 0; index < blocks; ++index)
        blocks_.emplace_back(bounds_[index + 1] - bounds_[index], mostColumns, arma::fill::none);
}

void GrowingColumns::add(const arma::vec& column) {
    if (count_ == matrix_.n_cols || column.n_elem != matrix_.n_rows)
        throw std::logic_error("The columns are full, or the column does not fit.");
    matrix_.col(count_) = column;
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
        std::copy(column.begin() + static_cast<std::ptrdiff_t>(bounds_[index]),
                  column.begin() + static_cast<std::ptrdiff_t>(bounds_[index + 1]),
                  blocks_[index].colptr(count_));
    }
    ++count_;
}

UpperTriangle::UpperTriangle(arma::mat upper) : upper_(std::move(upper)) {
    if (upper_.n_rows != upper_.n_cols) throw std::logic_error("The triangle is not square.");
    // The blocks of rows of a team's product of the triangle, from the column of each one's first on.
    const arma::uword order = upper_.n_rows;
    const auto size = static_cast<double>(order);
    const arma::uword blocks = stepBlocks(order, size * size / 2, leastRowsOfAProduct);
    bounds_ = stepBounds(order, blocks, upperBlockWork(false, order));
    if (blocks == 1) return;
    for (arma::uword index = 0; index < blocks; ++index) {
        const arma::uword first = bounds_[index];
        blocks_.emplace_back(upper_.submat(first, first, bounds_[index + 1] - 1, order - 1));
    }
}

namespace {

/// The block of `blocks`, which lie between `bounds`, whose rows are `first` to `first` + `rows` - 1, or null
/// where none is.
const arma::mat* blockOfRows(const std::vector<arma::uword>& bounds, const std::vector<arma::mat>& blocks,
                             arma::uword first, arma::uword rows) {
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        if (bounds[index] == first && bounds[index + 1] == first + rows) return &blocks[index];
    }
    return nullptr;
}

}  // namespace

const arma::mat* UpperTriangle::rowBlock(arma::uword first, arma::uword rows) const {
    return blockOfRows(bounds_, blocks_, first, rows);
}

const arma::mat* GrowingColumns::rowBlock(arma::uword first, arma::uword rows) const {
    return blockOfRows(bounds_, blocks_, first, rows);
}

arma::mat triangularFactor(arma::mat a, Progress& progress) {
    if (a.n_rows < a.n_cols) throw std::logic_error("The matrix is wider than tall.");
    const int m = static_cast<int>(a.n_rows);
    const int n = static_cast<int>(a.n_cols);
    const int steps = n;
    // The panels and the crossover to the unblocked factors as the library's blocked QR takes them.
    const int panel = libraryTuning(Tuning::Block, "DGEQRF", " ", m, n);
    const int crossover =
        panel > 1 && panel < steps ? std::max(0, libraryTuning(Tuning::Crossover, "DGEQRF", " ", m, n)) : 0;
    arma::vec scales(a.n_cols);
    std::vector<double> work(static_cast<std::size_t>(std::max(n, 1)));
    int info = 0;
    int first = 0;
    // Every step on one thread of the library, inside a product's scope too, as any decomposition.
    const OneLibraryThread oneThread;
    if (panel >= 2 && panel < steps && crossover < steps) {
        const double multiplyAdds = 2 * static_cast<double>(a.n_elem) * n;
        StepTeam team(multiplyAdds, progress);
        // The triangular factors of the panels' blocks of reflectors, by turns: the next one is made while
        // the blocks still read this one.
        std::array<arma::mat, 2> triangles;
        for (arma::mat& triangle : triangles)
            triangle.zeros(static_cast<arma::uword>(panel), static_cast<arma::uword>(panel));
        const int order = panel;
        constexpr arma::uword leastColumns = 4 * outputGrain;
        const auto factorPanel = [&](int from, int width) {
            const int height = m - from;
            dgeqr2_(&height, &width, a.colptr(static_cast<arma::uword>(from)) + from, &m,
                    scales.memptr() + from, work.data(), &info);
        };
        bool factored = false;      // the panel at `first`, while the last one's reflectors were applied
        bool triangleMade = false;  // its triangular factor, likewise
        for (std::size_t turn = 0; first < steps - crossover; first += panel, turn ^= 1) {
            progress.pulse();
            const int width = std::min(steps - first, panel);
            const int height = m - first;
            double* start = a.colptr(static_cast<arma::uword>(first)) + first;
            // A panel of very many rows runs apart from the windows, as a long call does.
            if (!factored) {
                largeCall({static_cast<double>(height) * width * width, CallKind::Factorisation}, progress,
                          [&] { factorPanel(first, width); });
            }
            factored = false;
            if (first + width >= n) continue;
            const arma::mat& triangle = triangles[turn];
            if (!triangleMade) {
                dlarft_("F", "C", &height, &width, start, &m, scales.memptr() + first,
                        triangles[turn].memptr(), &order, 1, 1);
            }
            const auto rest = static_cast<arma::uword>(n - first - width);
            // The next panel is factored as soon as these reflectors have changed it, in the block of the
            // columns that it begins, while the other blocks take the rest, where the cores waited for each
            // panel on the calling thread. It changes nothing but its own columns, which lie in that block,
            // as a panel is never wider than a block's least columns, so every column's figures are those of
            // before. A panel that would run apart from the windows waits for the whole step.
            const int next = first + width;
            const int nextWidth = std::min(steps - next, panel);
            const bool ahead = next < steps - crossover &&
                               static_cast<arma::uword>(nextWidth) <= leastColumns &&
                               static_cast<double>(m - next) * nextWidth * nextWidth < UsingCores::longWork;
            // So is its triangular factor, where its reflectors have columns to change, rather than on the
            // calling thread between the steps, where the cores waited for it.
            const bool triangleAhead = ahead && next + nextWidth < n;
            // Each column of the rest is changed by the panel's reflectors alone, so blocks of them meet
            // nothing but the panel.
            team.inBlocks(rest, static_cast<double>(height) * static_cast<double>(rest) * 2 * width,
                          leastColumns, [&](arma::uword from, arma::uword count) {
                              const int columns = static_cast<int>(count);
                              std::vector<double> blockWork(count * static_cast<arma::uword>(width));
                              dlarfb_("L", "T", "F", "C", &height, &columns, &width, start, &m,
                                      triangle.memptr(), &order,
                                      a.colptr(static_cast<arma::uword>(first + width) + from) + first, &m,
                                      blockWork.data(), &columns, 1, 1, 1, 1);
                              if (!ahead || from != 0) return;
                              factorPanel(next, nextWidth);
                              if (!triangleAhead) return;
                              const int nextHeight = m - next;
                              dlarft_("F", "C", &nextHeight, &nextWidth,
                                      a.colptr(static_cast<arma::uword>(next)) + next, &m,
                                      scales.memptr() + next, triangles[turn ^ 1].memptr(), &order, 1, 1);
                          });
            factored = ahead;
            triangleMade = triangleAhead;
        }
    }
    if (first < steps) {
        const int height = m - first;
        const int width = n - first;
        largeCall({static_cast<double>(height) * width * width, CallKind::Factorisation}, progress, [&] {
            dgeqr2_(&height, &width, a.colptr(static_cast<arma::uword>(first)) + first, &m,
                    scales.memptr() + first, work.data(), &info);
        });
    }
    return arma::trimatu(a.head_rows(a.n_cols));
}

arma::vec times(const arma::mat& matrix, const arma::vec& vector, Progress& progress) {
    // Blocks of rows of at least a page of each column.
    return matrixTimesVector("N", matrix, vector, 32 * outputGrain, progress);
}

arma::vec transposedTimes(const arma::mat& matrix, const arma::vec& vector, Progress& progress) {
    return matrixTimesVector("T", matrix, vector, outputGrain, progress);
}

arma::mat timesAfterOnes(const arma::mat& a, const arma::mat& b, Progress& progress) {
    const SystemMatrix system(a, true);
    if (system.columns() != b.n_rows) throw std::logic_error("Matrix dimensions must agree.");
    const double work = system.elements() * static_cast<double>(b.n_cols);
    // Blocks of rows of at least a page of each column, as for a matrix times a vector.
    const arma::uword blocks = outputBlocks(a.n_rows, work, 32 * outputGrain);
    if (blocks == 1 || b.n_cols == 0) return system.whole() * b;
    arma::mat product(a.n_rows, b.n_cols);
    // A product of a few columns goes at the pace of reading its matrix, about as long a value as 16
    // multiply-adds of a large product take (200,000 x 51 times one column took 10 to 14 ms on one core, on
    // which a 1000 x 1000 product took 45 ms), so that it takes the free cores as a call of its length does,
    // where its first calls kept to one thread as a product of a middling size.
    constexpr double multiplyAddsPerValueRead = 16;
    const double cost = system.elements() * std::max(static_cast<double>(b.n_cols), multiplyAddsPerValueRead);
    // Each block is made with its ones in pieces that stay in the cache, of 2^15 values or a grain of rows,
    // each piece one call of the library as the whole product would make it, of rows from a multiple of the
    // grain: the same bits.
    const arma::uword pieceRows = std::max<arma::uword>(
        outputGrain, (arma::uword{1} << 15) / system.columns() / outputGrain * outputGrain);
    inBlocks(a.n_rows, blocks, cost, progress, [&](std::size_t, arma::uword first, arma::uword count) {
        arma::mat piece;
        for (arma::uword done = 0; done < count; done += pieceRows) {
            const arma::uword rows = std::min(pieceRows, count - done);
            const arma::uword from = first + done;
            if (piece.n_rows != rows) {
                piece.set_size(rows, system.columns());
                piece.col(0).ones();
            }
            piece.tail_cols(a.n_cols) = a.rows(from, from + rows - 1);
            const auto pieceOrder = static_cast<arma::blas_int>(rows);
            const auto order = static_cast<arma::blas_int>(a.n_rows);
            const auto depth = static_cast<arma::blas_int>(system.columns());
            const double one = 1;
            const double none = 0;
            if (b.n_cols == 1) {
                const arma::blas_int step = 1;
                arma::blas::gemv("N", &pieceOrder, &depth, &one, piece.memptr(), &pieceOrder, b.memptr(),
                                 &step, &none, product.memptr() + from, &step);
            } else {
                const auto sides = static_cast<arma::blas_int>(b.n_cols);
                arma::blas::gemm("N", "N", &pieceOrder, &sides, &depth, &one, piece.memptr(), &pieceOrder,
                                 b.memptr(), &depth, &none, product.memptr() + from, &order);
            }
        }
    });
    return product;
}

double sumOfProducts(const arma::vec& a, const arma::vec& b) {
    const OneLibraryThread oneThread;
    return arma::dot(a, b);
}

namespace {

/// The basic solution from a factorisation with column pivoting: R in the upper triangle of `triangle`, the
/// columns in their order in `pivots` (from 1), and Q' b in the first rows of `reflected`. The tolerance
/// counts the system's own `rows`, whatever the factorisation was made of.
arma::mat basicFromPivoted(const arma::mat& triangle, const std::vector<int>& pivots,
                           const arma::mat& reflected, arma::uword rows) {
    const auto steps = static_cast<int>(std::min(triangle.n_rows, triangle.n_cols));
    const double tolerance = static_cast<double>(std::max<arma::uword>(rows, triangle.n_cols)) *
                             arma::datum::eps * std::abs(triangle(0, 0));
    int rank = 0;
    while (rank < steps && std::abs(triangle(rank, rank)) > tolerance) ++rank;
    if (rank < steps) std::cout << "Warning: Rank deficient, rank = " << rank << ".\n";

    arma::mat x(triangle.n_cols, reflected.n_cols, arma::fill::zeros);
    for (arma::uword side = 0; side < reflected.n_cols; ++side) {
        for (int i = rank - 1; i >= 0; --i) {
            double rest = reflected(i, side);
            for (int j = i + 1; j < rank; ++j) rest -= triangle(i, j) * x(pivots[j] - 1, side);
            x(pivots[i] - 1, side) = rest / triangle(i, i);
        }
    }
    return x;
}

/// The QR factors with column pivoting of a square triangle, in place, as the library's own pivoted QR
/// leaves them (dgeqp3, unblocked): the reflectors below the diagonal, their `scales`, and the columns in
/// their order (from 1). Each step takes the column of the largest remaining norm, but where several are as
/// large within `tiedWithin` of it, the first of them in the system's order: a copied column, or one that is
/// a sum of others, ties with its source, and the last bits that the library's kernels leave in the norms
/// differ from one processor to another, so that the library's own choice among them follows the processor.
std::vector<int> pivotedTriangleFactors(arma::mat& factored, arma::vec& scales) {
    const double tiedWithin = 64 * arma::datum::eps;
    const int order = static_cast<int>(factored.n_rows);
    const int columns = static_cast<int>(factored.n_cols);
    const int steps = std::min(order, columns);
    const int one = 1;
    std::vector<int> pivots(static_cast<std::size_t>(columns));
    std::iota(pivots.begin(), pivots.end(), 1);
    std::vector<double> norms(static_cast<std::size_t>(columns));
    for (int j = 0; j < columns; ++j) norms[j] = dnrm2_(&order, factored.colptr(j), &one);
    std::vector<double> initial = norms;
    std::vector<double> work(static_cast<std::size_t>(columns));
    scales.set_size(static_cast<arma::uword>(steps));
    // Below this share of a norm left, it is computed again rather than downdated, as the library does.
    const double recompute = std::sqrt(arma::datum::eps);
    for (int i = 0; i < steps; ++i) {
        int chosen = i;
        for (int j = i + 1; j < columns; ++j) {
            if (norms[j] > norms[chosen]) chosen = j;
        }
        const double least = norms[chosen] * (1 - tiedWithin);
        for (int j = i; j < columns; ++j) {
            if (norms[j] >= least && pivots[j] < pivots[chosen]) chosen = j;
        }
        if (chosen != i) {
            factored.swap_cols(static_cast<arma::uword>(i), static_cast<arma::uword>(chosen));
            std::swap(pivots[i], pivots[chosen]);
            std::swap(norms[i], norms[chosen]);
            std::swap(initial[i], initial[chosen]);
        }
        const int length = order - i;
        double* diagonal = factored.colptr(i) + i;
        if (length > 1) {
            dlarfg_(&length, diagonal, diagonal + 1, &one, &scales[i]);
        } else {
            scales[i] = 0;
        }
        if (i + 1 < columns) {
            const double kept = *diagonal;
            *diagonal = 1;
            const int rest = columns - i - 1;
            dlarf_("L", &length, &rest, diagonal, &one, &scales[i], factored.colptr(i + 1) + i, &order,
                   work.data(), 1);
            *diagonal = kept;
        }
        for (int j = i + 1; j < columns; ++j) {
            if (norms[j] == 0) continue;
            const double share = std::abs(factored(i, j)) / norms[j];
            const double left = std::max(0.0, (1 - share) * (1 + share));
            const double ratio = norms[j] / initial[j];
            if (left * ratio * ratio <= recompute) {
                const int below = order - i - 1;
                norms[j] = below > 0 ? dnrm2_(&below, factored.colptr(j) + i + 1, &one) : 0;
                initial[j] = norms[j];
            } else {
                norms[j] *= std::sqrt(left);
            }
        }
    }
    return pivots;
}

/// Factors `factored` in place with column pivoting and applies its Q' to `sides`; gives the pivots.
std::vector<int> pivotedFactors(arma::mat& factored, arma::mat& sides) {
    int rows = static_cast<int>(factored.n_rows);
    int columns = static_cast<int>(factored.n_cols);
    constexpr int blockSize = 64;
    int workSize = (std::max(columns, static_cast<int>(sides.n_cols)) + blockSize + 1) * (blockSize + 2);
    int info = 0;
    std::vector<int> pivots(factored.n_cols);
    arma::vec tau(std::min(factored.n_rows, factored.n_cols));
    std::vector<double> work(workSize);
    arma::lapack::geqp3(&rows, &columns, factored.memptr(), &rows, pivots.data(), tau.memptr(), work.data(),
                        &workSize, &info);
    // Q' b, without the whole m x m factor Q that Armadillo's own pivoted QR would form.
    reflect("L", "T", factored, tau, sides);
    return pivots;
}

/// What a block of rows of a tall system reduces to: R of its QR factors, and Q' b of its sides, each of as
/// many rows as the system has columns.
struct RowTriangle {
    arma::mat r;  ///< columns x columns, upper triangular
    arma::mat reflectedSides;
};

/// The triangle of the rows `first` to `last` of the system, by plain Householder QR, on the calling thread;
/// nothing where they hold a value that is not finite, which each block looks for in its own rows.
std::optional<RowTriangle> blockTriangle(const SystemMatrix& a, const arma::mat& b, arma::uword first,
                                         arma::uword last) {
    arma::mat block = a.rowsOf(first, last);
    if (!block.is_finite()) return std::nullopt;
    arma::mat sides = b.rows(first, last);
    int rows = static_cast<int>(block.n_rows);
    int columns = static_cast<int>(block.n_cols);
    arma::vec tau(block.n_cols);
    int workSize = columns * 64;
    std::vector<double> work(static_cast<std::size_t>(workSize));
    int info = 0;
    arma::lapack::geqrf(&rows, &columns, block.memptr(), &rows, tau.memptr(), work.data(), &workSize, &info);
    reflect("L", "T", block, tau, sides);
    return RowTriangle{arma::trimatu(block.head_rows(block.n_cols)), sides.head_rows(block.n_cols)};
}

/// Meets two triangles into `upper`: the QR factors of the one stacked on the other, which keeps the second's
/// zeros below its diagonal (about 2/3 columns³ multiply-adds, a fifth of a plain QR of the stack).
void meetTriangles(RowTriangle& upper, RowTriangle& lower) {
    int order = static_cast<int>(upper.r.n_cols);
    int sides = static_cast<int>(upper.reflectedSides.n_cols);
    int blockSize = std::min(order, 32);
    arma::mat scales(static_cast<arma::uword>(blockSize), upper.r.n_cols);
    std::vector<double> work(static_cast<std::size_t>(blockSize) * std::max(order, sides));
    int info = 0;
    dtpqrt_(&order, &order, &order, &blockSize, upper.r.memptr(), &order, lower.r.memptr(), &order,
            scales.memptr(), &blockSize, work.data(), &info);
    if (sides == 0) return;
    dtpmqrt_("L", "T", &order, &sides, &order, &order, &blockSize, lower.r.memptr(), &order, scales.memptr(),
             &blockSize, upper.reflectedSides.memptr(), &order, lower.reflectedSides.memptr(), &order,
             work.data(), &info, 1, 1);
}

/// The blocks of rows that a system of `rows` x `columns` is split into, from its shape alone, so that its
/// figures are the same on any count of threads, one included: `balancedBlocks` at least, more where a
/// block would hold over 2^17 values (1 MB), as the reflectors of a narrow block pass over its columns again
/// and again, which keeps them in the cache (a million rows of 10 columns on three threads took 0.29 s in
/// blocks of 83,000 rows, 0.036 s in blocks of 13,000). None has fewer than four times as many rows as
/// columns, nor fewer than 512, so that meeting its triangle, about 2/3 columns³ multiply-adds, costs at most
/// a tenth of factoring it. A system of fewer than 2^22 multiply-adds a side is one block, the whole system:
/// there the blocks gain too little to repay their threads (on three cores 2,000 x 20 took 0.40 ms against
/// 0.35 ms on one thread).
arma::uword rowBlocks(arma::uword rows, arma::uword columns) {
    constexpr arma::uword mostValues = 1 << 17;
    constexpr double leastWork = 1 << 22;
    const double work =
        static_cast<double>(rows) * static_cast<double>(columns) * static_cast<double>(columns);
    if (work < leastWork) return 1;
    const arma::uword leastRows = std::max<arma::uword>(4 * columns, 512);
    const arma::uword wanted = std::max(balancedBlocks, rows * columns / mostValues + 1);
    return std::max<arma::uword>(std::min(rows / leastRows, wanted), 1);
}

/// The rows of a tall system split into `blocks`, factored by up to `threads` threads that take the blocks in
/// turn and meet their triangles in pairs, in a tree whose shape follows the blocks alone, so that the
/// figures do not depend on which thread took which, nor on how many there were. Each thread calls the
/// library on one thread of its own; none touches anything but the system and its own triangles. Gives the
/// triangle of the whole system, or nothing where it holds a value that is not finite.
std::optional<RowTriangle> triangleInBlocks(const SystemMatrix& a, const arma::mat& b, arma::uword blocks,
                                            BlockThreads threads) {
    struct Node {
        arma::uword first = 0;  ///< of a leaf, its rows
        arma::uword last = 0;
        std::size_t upper = 0;  ///< of a meeting, the nodes that it meets
        std::size_t lower = 0;
        std::size_t parent = 0;
        int waiting = 0;  ///< of a meeting, the nodes not yet done
        RowTriangle triangle;
    };
    std::vector<Node> nodes(blocks);
    std::vector<std::size_t> level(blocks);
    for (arma::uword block = 0; block < blocks; ++block) {
        nodes[block].first = a.rows() * block / blocks;
        nodes[block].last = a.rows() * (block + 1) / blocks - 1;
        level[block] = block;
    }
    while (level.size() > 1) {
        std::vector<std::size_t> next;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
            next.push_back(nodes.size());
            nodes[level[i]].parent = nodes[level[i + 1]].parent = nodes.size();
            nodes.push_back({.upper = level[i], .lower = level[i + 1], .waiting = 2});
        }
        if (level.size() % 2 == 1) next.push_back(level.back());
        level = std::move(next);
    }
    const std::size_t root = nodes.size() - 1;
    std::atomic<bool> finite = true;

    std::deque<std::size_t> ready(blocks);
    std::iota(ready.begin(), ready.end(), std::size_t{0});
    runTasks(
        nodes.size(), std::move(ready), threads,
        [&](std::size_t index) {
            Node& node = nodes[index];
            if (index < blocks) {
                std::optional<RowTriangle> triangle;
                if (finite) triangle = blockTriangle(a, b, node.first, node.last);
                if (!triangle) {
                    // The others meet it as a triangle of zeros, and the result is not a number.
                    finite = false;
                    triangle = {arma::zeros(a.columns(), a.columns()), arma::zeros(a.columns(), b.n_cols)};
                }
                node.triangle = std::move(*triangle);
            } else {
                meetTriangles(nodes[node.upper].triangle, nodes[node.lower].triangle);
                node.triangle = std::move(nodes[node.upper].triangle);
                nodes[node.lower].triangle = {};
            }
        },
        // A meeting goes first, so that the triangles met are let go soon.
        [&](std::size_t index) -> std::optional<std::size_t> {
            if (index == root || --nodes[nodes[index].parent].waiting > 0) return std::nullopt;
            return nodes[index].parent;
        });
    if (!finite) return std::nullopt;
    return std::move(nodes[root].triangle);
}

/// Whether the triangle R of a tall system of `rows` is so far from singular that its QR factors with column
/// pivoting would keep every column: each of their diagonal entries lies between the least and the largest
/// singular value, so where the condition is below the reciprocal of the rank's tolerance, max(rows, columns)
/// eps, none falls under it. The library's estimate of the reciprocal condition in the 1-norm, from the
/// triangle in O(columns²), may be high by a small factor, and the 2-norm's condition is at most `columns`
/// times the 1-norm's, so the margin is a thousand times that. The least squares of random normal data, of
/// conditions under ten, stay far within it; data of columns whose scales differ by many orders go the
/// pivoted way, as before.
bool clearlyOfFullRank(const arma::mat& triangle, arma::uword rows) {
    char norm = '1';
    char upper = 'U';
    char nonUnit = 'N';
    auto order = static_cast<arma::blas_int>(triangle.n_cols);
    double reciprocal = 0;
    std::vector<double> work(3 * triangle.n_cols);
    std::vector<arma::blas_int> integers(triangle.n_cols);
    arma::blas_int info = 0;
    arma::lapack::trcon(&norm, &upper, &nonUnit, &order, triangle.memptr(), &order, &reciprocal, work.data(),
                        integers.data(), &info);
    const double tolerance = static_cast<double>(std::max(rows, triangle.n_cols)) * arma::datum::eps;
    constexpr double margin = 1000;
    return info == 0 && reciprocal > margin * static_cast<double>(triangle.n_cols) * tolerance;
}

/// `sides` := R^-1 `sides`, R the upper triangle of `triangle`, by back substitution.
void solveTriangle(const arma::mat& triangle, arma::mat& sides) {
    char upper = 'U';
    char plain = 'N';
    char nonUnit = 'N';
    auto order = static_cast<arma::blas_int>(triangle.n_cols);
    auto count = static_cast<arma::blas_int>(sides.n_cols);
    arma::blas_int info = 0;
    arma::lapack::trtrs(&upper, &plain, &nonUnit, &order, &count, triangle.memptr(), &order, sides.memptr(),
                        &order, &info);
}

/// The basic least-squares solution, with the rows of a tall system split into blocks that up to `threads`
/// threads factor.
arma::mat basicSolution(const SystemMatrix& a, arma::mat b, BlockThreads threads, Progress& progress) {
    const arma::uword steps = std::min(a.rows(), a.columns());
    const double multiplyAdds = a.elements() * static_cast<double>(steps + b.n_cols);
    const arma::uword blocks = rowBlocks(a.rows(), a.columns());
    arma::mat factored;
    std::vector<int> pivots;
    bool finite = true;
    // Each block's thread calls the library on one thread of its own, and so does every step after them,
    // whose sums would otherwise follow the library's count of threads, and with them the ties of the pivots.
    const OneLibraryThread oneThread;
    largeCall({multiplyAdds, CallKind::Factorisation}, progress, [&] {
        if (blocks > 1) {
            // The blocks meet once, in one triangle of the columns' order, which is then pivoted: R' R is
            // the system's A' A, whose norms decide the pivots. A triangle that no pivots would cut is
            // solved as it is: its pivoting, a column at a time, took 70 to 110 ms of 801 columns on the
            // thread of control after the blocks had shared the cores.
            std::optional<RowTriangle> triangle = triangleInBlocks(a, b, blocks, threads);
            if (!triangle) {
                finite = false;
                return;
            }
            factored = std::move(triangle->r);
            b = std::move(triangle->reflectedSides);
            if (clearlyOfFullRank(factored, a.rows())) {
                solveTriangle(factored, b);
                return;
            }
            arma::vec scales;
            pivots = pivotedTriangleFactors(factored, scales);
            reflect("L", "T", factored, scales, b);
        } else {
            finite = a.a.is_finite();
            if (!finite) return;
            factored = a.whole();  // a copy of a large system takes a while of its own
            pivots = pivotedFactors(factored, b);
        }
    });
    if (!finite) return notANumber(a.columns(), b.n_cols);
    if (pivots.empty()) return b;  // solved without pivots
    return basicFromPivoted(factored, pivots, b, a.rows());
}

/// The threads that a least-squares solve of `a` splits its blocks of rows among (`threadsJoiningBlocks`). A
/// decomposition whose threads OpenBLAS shares meets them at every column, so OpenBLAS keeps to one thread in
/// each of them; the blocks meet once.
BlockThreads leastSquaresThreads(const SystemMatrix& a, const arma::mat& b) {
    // One thread walks the blocks of a small system about as fast as threads that must begin and meet: on
    // three idle cores 20,000 x 20 (2^23 multiply-adds) took 2.0 to 2.4 ms against 2.0 to 2.8 ms on one
    // thread, 50,000 x 20 (2^24.3) 4.3 against 6.2 ms.
    constexpr double leastWork = 1 << 24;
    const double work = a.elements() * static_cast<double>(a.columns());
    if (work < leastWork) return {1};
    // A watch of 15 ms is repaid from about a tenth of a second of work on one core: of a pivoted QR, which
    // does about 3 billion multiply-adds a second (20,000 x 201 in 0.28 s), some 2^28, an eighth of a
    // product's (`UsingCores::worthWatching`). The calling thread factors the first blocks meanwhile, where
    // it waited for the watch before (15 ms of a Start of 200,000 x 50 that took 112 to 127 ms on three
    // cores).
    constexpr double worthWatching = 1 << 28;
    // A block of some 2^25 multiply-adds, about 10 ms on one core, is short enough for a thread per core to
    // begin on it at once, as the watch begins: where other work holds a core, its thread, kept waiting,
    // leaves after that block, and the watch, which judges the cores by how long this process's threads were
    // kept waiting, tells the same as without it. On three idle cores the 15 ms of the watch were a sixth of
    // a Start of 200,000 x 50 on one thread.
    constexpr double shortBlock = 1 << 25;
    const double multiplyAdds = a.elements() * static_cast<double>(a.columns() + b.n_cols);
    return threadsJoiningBlocks(rowBlocks(a.rows(), a.columns()), multiplyAdds, worthWatching, shortBlock);
}

}  // namespace

arma::mat mldivide(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    if (a.is_empty() || b.is_empty()) return arma::zeros(a.n_cols, b.n_cols);
    if (!a.is_square()) return basicSolution(a, b, leastSquaresThreads(a, b), progress);
    return a.is_finite() ? solveSquare(a, b, progress) : notANumber(a.n_cols, b.n_cols);
}

arma::mat mldivideAfterOnes(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    const SystemMatrix system(a, true);
    if (a.n_rows == 0 || b.is_empty()) return arma::zeros(system.columns(), b.n_cols);
    if (system.rows() != system.columns())
        return basicSolution(system, b, leastSquaresThreads(system, b), progress);
    return a.is_finite() ? solveSquare(system.whole(), b, progress) : notANumber(system.columns(), b.n_cols);
}

namespace {

/// The pseudo-inverse, whose tolerance counts the `rows` of the system that `a` stands for.
arma::mat pseudoInverse(const arma::mat& a, arma::uword rows, Progress& progress) {
    arma::mat u;
    arma::vec s;
    arma::mat v;
    bool decomposed = false;
    const double work = static_cast<double>(a.n_elem) * static_cast<double>(std::min(a.n_rows, a.n_cols));
    largeCall({work, CallKind::SingularValues}, progress, [&] { decomposed = arma::svd_econ(u, s, v, a); });
    if (!decomposed) return notANumber(a.n_cols, a.n_rows);
    const double tolerance = static_cast<double>(std::max(rows, a.n_cols)) * arma::datum::eps * s[0];
    for (arma::uword i = 0; i < s.n_elem; ++i) v.col(i) *= s[i] > tolerance ? 1 / s[i] : 0;
    return timesTransposed(v, u, progress);
}

}  // namespace

arma::mat pinv(const arma::mat& a, Progress& progress) {
    if (a.is_empty()) return arma::zeros(a.n_cols, a.n_rows);
    if (!a.is_finite()) return notANumber(a.n_cols, a.n_rows);
    return pseudoInverse(a, a.n_rows, progress);
}

arma::mat pinvTimes(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    const BlockThreads threads = leastSquaresThreads(a, b);
    // As in `mldivide`, every step on one thread of the library.
    const OneLibraryThread oneThread;
    const arma::uword blocks = rowBlocks(a.n_rows, a.n_cols);
    if (blocks > 1 && !b.is_empty() && a.is_finite()) {
        const double multiplyAdds = static_cast<double>(a.n_elem) * static_cast<double>(a.n_cols + b.n_cols);
        RowTriangle triangle;
        largeCall({multiplyAdds, CallKind::Factorisation}, progress,
                  [&] { triangle = *triangleInBlocks(a, b, blocks, threads); });
        // A = Q R with orthonormal columns in Q, so that pinv(A) = pinv(R) Q', and R has A's singular values.
        return pseudoInverse(triangle.r, a.n_rows, progress) * triangle.reflectedSides;
    }
    return pinv(a, progress) * b;
}

arma::mat invOrPinv(const arma::mat& square, Progress& progress) {
    if (square.is_finite()) {
        arma::mat inverse;
        bool inverted = false;
        largeCall({cube(square.n_rows), CallKind::Factorisation}, progress,
                  [&] { inverted = arma::inv(inverse, square); });
        if (inverted) {
            const double condition = arma::norm(square, 1) * arma::norm(inverse, 1);
            if (condition * static_cast<double>(square.n_rows) * arma::datum::eps < 1) return inverse;
        }
    }
    return brevak::pinv(square, progress);
}

namespace {

/// Reduces the upper triangle of `a` to a tridiagonal matrix as the library's blocked reduction (dsytrd)
/// does, with its panels and crossover: each panel by the library's own routine for it, on the calling
/// thread, and the rank-2k update of the columns before it in blocks of columns on `team`. A block's triangle
/// on the diagonal is one call of the library's rank-2k update and the rectangle above it two products, in
/// the order in which the one call sums every entry, with the blocks bounded at multiples of the library's
/// groups: the bits of the one call, on any count of threads. `values`, `offDiagonal` and `scales` as the
/// library gives them.
void reduceToTridiagonal(arma::mat& a, arma::vec& values, arma::vec& offDiagonal, arma::vec& scales,
                         StepTeam& team, Progress& progress) {
    const int n = static_cast<int>(a.n_rows);
    int panel = libraryTuning(Tuning::Block, "DSYTRD", "U", n);
    int crossover = n;
    if (panel > 1 && panel < n) {
        crossover = std::max(panel, libraryTuning(Tuning::Crossover, "DSYTRD", "U", n));
        if (crossover >= n) crossover = n;
    } else {
        panel = 1;
    }
    double* d = values.memptr();
    double* e = offDiagonal.memptr();
    // The columns before `unblocked` are reduced by the unblocked code.
    const int unblocked = n - (n - crossover + panel - 1) / panel * panel;
    if (unblocked < n) {
        const int rows = n;
        arma::mat w(static_cast<arma::uword>(n), static_cast<arma::uword>(panel));
        const double minusOne = -1;
        const double one = 1;
        for (int i = n - panel; i >= unblocked; i -= panel) {
            progress.pulse();
            // Columns i to i + panel - 1 (from 0) reduced, and W made for the update of those before them.
            const int size = i + panel;
            largeCall({static_cast<double>(size) * size * panel, CallKind::Factorisation}, progress, [&] {
                dlatrd_("U", &size, &panel, a.memptr(), &rows, e, scales.memptr(), w.memptr(), &rows, 1);
            });
            // A(0:i-1, 0:i-1) -= V W' + W V', V the panel's columns above it.
            const double* v = a.colptr(static_cast<arma::uword>(i));
            const auto before = static_cast<arma::uword>(i);
            // Column c of the update holds c + 1 entries, so the blocks split the triangle's area evenly,
            // each of at least 64 columns, its bounds at multiples of the library's groups.
            const arma::uword blocks = std::clamp<arma::uword>(before / (4 * outputGrain), 1, 12);
            const auto bound = [&](arma::uword index) {
                const double at =
                    static_cast<double>(before) * std::sqrt(static_cast<double>(index) / blocks);
                return index == blocks
                           ? before
                           : std::min(before, static_cast<arma::uword>(at) / outputGrain * outputGrain);
            };
            team.forEachItem(blocks, static_cast<double>(before) * static_cast<double>(before) * panel,
                             [&](arma::uword index) {
                                 const arma::uword first = bound(index);
                                 const arma::uword count = bound(index + 1) - first;
                                 if (count == 0) return;
                                 const int from = static_cast<int>(first);
                                 const int columns = static_cast<int>(count);
                                 double* corner = a.colptr(first) + first;
                                 dsyr2k_("U", "N", &columns, &panel, &minusOne, v + first, &rows,
                                         w.memptr() + first, &rows, &one, corner, &rows, 1, 1);
                                 if (from == 0) return;
                                 // The rectangle above the triangle, first V W' and then W V', as the one
                                 // call adds them.
                                 dgemm_("N", "T", &from, &columns, &panel, &minusOne, v, &rows,
                                        w.memptr() + first, &rows, &one, a.colptr(first), &rows, 1, 1);
                                 dgemm_("N", "T", &from, &columns, &panel, &minusOne, w.memptr(), &rows,
                                        v + first, &rows, &one, a.colptr(first), &rows, 1, 1);
                             });
            for (int j = i; j < i + panel; ++j) {
                a(static_cast<arma::uword>(j - 1), static_cast<arma::uword>(j)) = e[j - 1];
                d[j] = a(static_cast<arma::uword>(j), static_cast<arma::uword>(j));
            }
        }
    }
    int info = 0;
    largeCall({2 * cube(static_cast<arma::uword>(unblocked)) / 3, CallKind::Factorisation}, progress,
              [&] { dsytd2_("U", &unblocked, a.memptr(), &n, d, e, scales.memptr(), &info, 1); });
}

/// Workspace of the library's routines, not filled first.
template <typename T>
std::unique_ptr<T[]> space(std::size_t count) {
    return std::unique_ptr<T[]>(new T[std::max<std::size_t>(count, 1)]);
}

/// The second half of a merge of the divide and conquer as the library makes it (dlaed3), its steps on
/// `team`: the roots of the secular equation one by one, the updated weights entry by entry, each eigenvector
/// of the rank-one change column by column, and the products with the halves' eigenvectors in blocks of
/// columns bounded at multiples of the library's groups. Each root, entry and column follows its own numbers
/// alone, in the order of the library's loops, so the figures are those of the one call on any count of
/// threads. `k` deflated roots of an `order` x `order` problem whose first half has `half` rows, at `q`,
/// leading dimension `ldq`; `rho`, `dlamda`, `q2`, `indx`, `ctot`, `w` and `s` as the library's routine takes
/// them.
int mergedEigenpairs(int k, int order, int half, double* d, double* q, int ldq, double rho, double* dlamda,
                     const double* q2, const int* indx, const int* ctot, double* w, double* s,
                     StepTeam& team) {
    if (k <= 2 || ctot[0] + ctot[1] == 0 || ctot[1] + ctot[2] == 0) {
        int info = 0;
        dlaed3_(&k, &order, &half, d, q, &ldq, &rho, dlamda, q2, indx, ctot, w, s, &info);
        return info;
    }
    const auto roots = static_cast<arma::uword>(k);
    const double squared = static_cast<double>(k) * k;
    const auto column = [&](int j) { return q + static_cast<std::ptrdiff_t>(j) * ldq; };
    // As the library forms them: each difference of two of them exact.
    for (int i = 0; i < k; ++i) dlamda[i] = dlamc3_(dlamda + i, dlamda + i) - dlamda[i];
    std::atomic<int> failed{0};
    // A root takes some ten passes over the k entries.
    team.forEachItem(roots, 10 * squared, [&](arma::uword index) {
        const int j = static_cast<int>(index) + 1;
        int info = 0;
        dlaed4_(&k, &j, dlamda, w, column(j - 1), &rho, d + j - 1, &info);
        if (info != 0) failed.store(info);
    });
    if (failed.load() != 0) return failed.load();
    const std::vector<double> signs(w, w + k);
    for (int i = 0; i < k; ++i) w[i] = column(i)[i];
    team.inBlocks(roots, squared, outputGrain, [&](arma::uword first, arma::uword count) {
        const auto last = static_cast<int>(first + count);
        for (int j = 0; j < k; ++j) {
            const double* qj = column(j);
            for (auto i = static_cast<int>(first); i < last; ++i) {
                if (i != j) w[i] = w[i] * (qj[i] / (dlamda[i] - dlamda[j]));
            }
        }
    });
    for (int i = 0; i < k; ++i) w[i] = std::copysign(std::sqrt(-w[i]), signs[i]);
    team.inBlocks(roots, 2 * squared, outputGrain, [&](arma::uword first, arma::uword count) {
        std::vector<double> vector(roots);
        const int step = 1;
        for (arma::uword j = first; j < first + count; ++j) {
            double* qj = column(static_cast<int>(j));
            for (int i = 0; i < k; ++i) vector[i] = w[i] / qj[i];
            const double norm = dnrm2_(&k, vector.data(), &step);
            for (int i = 0; i < k; ++i) qj[i] = vector[indx[i] - 1] / norm;
        }
    });
    // The eigenvectors of the halves times those of the rank-one change, the second half's rows first, from
    // the copies in `s` of the rows that each half's product takes.
    const int below = order - half;
    const int firstRows = ctot[0] + ctot[1];
    const int secondRows = ctot[1] + ctot[2];
    const double one = 1;
    const double zero = 0;
    for (const bool second : {true, false}) {
        const int rows = second ? below : half;
        const int depth = second ? secondRows : firstRows;
        const int skipped = second ? ctot[0] : 0;
        const double* halfVectors = second ? q2 + static_cast<std::ptrdiff_t>(half) * firstRows : q2;
        team.inBlocks(roots, static_cast<double>(rows) * depth * k, outputGrain,
                      [&](arma::uword first, arma::uword count) {
                          for (arma::uword j = first; j < first + count; ++j) {
                              std::copy_n(column(static_cast<int>(j)) + skipped, depth,
                                          s + static_cast<std::ptrdiff_t>(j) * depth);
                          }
                          const int columns = static_cast<int>(count);
                          dgemm_("N", "N", &rows, &columns, &depth, &one, halfVectors, &rows,
                                 s + static_cast<std::ptrdiff_t>(first) * depth, &depth, &zero,
                                 column(static_cast<int>(first)) + (second ? half : 0), &ldq, 1, 1);
                      });
    }
    return 0;
}

/// A merge of the divide and conquer as the library makes it (dlaed1): the eigenpairs of an `order` x `order`
/// tridiagonal matrix, cut at `half` by `rho`, from those of its halves in `d` and `q` (leading dimension
/// `ldq`), with `indxq` the order of each half's eigenvalues, which it makes the order of the merged ones.
/// The deflation on the calling thread, the rest on `team`.
int merge(int order, double* d, double* q, int ldq, int* indxq, double rho, int half, StepTeam& team) {
    const auto size = static_cast<std::size_t>(order);
    const auto work = space<double>(4 * size + size * size);
    const auto integers = space<int>(4 * size);
    double* z = work.get();
    double* dlamda = z + order;
    double* w = dlamda + order;
    double* q2 = w + order;
    int* indx = integers.get();
    int* indxc = indx + order;
    int* coltyp = indxc + order;
    int* indxp = coltyp + order;
    // The last row of the first half's eigenvectors and the first row of the second's.
    for (int i = 0; i < half; ++i) z[i] = q[static_cast<std::ptrdiff_t>(i) * ldq + half - 1];
    for (int i = half; i < order; ++i) z[i] = q[static_cast<std::ptrdiff_t>(i) * ldq + half];
    int k = 0;
    int info = 0;
    dlaed2_(&k, &order, &half, d, q, &ldq, indxq, &rho, z, dlamda, w, q2, indx, indxc, indxp, coltyp, &info);
    if (info != 0) return info;
    if (k == 0) {
        std::iota(indxq, indxq + order, 1);
        return 0;
    }
    const std::size_t copies =
        static_cast<std::size_t>(coltyp[0] + coltyp[1]) * half +
        static_cast<std::size_t>(coltyp[1] + coltyp[2]) * (size - static_cast<std::size_t>(half));
    info = mergedEigenpairs(k, order, half, d, q, ldq, rho, dlamda, q2, indxc, coltyp, w, q2 + copies, team);
    if (info != 0) return info;
    const int rest = order - k;
    const int forward = 1;
    const int backward = -1;
    dlamrg_(&k, &rest, d, &forward, &backward, indxq);
    return 0;
}

/// The eigenpairs of an `order` x `order` tridiagonal matrix whose largest entry is 1, as the library's
/// divide and conquer makes them for one (dlaed0 with vectors of the tridiagonal matrix): its cuts into
/// problems of at most the library's smallest size, their eigenpairs, then the merges of each level. The
/// problems and the merges of a level are independent, each one call of the library on one thread, and go on
/// `team`; a level of few merges makes each merge's own steps in blocks on it instead. `z` at the problem's
/// corner, of leading dimension `ldz`, the identity there.
int divideAndConquer(int order, double* d, double* e, double* z, int ldz, StepTeam& team,
                     Progress& progress) {
    const int smallest = libraryTuning(Tuning::SmallestProblem, "DSTEDC", " ", 0);
    // The sizes of the problems, halved until each is at most the smallest; then where each ends.
    std::vector<int> ends{order};
    while (ends.back() > smallest) {
        std::vector<int> halves(2 * ends.size());
        for (std::size_t j = 0; j < ends.size(); ++j) {
            halves[2 * j + 1] = (ends[j] + 1) / 2;
            halves[2 * j] = ends[j] / 2;
        }
        ends = std::move(halves);
    }
    std::partial_sum(ends.begin(), ends.end(), ends.begin());
    auto problems = static_cast<int>(ends.size());
    // The cuts: each a rank-one change of the two problems beside it.
    for (int i = 0; i + 1 < problems; ++i) {
        const int cut = ends[static_cast<std::size_t>(i)];
        const double size = std::abs(e[cut - 1]);
        d[cut - 1] = d[cut - 1] - size;
        d[cut] = d[cut] - size;
    }
    const auto at = [&](int row, int column) { return z + static_cast<std::ptrdiff_t>(column) * ldz + row; };
    // The order of each problem's eigenvalues, from 1 within it.
    std::vector<int> sorted(static_cast<std::size_t>(order));
    std::atomic<int> failed{0};
    const double smallWork = static_cast<double>(smallest) * smallest * order;
    team.forEachItem(static_cast<arma::uword>(problems), smallWork, [&](arma::uword index) {
        const int start = index == 0 ? 0 : ends[index - 1];
        const int size = ends[index] - start;
        std::vector<double> work(static_cast<std::size_t>(std::max(1, 2 * size - 2)));
        int info = 0;
        dsteqr_("I", &size, d + start, e + start, at(start, start), &ldz, work.data(), &info, 1);
        if (info != 0) failed.store(info);
        std::iota(sorted.begin() + start, sorted.begin() + start + size, 1);
    });
    if (failed.load() != 0) return failed.load();
    // The merges of each level, from the first pair of problems up.
    constexpr int fewMerges = 4;
    while (problems > 1) {
        const int merges = problems / 2;
        // Merge `i` of the level, whole by one call of the library, or its steps on the team.
        const auto mergeOf = [&](int i, bool whole) {
            const int start = i == 0 ? 0 : ends[static_cast<std::size_t>(2 * i - 1)];
            const int size = ends[static_cast<std::size_t>(2 * i + 1)] - start;
            const int half = i == 0 ? ends[0] : size / 2;
            double rho = e[start + half - 1];
            if (!whole)
                return merge(size, d + start, at(start, start), ldz, sorted.data() + start, rho, half, team);
            const auto length = static_cast<std::size_t>(size);
            const auto work = space<double>(4 * length + length * length);
            const auto integers = space<int>(4 * length);
            int info = 0;
            dlaed1_(&size, d + start, at(start, start), &ldz, sorted.data() + start, &rho, &half, work.get(),
                    integers.get(), &info);
            return info;
        };
        progress.pulse();
        if (merges >= fewMerges) {
            const double perMerge = cube(static_cast<arma::uword>(order / merges)) / 2;
            team.forEachItem(static_cast<arma::uword>(merges), perMerge * merges, [&](arma::uword i) {
                const int info = mergeOf(static_cast<int>(i), true);
                if (info != 0) failed.store(info);
            });
        } else {
            for (int i = 0; i < merges; ++i) {
                const int info = mergeOf(i, false);
                if (info != 0) return info;
                progress.pulse();
            }
        }
        if (failed.load() != 0) return failed.load();
        for (int i = 0; i < merges; ++i)
            ends[static_cast<std::size_t>(i)] = ends[static_cast<std::size_t>(2 * i + 1)];
        problems = merges;
    }
    // The eigenpairs in the order of their eigenvalues, pair i the one at sorted[i] - 1: moved in place along
    // each cycle of that order, with one column aside, where a sorted copy would take fresh pages of the
    // square's size.
    const auto size = static_cast<std::size_t>(order);
    std::vector<bool> placed(size);
    std::vector<double> aside(size);
    for (std::size_t first = 0; first < size; ++first) {
        if (placed[first]) continue;
        const double value = d[first];
        std::copy_n(at(0, static_cast<int>(first)), order, aside.data());
        std::size_t i = first;
        for (;;) {
            placed[i] = true;
            const auto from = static_cast<std::size_t>(sorted[i] - 1);
            if (from == first) break;
            d[i] = d[from];
            std::copy_n(at(0, static_cast<int>(from)), order, at(0, static_cast<int>(i)));
            i = from;
        }
        d[i] = value;
        std::copy_n(aside.data(), order, at(0, static_cast<int>(i)));
    }
    return 0;
}

/// The eigenpairs of the tridiagonal matrix of `values` and `offDiagonal` as the library's divide and conquer
/// makes them (dstedc, its vectors those of the tridiagonal matrix): split where an entry off the diagonal is
/// negligible, each part scaled and solved, the eigenvalues sorted with their vectors. Its merges on `team`.
int tridiagonalEigenpairs(arma::vec& values, arma::vec& offDiagonal, arma::mat& vectors, StepTeam& team,
                          Progress& progress) {
    const int n = static_cast<int>(values.n_elem);
    double* d = values.memptr();
    double* e = offDiagonal.memptr();
    const int smallest = libraryTuning(Tuning::SmallestProblem, "DSTEDC", " ", 0);
    // The identity made in blocks of columns on the team, so that its fresh pages, 8 MB at the order 1,000,
    // fault on the threads that write them.
    vectors.set_size(values.n_elem, values.n_elem);
    team.inBlocks(vectors.n_cols, static_cast<double>(vectors.n_elem), 4 * outputGrain,
                  [&](arma::uword first, arma::uword count) {
                      double* columns = vectors.colptr(first);
                      std::fill(columns, columns + count * vectors.n_rows, 0.0);
                      for (arma::uword column = first; column < first + count; ++column)
                          vectors(column, column) = 1;
                  });
    int info = 0;
    if (n <= smallest) {
        std::vector<double> work(static_cast<std::size_t>(std::max(1, 2 * n - 2)));
        dsteqr_("I", &n, d, e, vectors.memptr(), &n, work.data(), &info, 1);
        return info;
    }
    if (dlanst_("M", &n, d, e, 1) == 0) return 0;
    const double eps = dlamch_("Epsilon", 7);
    const int none = 0;
    const int oneColumn = 1;
    const double one = 1;
    for (int start = 0; start < n;) {
        int finish = start;
        while (finish + 1 < n) {
            const double tiny = eps * std::sqrt(std::abs(d[finish])) * std::sqrt(std::abs(d[finish + 1]));
            if (std::abs(e[finish]) <= tiny) break;
            ++finish;
        }
        const int size = finish - start + 1;
        if (size > smallest) {
            const double norm = dlanst_("M", &size, d + start, e + start, 1);
            const int between = size - 1;
            dlascl_("G", &none, &none, &norm, &one, &size, &oneColumn, d + start, &size, &info, 1);
            dlascl_("G", &none, &none, &norm, &one, &between, &oneColumn, e + start, &between, &info, 1);
            info =
                divideAndConquer(size, d + start, e + start,
                                 vectors.colptr(static_cast<arma::uword>(start)) + start, n, team, progress);
            if (info != 0) return info;
            dlascl_("G", &none, &none, &one, &norm, &size, &oneColumn, d + start, &size, &info, 1);
        } else if (size > 1) {
            std::vector<double> work(static_cast<std::size_t>(2 * size - 2));
            dsteqr_("I", &size, d + start, e + start, vectors.colptr(static_cast<arma::uword>(start)) + start,
                    &n, work.data(), &info, 1);
            if (info != 0) return info;
        }
        start = finish + 1;
    }
    // A selection sort, which swaps the fewest vectors.
    const int step = 1;
    for (int i = 0; i + 1 < n; ++i) {
        int k = i;
        double p = d[i];
        for (int j = i + 1; j < n; ++j) {
            if (d[j] < p) {
                k = j;
                p = d[j];
            }
        }
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            dswap_(&n, vectors.colptr(static_cast<arma::uword>(i)), &step,
                   vectors.colptr(static_cast<arma::uword>(k)), &step);
        }
    }
    return 0;
}

/// The eigenpairs in ascending order, as the library's divide and conquer gives them (dsyevd), in its three
/// steps, each made of the library's own routines in the library's order: the reduction to a tridiagonal
/// matrix, its panels on the calling thread and their updates in blocks of columns on a team
/// (`reduceToTridiagonal`); that matrix's eigenpairs, the independent problems and merges of each level on
/// the team, and a level of few merges each in steps on it (`tridiagonalEigenpairs`); and then the
/// reduction's orthogonal factor applied to those vectors in blocks of columns, which the free cores share
/// (`inOutputBlocks`). A column's figures follow only its own numbers and the reduction's reflectors, and the
/// blocks are bounded at multiples of the library's groups, so the figures are those of the one call, on any
/// count of threads. A matrix whose largest entry the library would scale first, and a small one, are that
/// one call. `symmetric` is left holding the reduction.
bool ascendingEigenpairs(arma::mat& symmetric, arma::vec& values, arma::mat& vectors, Progress& progress) {
    const double order = static_cast<double>(symmetric.n_rows);
    // The largest magnitude of the upper triangle, read in place.
    double largest = 0;
    for (arma::uword column = 0; column < symmetric.n_cols; ++column) {
        const double* entries = symmetric.colptr(column);
        for (arma::uword row = 0; row <= column; ++row) largest = std::max(largest, std::abs(entries[row]));
    }
    // As the library's own bounds, sqrt(smallest normalised / eps) and its reciprocal.
    const double least = std::sqrt(std::numeric_limits<double>::min() / (arma::datum::eps / 2));
    const bool scaled = largest > 0 && (largest < least || largest > 1 / least);
    if (scaled || order * order * order < UsingCores::leastWork(CallKind::Product)) {
        bool decomposed = false;
        largeCall({order * order * order / 3, CallKind::Factorisation}, progress,
                  [&] { decomposed = arma::eig_sym(values, vectors, symmetric); });
        return decomposed;
    }
    // One progress window over the three steps, which shows as soon as one long call would.
    const Waitbar bar(progress, {});
    // Reduced in place: a copy would cost fresh pages of the square's size.
    arma::mat& reduced = symmetric;
    values.set_size(symmetric.n_rows);
    arma::vec offDiagonal(symmetric.n_rows);
    arma::vec scales(symmetric.n_rows);
    int info = 0;
    {
        // Every call on one thread of the library, inside a product's scope too, as any decomposition; the
        // team ends before the blocks of the vectors take the free cores.
        const OneLibraryThread oneThread;
        StepTeam team(4 * order * order * order / 3, progress);
        reduceToTridiagonal(reduced, values, offDiagonal, scales, team, progress);
        info = tridiagonalEigenpairs(values, offDiagonal, vectors, team, progress);
    }
    if (info != 0) return false;
    const int n = static_cast<int>(symmetric.n_rows);
    // Each block of columns reads the reflectors again, so 64 columns at least.
    inOutputBlocks(symmetric.n_cols, order * order * order, 4 * outputGrain, progress,
                   [&](arma::uword first, arma::uword count) {
                       const int columns = static_cast<int>(count);
                       int workSize = 64 * std::max(columns, 1) + 64 * 65;
                       std::vector<double> work(static_cast<std::size_t>(workSize));
                       int blockInfo = 0;
                       dormtr_("L", "U", "N", &n, &columns, reduced.memptr(), &n, scales.memptr(),
                               vectors.colptr(first), &n, work.data(), &workSize, &blockInfo, 1, 1, 1);
                   });
    return true;
}

}  // namespace

Eigenpairs eig(const arma::mat& symmetric, Progress& progress) {
    return eig(arma::mat(symmetric), progress);
}

Eigenpairs eig(arma::mat&& symmetric, Progress& progress) {
    Eigenpairs pairs;
    bool decomposed = false;
    if (symmetric.is_finite())
        decomposed = ascendingEigenpairs(symmetric, pairs.values, pairs.vectors, progress);
    if (!decomposed) return {notANumber(symmetric.n_rows, 1), notANumber(symmetric.n_rows, symmetric.n_rows)};
    // Descending, the columns swapped in place.
    pairs.values = arma::reverse(pairs.values);
    const arma::uword columns = pairs.vectors.n_cols;
    for (arma::uword column = 0; column < columns / 2; ++column) {
        double* left = pairs.vectors.colptr(column);
        std::swap_ranges(left, left + pairs.vectors.n_rows, pairs.vectors.colptr(columns - 1 - column));
    }
    makeLargestEntriesPositive(pairs.vectors);
    return pairs;
}

void makeLargestEntriesPositive(arma::mat& vectors) {
    for (arma::uword column = 0; column < vectors.n_cols; ++column) {
        const arma::uword largest = maximum(arma::abs(vectors.col(column))).index;
        if (vectors(largest, column) < 0) vectors.col(column) *= -1;
    }
}

void computeOnOneThread() {
    threadsForCores();
    owningThread();
    openblas_set_num_threads(1);
}

int coreCount() {
    return threadsForCores();
}

void setCoreCount(int count) {
    threadsForCores() = std::max(count, 1);
}

int mostThreadsTaken() {
    return threadsTaken;
}

void forgetThreadsTaken() {
    threadsTaken = 1;
}

LimitedBy coreLimit() {
    return limit();
}

void setCoreLimit(LimitedBy limitedBy) {
    limit() = limitedBy;
}

namespace {

/// The threads that the last scope took by the free cores.
int threadsLastTaken = 1;

/// After each call, OpenBLAS's threads go on spinning for about a tenth of a second, waiting for the next. On
/// cores that other work has taken meanwhile they hold up nothing of ours, but the scheduler balances them
/// onto the core of the thread of control as well, which then runs at half its pace: a run of many products
/// lost half as much time again so. So once the count of free cores falls, they are ended at once.
void endSpinningThreadsWhenCoresAreTaken(int threads) {
    if (threads < threadsLastTaken) endLibraryThreads();
    threadsLastTaken = threads;
}

/// Lets OpenBLAS take `threads` threads for the calls to come, each of those that serve them on a core of
/// its own where they take every core that the program may use. The library begins its threads on the core
/// of the thread that asks for them, once they have been ended, and the scheduler moved one of them off only
/// after tens of milliseconds: the covariance's blocks of PCA on 5,000 x 1,000 took 6 to 7 ms each on three
/// cores while two of the three threads shared one, against 4 to 5 ms on three cores of their own. So they
/// are begun anew, each moved to a core as it begins, as the pool's threads are; the library's threads
/// serve a call in the order in which they began.
void takeLibraryThreads(int threads) {
    const std::vector<int> cores =
        threads > libraryThreadsPlaced ? coresForThreads(threads) : std::vector<int>();
    if (cores.empty()) {
        openblas_set_num_threads(threads);
        return;
    }
    blas_thread_shutdown_();
    const std::vector<pid_t> before = threadIds();
    openblas_set_num_threads(threads);
    std::vector<pid_t> begun;
    if (!before.empty()) std::ranges::set_difference(threadIds(), before, std::back_inserter(begun));
    for (std::size_t index = 0; index < begun.size() && index + 1 < static_cast<std::size_t>(threads);
         ++index)
        beginOnCore(cores[index], begun[index]);
    libraryThreadsPlaced = threads;
}

}  // namespace

CallOnWorkerThread::CallOnWorkerThread() {
    ++callsOnWorkers;
}

CallOnWorkerThread::~CallOnWorkerThread() {
    --callsOnWorkers;
}

UsingCores::UsingCores(CallWork work) {
    if (threadsForCores() == 1 || std::this_thread::get_id() != owningThread() || callsOnWorkers > 0 ||
        oneThreadScopes > 0)
        return;
    if (work.kind != CallKind::Product) {
        // A decomposition keeps to one thread, even inside a scope that took threads, which come back after
        // it: its last digits, and the ranks and pivots that follow from them, would follow the count, and
        // it would meet its threads at every column.
        if (engagedScopes == 0) return;
        threadsAfter_ = openblas_get_num_threads();
        scopesAfter_ = std::exchange(engagedScopes, 0);
        openblas_set_num_threads(1);
        return;
    }
    if (work.work < leastWork(work.kind)) return;
    if (engagedScopes == 0) {
        const int size = limit() == LimitedBy::FreeCores ? MeasuredThreads::sizeOf(work.work) : -1;
        if (size >= 0) {
            measuredSize_ = size;
            work_ = work.work;
            begun_ = std::chrono::steady_clock::now();
            if (!libraryThreads.threadsPay(size)) return;
        }
        const int threads = limit() == LimitedBy::Nothing
                                ? threadsForCores()
                                : std::min(threadsForCores(), freeCores(work.work >= worthWatching));
        if (limit() == LimitedBy::FreeCores) endSpinningThreadsWhenCoresAreTaken(threads);
        if (threads == 1) return;
        takeLibraryThreads(taken(threads));
    }
    engaged_ = true;
    ++engagedScopes;
}

UsingCores::~UsingCores() {
    if (measuredSize_ >= 0) {
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begun_;
        libraryThreads.note(measuredSize_, engaged_, seconds.count() / work_);
    }
    if (threadsAfter_ > 0) {
        openblas_set_num_threads(threadsAfter_);
        engagedScopes = scopesAfter_;
        return;
    }
    if (!engaged_ || --engagedScopes > 0) return;
    openblas_set_num_threads(1);
}

void watchCoresAhead() {
    if (threadsForCores() == 1 || limit() != LimitedBy::FreeCores ||
        std::this_thread::get_id() != owningThread() || callsOnWorkers > 0 || oneThreadScopes > 0)
        return;
    freeCoresNow();
}

void largeCall(CallWork work, Progress& progress, const std::function<void()>& call) {
    const UsingCores cores(work);
    if (work.work < UsingCores::longWork) return call();
    progress.runLong(call);
}

}  // namespace brevak
