// The one main of the test executables: runs the class its first argument
// names (see testmain.h).

#include "testmain.h"
#include "privatepulse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Built on first call, so registrations made by static objects in other source files find the map
// ready, whatever order those files initialise in.
std::map<std::string, PavikTest::Runner> &registry()
{
    static std::map<std::string, PavikTest::Runner> classes;
    return classes;
}

} // namespace

PavikTest::Registration::Registration(const char *testClass, Runner run)
{
    // emplace keeps an existing entry and reports false, so a second class of the same name stops
    // the program before main starts.
    if (!registry().emplace(testClass, run).second) {
        std::fprintf(stderr, "test class %s is registered twice\n", testClass);
        std::abort();
    }
}

int main(int argc, char *argv[])
{
    TestSupport::keepOffSoundServers();
    const auto &classes = registry();
    std::string program = argc > 0 ? argv[0] : "";
    std::string testClass;
    int first = 1;
    if (argc > 1) {
        // "name:Class" runs Class as the program `name` (beside this one),
        // so the application name and paths derived from it stay the test's.
        const std::string selector = argv[1];
        const auto colon = selector.find(':');
        const std::string candidate = colon == std::string::npos ? selector : selector.substr(colon + 1);
        // An argument that names no registered class is left in place for QTest, as first stays 1.
        // With "test_a:TestA" given to /b/tests, program becomes /b/test_a and the class gets the
        // arguments from argv[2] on.
        if (classes.count(candidate)) {
            testClass = candidate;
            first = 2;
            if (colon != std::string::npos) {
                const auto slash = program.rfind('/');
                program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1))
                    + selector.substr(0, colon);
            }
        }
    }
    // A lone class needs no selector.
    if (testClass.empty() && classes.size() == 1)
        testClass = classes.begin()->first;
    if (testClass.empty()) {
        std::fprintf(stderr, "usage: %s [name:]TestClass [QTest arguments]\ntest classes:\n", program.c_str());
        for (const auto &entry : classes)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // Points into program's own buffer, so program must not change from here on.
    std::vector<char *> arguments{program.data()};
    for (int i = first; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = int(arguments.size());
    // The closing null that argv needs is not part of argc, hence count is taken before it.
    arguments.push_back(nullptr);
    return classes.at(testClass)(count, arguments.data());
}
