# Helpers shared by every area, test, tool, benchmark and fuzz target.
#
# Every target links the same set of Qt modules through pavik_qt, so that all
# of them compile with the same definitions and can share one precompiled
# header (pavik_pch).

add_library(pavik_qt INTERFACE)
target_link_libraries(pavik_qt INTERFACE
    Qt5::Core Qt5::Gui Qt5::Qml Qt5::Quick Qt5::QuickControls2 Qt5::Widgets Qt5::Network
    Qt5::WebSockets Qt5::Xml Qt5::Svg Qt5::Charts Qt5::Concurrent Qt5::Test Qt5::DBus)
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
# without optimisation it compiles in about two thirds of the time of -O1 and
# half of -O3 (test files are a large part of a clean build).
function(pavik_test_code_options target)
    if(NOT PAVIK_FUZZ)
        target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O0>)
    endif()
    # Test files compiled as one take each other's file-local helpers for
    # headers' ones; every test class still lives in one file only.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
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

# With PAVIK_UNITY the test files of an executable compile as one file too: a
# test file takes seconds of CPU just to load the test PCH (~180 MB), more than
# most of them take to compile. File-local names must then be unique within
# the executable, as in the area libraries.
option(PAVIK_TEST_UNITY "Compile the test files of an executable together (with PAVIK_UNITY)" ON)
set(PAVIK_TEST_UNITY_BATCH 0 CACHE STRING "Test files per batch of PAVIK_TEST_UNITY (0: all)")

