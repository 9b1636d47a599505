#include "slideshow/QuitSignals.h"

#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A window that notes its close in the file GLIM_TEST_RECORD and accepts it or not.
class TNotingWindow : public QWidget {
public:
    TNotingWindow(const char* name, bool accept)
        : FName(name)
        , FAccept(accept)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QFile record(qEnvironmentVariable("GLIM_TEST_RECORD"));
        if (record.open(QIODevice::Append))
            record.write(FName + "\n");
        event->setAccepted(FAccept);
    }

private:
    QByteArray FName;
    bool FAccept;
};

} // namespace

// Two shown windows (one declining to close), one hidden; the signal GLIM_TEST_SIGNAL is raised
// once the event loop runs. Exit code: the loop's, 10 more when the signal was not noted.
GLIM_CHILD_HELPER(QuitOnSignal)
{
    QuitOnTerminationSignals();
    TNotingWindow shown("shown", true), declining("declining", false), hidden("hidden", true);
    shown.show();
    declining.show();
    const int signal = qEnvironmentVariableIntValue("GLIM_TEST_SIGNAL");
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(4); }); // the signal did not end it
    const int code = QCoreApplication::exec();
    return code + (TerminationRequested() ? 0 : 10);
}

// The session's end (or a user's kill) closes the shown windows as a window manager would, so
// each keeps what it keeps at its end, and the program ends even when one declines.
TEST(QuitSignals, ASignalClosesTheShownWindowsAndEndsTheLoop)
{
    TSandbox box;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const QString record = box.Path(QString("closed-%1").arg(signal));
        QProcess child;
        QProcessEnvironment env = ChildHelper::Environment("QuitOnSignal");
        env.insert("GLIM_TEST_SIGNAL", QString::number(signal));
        env.insert("GLIM_TEST_RECORD", record);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        QFile closed(record);
        ASSERT_TRUE(closed.open(QIODevice::ReadOnly)) << "no window was closed";
        const QList<QByteArray> names = closed.readAll().split('\n');
        EXPECT_TRUE(names.contains("shown"));
        EXPECT_TRUE(names.contains("declining"));
        EXPECT_FALSE(names.contains("hidden"));
    }
}
