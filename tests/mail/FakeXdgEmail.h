#pragma once
// A fake xdg-email first on PATH: it records every argument exactly (each one ended by a NUL
// byte, so spaces, quotes and newlines survive), keeps a copy of every file given after
// --attach as it was at the call, and exits with the code it was made with.
#include "platform/FakeTools.h"

#include <QDir>
#include <QFile>
#include <QStringList>

class TFakeXdgEmail {
public:
    // ExitCode < 0: no xdg-email at all on PATH (the folder stays empty).
    TFakeXdgEmail(const TSandbox& box, int exitCode)
        : FDir(box.Path("mail-bin"))
        , FLog(box.Path("xdg-email.args"))
        , FCopies(box.Path("xdg-email.attached"))
        , FPathVar("PATH", FDir)
    {
        QDir().mkpath(FDir);
        QDir().mkpath(FCopies);
        QFile::remove(FLog);
        if (exitCode < 0)
            return;
        QFile script(FDir + "/xdg-email");
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        const QByteArray log = QFile::encodeName(FLog);
        const QByteArray copies = QFile::encodeName(FCopies);
        script.write("#!/bin/sh\n"
                     ": > '" + log + "'\n"
                     "n=0; next=\n"
                     "for a in \"$@\"; do\n"
                     "  printf '%s\\000' \"$a\" >> '" + log + "'\n"
                     "  if [ \"$next\" = attach ]; then n=$((n+1)); /bin/cp -- \"$a\" '" + copies + "'/$n; fi\n"
                     "  next=; [ \"$a\" = --attach ] && next=attach\n"
                     "done\n"
                     "exit " + QByteArray::number(exitCode) + "\n");
        script.close();
        QFile::setPermissions(script.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool Called() const { return QFile::exists(FLog); }

    // The arguments of the last call, exactly.
    QStringList Arguments() const
    {
        QByteArray bytes = ReadBytes(FLog);
        QStringList args;
        qsizetype start = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes.at(i) == '\0') {
                args << QString::fromUtf8(bytes.mid(start, i - start));
                start = i + 1;
            }
        }
        return args;
    }

    // The copy of the K-th attachment (1-based) taken during the call.
    QString AttachedCopy(int k) const { return FCopies + "/" + QString::number(k); }

private:
    QString FDir;
    QString FLog;
    QString FCopies;
    TEnvVar FPathVar;
};