# pavik_add_test(<name> SOURCES s... [LIBS l...] [RENDER] [LABELS ...] [TIMEOUT s] [STANDALONE] [GROUP g]
#                [APART])
# A ctest entry <name> that runs one test class. The classes of a folder that
# link the same libraries and resources share one executable and its one main
# (tests/support/testmain.cpp): linking and loading the test PCH per class
# cost more CPU than compiling most of the classes themselves. The entry names
# its class on the command line (`name:Class`, so the program still calls
# itself <name>) and runs only that class; GROUP g sets a test apart in an
# executable of group g (its definitions clash with the others'); APART
# compiles its files on their own, out of the executable's unity batch (a
# file-local name of theirs is another file's too). A test with its own main, or
# STANDALONE (one that starts itself again), keeps an executable <name>.
# RENDER tests need a real X display: each runs on a private Xvfb
# (scripts/with-xvfb.sh); the rest use the offscreen platform.
function(pavik_add_test name)
    cmake_parse_arguments(T "RENDER;STANDALONE;APART" "TIMEOUT;GROUP" "SOURCES;LIBS;LABELS" ${ARGN})
    pavik_split_helpers(own helpers ${T_SOURCES} TEST_PCH LIBS pavik_testsupport ${T_LIBS})
    set(resources ${own})
    list(FILTER resources INCLUDE REGEX "\\.qrc$")
    list(FILTER own EXCLUDE REGEX "\\.qrc$")
    # The test class, from the main the files declare.
    set(test_class)
    set(own_main OFF)
    foreach(src IN LISTS own)
        if(src MATCHES "\\.cpp$")
            get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            file(STRINGS ${abs} mains REGEX "^(PAVIK_TEST_(GUILESS_)?MAIN\\(|int main\\()")
            foreach(line IN LISTS mains)
                if(line MATCHES "^PAVIK_TEST_(GUILESS_)?MAIN\\(([A-Za-z0-9_]+)\\)")
                    list(APPEND test_class ${CMAKE_MATCH_2})
                else()
                    set(own_main ON)
                endif()
            endforeach()
        endif()
    endforeach()
    list(LENGTH test_class classes)
    if(NOT own_main AND NOT classes EQUAL 1)
        message(FATAL_ERROR "${name}: expected one PAVIK_TEST_MAIN or PAVIK_TEST_GUILESS_MAIN, or an own main")
    endif()
    if(own_main OR T_STANDALONE)
        set(exe ${name})
    else()
        # One executable per folder and set of libraries and resources.
        set(key ${T_LIBS} ${resources})
        if(T_GROUP)
            list(APPEND key "GROUP ${T_GROUP}")
        endif()
        list(SORT key)
        list(REMOVE_DUPLICATES key)
        string(MD5 key "${key}")
        get_property(keys DIRECTORY PROPERTY PAVIK_TEST_GROUPS)
        list(FIND keys ${key} at)
        if(at EQUAL -1)
            list(LENGTH keys at)
            set_property(DIRECTORY APPEND PROPERTY PAVIK_TEST_GROUPS ${key})
        endif()
        file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        string(MAKE_C_IDENTIFIER "${folder}" exe)
        if(at GREATER 0)
            math(EXPR at "${at} + 1")
            set(exe ${exe}_${at})
        endif()
    endif()
    if(NOT TARGET ${exe})
        add_executable(${exe})
        target_link_libraries(${exe} PRIVATE pavik_testsupport ${T_LIBS})
        if(NOT own_main)
            if(NOT TARGET pavik_testmain)
                add_library(pavik_testmain OBJECT ${CMAKE_SOURCE_DIR}/tests/support/testmain.cpp)
                target_link_libraries(pavik_testmain PRIVATE pavik_qt)
                set_target_properties(pavik_testmain PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
                pavik_test_code_options(pavik_testmain)
            endif()
            target_link_libraries(${exe} PRIVATE pavik_testmain)
        endif()
        if(resources)
            # Compiled resources are plain data and need none of the test PCH,
            # which takes seconds to load; object files keep their registration.
            add_library(${exe}_resources OBJECT ${resources})
            set_target_properties(${exe}_resources PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF)
            target_link_libraries(${exe}_resources PRIVATE Qt5::Core)
            target_link_libraries(${exe} PRIVATE ${exe}_resources)
        endif()
        pavik_test_code_options(${exe})
        pavik_use_test_pch(${exe})
        if(PAVIK_UNITY AND PAVIK_TEST_UNITY AND NOT own_main)
            set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PAVIK_TEST_UNITY_BATCH})
        endif()
        # A test's moc output is included by its own file (the helpers' is in
        # their libraries), so automoc's compilation file is empty; loading the
        # test PCH for it cost seconds of CPU in every test.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(T_APART)
        set_source_files_properties(${own} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    get_target_property(known ${exe} SOURCES)
    foreach(src IN LISTS own)
        if(NOT src IN_LIST known)
            target_sources(${exe} PRIVATE ${src})
        endif()
    endforeach()
    get_target_property(linked ${exe} LINK_LIBRARIES)
    foreach(lib IN LISTS helpers)
        if(NOT lib IN_LIST linked)
            target_link_libraries(${exe} PRIVATE ${lib})
        endif()
    endforeach()
    set(command $<TARGET_FILE:${exe}>)
    if(NOT own_main)
        list(APPEND command ${name}:${test_class})
    endif()
    if(T_RENDER)
        # Each on a display of its own, so parallel windows cannot take focus
        # from one another.
        list(PREPEND command ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh)
    endif()
    set_property(GLOBAL PROPERTY PAVIK_TEST_EXE_${name} ${exe})
    set_property(GLOBAL PROPERTY PAVIK_TEST_COMMAND_${name} ${command})
    add_test(NAME ${name} COMMAND ${command})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Qt 5.15's watchdog keeps one function's clock running into the next
    # ones when its thread is not scheduled between them (a busy machine),
    # so its five minutes can end a test whose every function is quick; the
    # test's own limit is the one that holds. Qt's ends a little sooner, so
    # that a hung function is named before ctest kills the test.
    if(T_TIMEOUT GREATER 20)
        math(EXPR function_timeout_ms "(${T_TIMEOUT} - 10) * 1000")
    else()
        math(EXPR function_timeout_ms "${T_TIMEOUT} * 500")
    endif()
    set(env "PAVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "PAVIK_BINARY_DIR=${CMAKE_BINARY_DIR}"
        "QTEST_FUNCTION_TIMEOUT=${function_timeout_ms}")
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

# pavik_test_command(<var> <test>): the command of ctest entry <test>, for
# further entries that run its class with other arguments.
function(pavik_test_command var name)
    get_property(command GLOBAL PROPERTY PAVIK_TEST_COMMAND_${name})
    set(${var} ${command} PARENT_SCOPE)
endfunction()

# pavik_test_definitions(<test> defs...), pavik_test_includes(<test> dirs...):
# definitions and include folders of a test, given to its whole executable so
# that its file stays in the executable's batches. Tests sharing one must not
# give a name two values.
function(pavik_test_definitions name)
    get_property(exe GLOBAL PROPERTY PAVIK_TEST_EXE_${name})
    get_target_property(known ${exe} COMPILE_DEFINITIONS)
    foreach(definition IN LISTS ARGN)
        string(REGEX REPLACE "=.*" "" key "${definition}")
        foreach(other IN LISTS known)
            string(REGEX REPLACE "=.*" "" other_key "${other}")
            if(other_key STREQUAL key AND NOT other STREQUAL definition)
                message(FATAL_ERROR "${name}: ${key} has another value in ${exe}; give the test a GROUP of its own")
            endif()
        endforeach()
        if(NOT definition IN_LIST known)
            target_compile_definitions(${exe} PRIVATE ${definition})
        endif()
    endforeach()
endfunction()
function(pavik_test_includes name)
    get_property(exe GLOBAL PROPERTY PAVIK_TEST_EXE_${name})
    target_include_directories(${exe} PRIVATE ${ARGN})
endfunction()

# pavik_test_depends(<test> targets...): what the test runs must be built.
function(pavik_test_depends name)
    get_property(exe GLOBAL PROPERTY PAVIK_TEST_EXE_${name})
    add_dependencies(${exe} ${ARGN})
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
