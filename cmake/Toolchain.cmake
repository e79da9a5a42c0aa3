set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Programs share their precompiled headers with libraries, so both must be compiled alike.
set(CMAKE_CXX_COMPILE_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})

add_compile_options(
    -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers  # designated initialisers name only what differs from the default
    -ffp-contract=off                # ties must fall the same way on every processor
    -fno-semantic-interposition)

option(BREVAK_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
if(BREVAK_SANITIZE)
    # Armadillo's view of an empty matrix forms a null reference that it never reads, so that one check is off.
    # The address sanitizer still stops at any null pointer that is read.
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=null -fno-sanitize-recover=all)
    # The instrumentation makes GCC see uninitialised values where there are none.
    add_compile_options(${sanitizers} -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    add_link_options(${sanitizers})
    # Also stop at an empty optional that is read, or an index past a container's end.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

option(BREVAK_SANITIZE_THREAD "Build with the thread sanitizer" OFF)
if(BREVAK_SANITIZE_THREAD)
    if(BREVAK_SANITIZE)
        message(FATAL_ERROR "The thread sanitizer cannot be combined with the address sanitizer")
    endif()
    # As with the other sanitizers, the instrumentation makes GCC see uninitialised values where there are none.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=thread)
    # The reports that lie wholly inside Qt, which the sanitizer cannot follow, are passed over (tsan.supp); the
    # preset's TSAN_OPTIONS name the copy in the build folder. They also let a test that forks while other
    # threads run go on (die_after_fork=0): its child only starts a program of its own (test::Spinners) or
    # runs a death test.
    configure_file(${CMAKE_CURRENT_LIST_DIR}/tsan.supp ${CMAKE_BINARY_DIR}/tsan.supp COPYONLY)
endif()

# Off where ccache cannot start at all, as for a user id that has no account and no HOME: then every
# compilation through it would fail.
option(BREVAK_CCACHE "Compile through ccache, where it is installed" ON)
if(BREVAK_CCACHE)
    find_program(CCACHE ccache)
endif()
if(BREVAK_CCACHE AND CCACHE)
    # These settings let ccache work with precompiled headers, and across checkouts.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
        CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    # Each segment on pages of its own: otherwise this mold may start the read-only-after-relocation region a few
    # bytes before the page of the data that it covers, on a page that nothing maps, and the program then fails
    # to start ("cannot apply additional memory protection after relocation"), as one test program's layout did.
    add_link_options(-fuse-ld=mold LINKER:-z,separate-code)
endif()
