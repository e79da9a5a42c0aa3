find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)
find_package(QCustomPlotQt6 REQUIRED)
find_package(fmt REQUIRED)
find_package(FastFloat REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(Matio REQUIRED IMPORTED_TARGET matio)
find_library(OpenBLAS_LIBRARY openblas REQUIRED)

# Armadillo as headers only, calling OpenBLAS directly. Its bounds and size checks stay on in every build.
add_library(Armadillo INTERFACE)
target_compile_definitions(Armadillo INTERFACE
    ARMA_DONT_USE_WRAPPER ARMA_DONT_USE_ARPACK ARMA_DONT_USE_SUPERLU ARMA_DONT_USE_HDF5
    ARMA_DONT_PRINT_EXCEPTIONS ARMA_WARN_LEVEL=0)
target_link_libraries(Armadillo INTERFACE ${OpenBLAS_LIBRARY})
