# Helpers shared by every area, test, tool, benchmark and fuzz target.
#
# Every target links the same set of Qt modules through pavik_qt, so that all
# of them compile with the same definitions and can share one precompiled
# header (pavik_pch).

add_library(pavik_qt INTERFACE)
target_link_libraries(pavik_qt INTERFACE
    Qt5::Core Qt5::Gui Qt5::Qml Qt5::Quick Qt5::QuickControls2 Qt5::Widgets Qt5::Network
    Qt5::WebSockets Qt5::Xml Qt5::Svg Qt5::Charts Qt5::Multimedia Qt5::Concurrent Qt5::Test Qt5::DBus)
target_include_directories(pavik_qt INTERFACE ${CMAKE_SOURCE_DIR}/sources)
target_compile_definitions(pavik_qt INTERFACE QT_DEPRECATED_WARNINGS QT_NO_FOREACH)

add_library(pavik_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(pavik_pch PUBLIC pavik_qt)
if(PAVIK_PCH)
    # Small on purpose: a PCH of whole Qt modules costs more to load per
    # file than it saves.
    target_precompile_headers(pavik_pch PRIVATE
        <QObject>
        <QString>
        <QStringList>
        <QVector>
        <QHash>
        <QJsonObject>
        <QJsonArray>
        <QJsonDocument>
        <QJsonValue>
        <QDateTime>
        <QDebug>
        <QSharedDataPointer>
        <QSharedPointer>
        <QMetaEnum>
        <QVariant>
        <QColor>
        <QUrl>
        <QTest>
        <QSignalSpy>
        <memory>
        <functional>
        <string>
        <vector>)
endif()

function(pavik_use_pch target)
    if(PAVIK_PCH)
        target_precompile_headers(${target} REUSE_FROM pavik_pch)
    endif()
endfunction()

# pavik_area_library(<name> [DIRS d...] [DEPS lib...] [SOURCES extra...])
# A static library of every .cpp/.h of the listed folders (default: this folder).
function(pavik_area_library name)
    cmake_parse_arguments(A "" "" "DIRS;DEPS;SOURCES" ${ARGN})
    if(NOT A_DIRS)
        set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(files)
    foreach(dir IN LISTS A_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
        list(APPEND files ${found})
    endforeach()
    add_library(${name} STATIC ${files} ${A_SOURCES})
    target_link_libraries(${name} PUBLIC pavik_qt ${A_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    if(TARGET pavik_layers)
        add_dependencies(${name} pavik_layers)
    endif()
    pavik_use_pch(${name})
    if(PAVIK_UNITY)
        # File-local names must then be unique within the library: no
        # file-scope `using namespace`, no two anonymous helpers of one name.
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PAVIK_UNITY_BATCH})
        # Compiled resources all define the same file-local tables.
        if(A_SOURCES)
            set_source_files_properties(${A_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endif()
endfunction()

# Test code only drives the libraries, which keep their optimisation; built
# with -O1 it compiles in about three quarters of the time of -O3, the largest
# part of a clean build with its many test files. Debug builds stay at -O0.
function(pavik_test_code_options target)
    if(NOT PAVIK_FUZZ)
        target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
    endif()
endfunction()

# Test code (each test, its helpers) shares one precompiled header of what
# nearly every test parses: QtTest, QtCore, the GUI and Quick types and the
# standard library. Unlike PAVIK_PCH, it is built once with the test code's own
# options, and it roughly halves the compile time of a test file (the test
# files are the larger part of a clean build).
option(PAVIK_TEST_PCH "Precompile the headers every test parses" ON)
function(pavik_use_test_pch target)
    if(PAVIK_PCH OR NOT PAVIK_TEST_PCH OR PAVIK_FUZZ)
        pavik_use_pch(${target})
        return()
    endif()
    if(NOT TARGET pavik_test_pch)
        add_library(pavik_test_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
        target_link_libraries(pavik_test_pch PUBLIC pavik_qt)
        set_target_properties(pavik_test_pch PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
        pavik_test_code_options(pavik_test_pch)
        target_precompile_headers(pavik_test_pch PRIVATE
            <QtTest>
            <QtCore>
            <QtGui/QColor>
            <QtGui/QImage>
            <QtGui/QMatrix4x4>
            <QtGui/QVector3D>
            <QtQml/QJSValue>
            <QtQml/QQmlContext>
            <QtQml/QQmlEngine>
            <QtQuick/QQuickItem>
            <QtQuick/QQuickWindow>
            <algorithm>
            <functional>
            <future>
            <map>
            <memory>
            <random>
            <set>
            <variant>
            <vector>)
    endif()
    target_precompile_headers(${target} REUSE_FROM pavik_test_pch)
endfunction()

# pavik_split_helpers(<own-var> <helpers-var> sources... LIBS libs...)
# Splits a test's sources into its own files and the helpers it shares with
# other tests (a .cpp other than tst_*/fuzz_*, or a header moc must read).
# Each helper builds once, in an object library named after its folder and
# base name (foo.h and foo.cpp together, as moc pairs them), compiled against
# the LIBS of the first test that lists it; it does not see definitions a test
# adds to itself later, so a helper needing one fails to compile rather than
# building with another test's value.
function(pavik_split_helpers own_var helpers_var)
    cmake_parse_arguments(H "TEST_PCH" "" "LIBS" ${ARGN})
    set(own)
    set(helpers)
    foreach(src IN LISTS H_UNPARSED_ARGUMENTS)
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        get_filename_component(file ${abs} NAME)
        set(shared OFF)
        if(file MATCHES "^(tst|fuzz|bench)_" OR NOT EXISTS ${abs})
        elseif(file MATCHES "\\.cpp$")
            set(shared ON)
        elseif(file MATCHES "\\.h$")
            file(STRINGS ${abs} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
            if(meta)
                set(shared ON)
            endif()
        endif()
        if(NOT shared)
            list(APPEND own ${src})
            continue()
        endif()
        get_filename_component(dir ${abs} DIRECTORY)
        get_filename_component(base ${abs} NAME_WE)
        file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${dir}/${base})
        string(MAKE_C_IDENTIFIER "pavik_helper_${key}" lib)
        if(NOT TARGET ${lib})
            add_library(${lib} OBJECT ${abs})
            target_link_libraries(${lib} PRIVATE ${H_LIBS})
            pavik_test_code_options(${lib})
            if(H_TEST_PCH)
                pavik_use_test_pch(${lib})
            else()
                pavik_use_pch(${lib})
            endif()
            set_property(GLOBAL APPEND PROPERTY PAVIK_HELPER_FILES ${abs})
        else()
            get_property(known GLOBAL PROPERTY PAVIK_HELPER_FILES)
            if(NOT abs IN_LIST known)
                target_sources(${lib} PRIVATE ${abs})
                set_property(GLOBAL APPEND PROPERTY PAVIK_HELPER_FILES ${abs})
            endif()
        endif()
        list(APPEND helpers ${lib})
    endforeach()
    list(REMOVE_DUPLICATES helpers)
    set(${own_var} ${own} PARENT_SCOPE)
    set(${helpers_var} ${helpers} PARENT_SCOPE)
endfunction()

# pavik_add_test(<name> SOURCES s... [LIBS l...] [RENDER] [LABELS ...] [TIMEOUT s])
# RENDER tests need a real X display: each runs on a private Xvfb
# (scripts/with-xvfb.sh); the rest use the offscreen platform.
function(pavik_add_test name)
    cmake_parse_arguments(T "RENDER" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    pavik_split_helpers(own helpers ${T_SOURCES} TEST_PCH LIBS pavik_testsupport ${T_LIBS})
    set(resources ${own})
    list(FILTER resources INCLUDE REGEX "\\.qrc$")
    list(FILTER own EXCLUDE REGEX "\\.qrc$")
    add_executable(${name} ${own})
    target_link_libraries(${name} PRIVATE ${helpers} pavik_testsupport ${T_LIBS})
    if(resources)
        # Compiled resources are plain data and need none of the test PCH,
        # which takes seconds to load; object files keep their registration.
        add_library(${name}_resources OBJECT ${resources})
        set_target_properties(${name}_resources PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF)
        target_link_libraries(${name}_resources PRIVATE Qt5::Core)
        target_link_libraries(${name} PRIVATE ${name}_resources)
    endif()
    pavik_test_code_options(${name})
    pavik_use_test_pch(${name})
    # A test's moc output is included by its own file (the helpers' is in
    # their libraries), so automoc's compilation file is empty; loading the
    # test PCH for it cost seconds of CPU in every test.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(T_RENDER)
        # Each on a display of its own, so parallel windows cannot take focus
        # from one another.
        add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(env "PAVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "PAVIK_BINARY_DIR=${CMAKE_BINARY_DIR}")
    if(NOT T_RENDER)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}" LABELS "${T_LABELS}")
    list(FIND PAVIK_TEST_COSTS ${name} at)
    if(at GREATER -1)
        math(EXPR at "${at} + 1")
        list(GET PAVIK_TEST_COSTS ${at} cost)
        set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
endfunction()

# pavik_add_fuzz(<name> SOURCES s... LIBS l...)
# With PAVIK_FUZZ a libFuzzer binary; otherwise a plain executable that replays
# the seed corpus fuzz/corpus/<name> and some pseudo-random inputs, run by ctest
# so the target keeps building and its seeds keep passing.
function(pavik_add_fuzz name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    pavik_split_helpers(own helpers ${F_SOURCES} LIBS pavik_qt ${F_LIBS})
    add_executable(fuzz_${name} ${own})
    target_link_libraries(fuzz_${name} PRIVATE ${helpers} pavik_qt ${F_LIBS})
    pavik_test_code_options(fuzz_${name})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    pavik_use_pch(fuzz_${name})
    add_dependencies(pavik_fuzz fuzz_${name})
    if(PAVIK_FUZZ)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
        if(NOT TARGET pavik_fuzz_replay)
            add_library(pavik_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
            set_target_properties(pavik_fuzz_replay PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
        endif()
        target_link_libraries(fuzz_${name} PRIVATE pavik_fuzz_replay)
        if(PAVIK_TESTS)
            add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
            set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS fuzz)
        endif()
    endif()
endfunction()

# pavik_add_bench(<name> SOURCES s... LIBS l...): Google Benchmark executable.
function(pavik_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(bench_${name} ${B_SOURCES})
    target_link_libraries(bench_${name} PRIVATE pavik_qt benchmark::benchmark ${B_LIBS})
    pavik_use_pch(bench_${name})
endfunction()

# pavik_add_subfolders(): adds every subfolder of the current folder that has
# a CMakeLists.txt (one folder per area under fuzz/ and bench/).
function(pavik_add_subfolders)
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(dir IN LISTS dirs)
        if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()
