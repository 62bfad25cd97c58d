#pragma once
// The main of a test class in an executable shared with other test classes
// (tests/support/testmain.cpp): the first argument names the class to run,
// and optionally the test's own name for the program name, e.g.
// `tests_zenkot test_zenkot_items:TestItems [QTest arguments]`.
// The class gets the application object that QTEST_MAIN or
// QTEST_GUILESS_MAIN would give it in this file.

#include <QtTest/QtTest>

namespace PavikTest {
using Runner = int (*)(int argc, char *argv[]);
struct Registration {
    Registration(const char *testClass, Runner run);
};
}

#define PAVIK_TEST_REGISTER(TestObject) \
    static const PavikTest::Registration pavikTestRegistration_##TestObject(#TestObject, &pavikTestRun_##TestObject);

#define PAVIK_TEST_MAIN(TestObject) \
    static int pavikTestRun_##TestObject(int argc, char *argv[]) \
    { \
        QTEST_MAIN_IMPL(TestObject) \
    } \
    PAVIK_TEST_REGISTER(TestObject)

#define PAVIK_TEST_GUILESS_MAIN(TestObject) \
    static int pavikTestRun_##TestObject(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        QCoreApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    PAVIK_TEST_REGISTER(TestObject)
