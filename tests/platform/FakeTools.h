#pragma once
// Test helpers for the desktop's tools: an environment variable set for one scope, and fake
// tools (small shell scripts) that record the arguments they get and print a canned answer.
// The fake folder is the whole PATH while they live, so no real tool of the machine (and
// nothing of the real desktop) can ever be reached.
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

class TEnvVar {
public:
    TEnvVar(const char* name, const QString& value, bool set = true)
        : FName(name)
        , FWasSet(qEnvironmentVariableIsSet(name))
        , FOld(qgetenv(name))
    {
        if (set)
            qputenv(name, QFile::encodeName(value));
        else
            qunsetenv(name);
    }
    ~TEnvVar()
    {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* FName;
    bool FWasSet;
    QByteArray FOld;
};

// Every tool appends one line to the shared log: its name, then each argument in brackets
// ("gsettings [set] [org.gnome.desktop.background] ..."), so the order of calls shows too.
class TFakeTools {
public:
    struct TTool {
        QString Name;
        QByteArray Output;   // printed on standard output
        int ExitCode = 0;
    };

    TFakeTools(const TSandbox& box, const QList<TTool>& tools)
        : FDir(box.Path("fake-bin"))
        , FLog(box.Path("fake-bin.log"))
        , FPath(FDir)
        , FPathVar("PATH", FDir)
    {
        QDir().mkpath(FDir);
        QFile::remove(FLog);
        for (const TTool& tool : tools) {
            const QString canned = FDir + "/" + tool.Name + ".out";
            QFile out(canned);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(tool.Output);
            out.close();
            QFile script(FDir + "/" + tool.Name);
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n{ printf '%s' '" + tool.Name.toUtf8() + "'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                         "printf '\\n'; } >> '" + QFile::encodeName(FLog) + "'\n"
                         "/bin/cat '" + QFile::encodeName(canned) + "'\n"
                         "exit " + QByteArray::number(tool.ExitCode) + "\n");
            script.close();
            QFile::setPermissions(script.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    QString Log() const
    {
        QFile f(FLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void ClearLog() const { QFile::remove(FLog); }

private:
    QString FDir;
    QString FLog;
    QString FPath;
    TEnvVar FPathVar;
};

// The user's own places of one test: HOME, the XDG folders and the suite's root in the
// test's folder, so every file a routine writes is that test's alone.
class TUserPlaces {
public:
    explicit TUserPlaces(const TSandbox& box)
        : FHome("HOME", box.Path("home"))
        , FConfig("XDG_CONFIG_HOME", box.Path("home/.config"))
        , FData("XDG_DATA_HOME", box.Path("home/.local/share"))
        , FRoot("ORVAN_ROOT", box.Path("root"))
    {
        QDir().mkpath(box.Path("home/.config"));
        QDir().mkpath(box.Path("home/.local/share"));
        QDir().mkpath(box.Path("root"));
    }

private:
    TEnvVar FHome, FConfig, FData, FRoot;
};

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
