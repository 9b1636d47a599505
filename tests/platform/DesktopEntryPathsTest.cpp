// The player's Desktop Entry for its file type, for a program in a folder whose name holds
// what the entry's format gives a meaning ('%', quotes, a line break...): the desktop (GLib,
// through gio launch) loads the entry and starts exactly that program with the file.
#include "platform/DesktopEntries.h"
#include "platform/MimeTypes.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DesktopEntryPaths, TheDesktopStartsTheProgramOfAnyFolder)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("gio").isEmpty()) << "gio (libglib2.0-bin) is needed";
    const QString folders[] = {
        "plain",
        "100% sure",
        "a%fb%%c",
        "two\nlines",
        "carriage\rreturn",
        "quote\"d",
        "dollar$HOME and `tick`",
        "back\\slash",
        " leading space",
        "semi;colon=equals",
    };
    for (const QString& name : folders) {
        SCOPED_TRACE(name.toStdString());
        TSandbox box;
        const QString record = box.Path("launched.txt");
        const QString program = box.Path(name + "/Reelvane");
        WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.toUtf8() + ".part'\nmv '"
            + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString entry = box.Path("orvan-Reelvane.desktop");
        ASSERT_TRUE(DesktopEntries::WriteEntry(
            entry, MimeTypes::ProgramEntryText(program, "Slideshow", QString(), {"application/x-orvan-shw"}), false));
        const QString show = WriteFile(box.Path("my show.SHW"), "x");

        QProcess gio;
        gio.start("gio", {"launch", entry, show});
        ASSERT_TRUE(gio.waitForFinished(30000));
        EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
        const bool started = gio.exitCode() == 0 && QTest::qWaitFor([&] { return QFile::exists(record); }, 10000);
        EXPECT_TRUE(started) << "the program did not start";
        if (started)
            EXPECT_EQ(QString::fromUtf8(ReadFile(record)), program + "\n" + show + "\n");
    }
}

} // namespace
