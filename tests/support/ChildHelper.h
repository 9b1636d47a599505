#pragma once
// Work for a second process of a test: a test that needs one starts its own test program with
// GLIM_TEST_CHILD=<name> in the environment (through QProcess or the code under test), and the
// test main then runs that helper instead of the tests and exits with its result.
#include <QProcessEnvironment>
#include <QString>

namespace ChildHelper {

using TFunction = int (*)();
bool Register(const char* name, TFunction fn);
// Runs the helper GLIM_TEST_CHILD names; false when it names none. An unknown name is an error.
bool RunRequested(int& exitCode);
// The present environment with GLIM_TEST_CHILD set to Name.
QProcessEnvironment Environment(const QString& name);

} // namespace ChildHelper

// Defines a helper: GLIM_CHILD_HELPER(WriteMany) { ...; return 0; }
#define GLIM_CHILD_HELPER(name)                                                                     \
    static int name##ChildHelper();                                                                 \
    [[maybe_unused]] static const bool name##ChildHelperRegistered =                                \
        ChildHelper::Register(#name, &name##ChildHelper);                                           \
    static int name##ChildHelper()
