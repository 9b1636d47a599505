/*
 * Keeps a table from name to function that static initialisers fill, so that a process started
 * with a name in its environment runs that one function in place of its usual work.
 */
#include "support/ChildHelper.h"

#include <cstdio>
#include <map>
#include <string>

namespace ChildHelper {
namespace {

std::map<std::string, TFunction>& Helpers()
{
    // Built on first use, because registrations run during static initialisation, in no fixed
    // order between source files.
    static std::map<std::string, TFunction> helpers;
    return helpers;
}

} // namespace

bool Register(const char* name, TFunction fn)
{
    return Helpers().emplace(name, fn).second;
}

bool RunRequested(int& exitCode)
{
    const QByteArray name = qgetenv("GLIM_TEST_CHILD");
    if (name.isEmpty())
        return false;
    const auto found = Helpers().find(name.toStdString());
    if (found == Helpers().end()) {
        std::fprintf(stderr, "no child helper named %s\n", name.constData());
        exitCode = 2;
    } else {
        exitCode = found->second();
    }
    return true;
}

QProcessEnvironment Environment(const QString& name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GLIM_TEST_CHILD", name);
    return env;
}

} // namespace ChildHelper
