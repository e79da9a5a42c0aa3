#pragma once

/// Compiles the function that follows once for each of the instruction sets named, such as "avx2", and
/// "default", and the loader picks the widest that the processor runs. Elsewhere than on x86-64, and under
/// the thread sanitizer, the function is compiled once: the sanitizer instruments the loader's choice too,
/// which then runs before the sanitizer is set up and fails as the program starts.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define FOR_VECTOR_WIDTHS(...) [[gnu::target_clones(__VA_ARGS__)]]
#else
#define FOR_VECTOR_WIDTHS(...)
#endif
