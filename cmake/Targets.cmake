# Every target is one folder: its .cpp and .ui files are found by themselves, and its subfolders are not.

# A few precompiled headers serve the whole project; each also carries its libraries to the targets on it.
function(brevak_precompile name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
    file(CONFIGURE OUTPUT ${name}.cpp CONTENT "")
    add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

set(core_headers <armadillo> <fmt/format.h> <filesystem> <functional> <optional> <span> <variant>)
brevak_precompile(with_core HEADERS ${core_headers} LINKS Armadillo fmt::fmt)
brevak_precompile(with_qt HEADERS ${core_headers} <QtWidgets> LINKS with_core Qt6::Widgets Qt6::PrintSupport)

function(brevak_fill_target name folder base)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    file(GLOB layouts CONFIGURE_DEPENDS ${folder}/*.ui)
    target_sources(${name} PRIVATE ${sources})
    foreach(layout IN LISTS layouts)
        get_filename_component(stem ${layout} NAME_WE)
        set(header ${CMAKE_CURRENT_BINARY_DIR}/${name}_layouts/ui_${stem}.h)
        add_custom_command(OUTPUT ${header} COMMAND Qt6::uic -a -o ${header} ${layout} DEPENDS ${layout})
        target_sources(${name} PRIVATE ${header})
    endforeach()
    if(layouts)
        target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}_layouts)
    endif()
    target_link_libraries(${name} PUBLIC ${base} ${ARGN})
    target_precompile_headers(${name} REUSE_FROM ${base})
endfunction()

# brevak_library(<name> <folder> <dependency>...): code that knows nothing of Qt.
function(brevak_library name folder)
    add_library(${name} STATIC)
    brevak_fill_target(${name} ${folder} with_core ${ARGN})
endfunction()

# brevak_qt_library(<name> <folder> <dependency>...): widgets and windows.
function(brevak_qt_library name folder)
    add_library(${name} STATIC)
    brevak_fill_target(${name} ${folder} with_qt ${ARGN})
endfunction()

function(brevak_test_program name folder base)
    add_executable(${name})
    brevak_fill_target(${name} ${folder} ${base} ${ARGN})
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# brevak_test(<name> <folder> <dependency>...): the program <name>_test, without Qt.
function(brevak_test name folder)
    brevak_test_program(${name}_test ${folder} with_gtest test_main ${ARGN})
endfunction()

# brevak_window_test(<name> <folder> <dependency>...): the program <name>_test, with offscreen windows.
function(brevak_window_test name folder)
    brevak_test_program(${name}_test ${folder} with_qtest window_support ${ARGN})
endfunction()

# Runs a long test program as several tests, each with its share of the cases.
function(brevak_shard name count)
    math(EXPR last "${count} - 1")
    foreach(shard RANGE ${last})
        set(test ${name})
        if(shard GREATER 0)
            set(test ${name}_${shard})
            add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        endif()
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()
