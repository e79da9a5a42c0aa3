// Armadillo takes its memory from posix_memalign, which the linker sends here (--wrap). Large matrices ask
// for huge pages: faulting in a fresh 40 MB matrix page by page takes several times as long as filling it.

#include <cstddef>
#include <sys/mman.h>

// NOLINTBEGIN(bugprone-reserved-identifier): the linker prescribes these names
extern "C" int __real_posix_memalign(void** memory, std::size_t alignment, std::size_t bytes);

extern "C" int __wrap_posix_memalign(void** memory, std::size_t alignment, std::size_t bytes) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    if (bytes < hugePage) return __real_posix_memalign(memory, alignment, bytes);
    // A last page that is more than half used is made whole, so that it can be huge too.
    if (const std::size_t unused = hugePage - bytes % hugePage;
        unused < hugePage / 2 && bytes + unused > bytes) {
        bytes += unused;
    }
    const int status = __real_posix_memalign(memory, hugePage, bytes);
    if (status == 0) madvise(*memory, bytes, MADV_HUGEPAGE);  // only advice, so it may fail
    return status;
}
// NOLINTEND(bugprone-reserved-identifier)
