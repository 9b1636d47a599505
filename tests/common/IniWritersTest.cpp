// Several programs write one INI file (the editor, the player and the screensaver share one;
// the installer and the programs others): none may lose another's keys.
#include "common/IniFile.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

constexpr int KeysEach = 200;

TEST(IniWriters, TwoProcessesKeepEveryKey)
{
    TSandbox box;
    const QString ini = box.Path("QUILMERE.INI");
    ASSERT_TRUE(WriteIniValue(ini, "Shared", "start", "1"));
    QProcess a, b;
    auto env = ChildHelper::Environment("WriteIniKeys");
    env.insert("GLIM_INI", ini);
    for (auto [p, who] : {std::pair {&a, "a"}, std::pair {&b, "b"}}) {
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        env.insert("GLIM_WRITER", who);
        p->setProcessEnvironment(env);
    }
    a.start();
    b.start();
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    int kept = 0;
    for (const char* who : {"a", "b"})
        for (int i = 0; i < KeysEach; ++i)
            kept += ReadIniValue(ini, "Shared", QString("%1%2").arg(who).arg(i)) == QString::number(i);
    EXPECT_EQ(kept, 2 * KeysEach);
    EXPECT_EQ(ReadIniValue(ini, "Shared", "start"), "1");
}

// The writers of TwoProcessesKeepEveryKey: KeysEach keys of their own into one file.
GLIM_CHILD_HELPER(WriteIniKeys)
{
    const QString ini = qEnvironmentVariable("GLIM_INI");
    const QString who = qEnvironmentVariable("GLIM_WRITER");
    if (ini.isEmpty() || who.isEmpty())
        return 2;
    for (int i = 0; i < KeysEach; ++i)
        if (!WriteIniValue(ini, "Shared", who + QString::number(i), QString::number(i)))
            return 1;
    return 0;
}

} // namespace
