// glimmora-cli render --project: a project file's photo with its objects, as the editor saves it.
#include "imaging/Codecs.h"
#include "document/ComicProject.h"
#include "document/PhotoDocument.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(CliRenderProject, RendersTheProjectAsTheEditorSavesIt)
{
    TSandbox box;
    TComicState state;
    state.Photo = QImage(400, 300, QImage::Format_RGB888);
    state.Photo.fill(QColor(30, 140, 60));
    TPhotoObject talk = NewBalloonObject(btTalk);
    talk.Position = QPoint(30, 40);
    talk.Look.Text = QStringLiteral("Hi");
    ObjectRules::SetBalloonColor(talk, QColor(255, 255, 255));
    state.Objects = {talk};
    const QString project = box.Path("comic.glimproj");
    ASSERT_EQ(ComicProject::Write(project, state), QString());

    QProcess p;
    p.start(GLIM_CLI_PATH, {"render", "--project", project, box.Path("out.bmp")});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The very pixels the editor would save.
    TPhotoDocument doc;
    ASSERT_TRUE(RestoreComicState(doc, state));
    ASSERT_TRUE(doc.Save(box.Path("expected.bmp")));
    EXPECT_TRUE(ReadFile(box.Path("out.bmp")) == ReadFile(box.Path("expected.bmp")));

    // Not a project, and a damaged one: a message and no output.
    WriteFile(box.Path("plain.glimproj"), "plain text");
    WriteFile(box.Path("cut.glimproj"), ReadFile(project).left(200));
    for (const char* name : {"plain.glimproj", "cut.glimproj"}) {
        SCOPED_TRACE(name);
        QProcess q;
        q.start(GLIM_CLI_PATH, {"render", "--project", box.Path(name), box.Path("no.jpg")});
        ASSERT_TRUE(q.waitForFinished(120000));
        EXPECT_NE(q.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(q.readAllStandardError()).contains(name));
        EXPECT_FALSE(QFile::exists(box.Path("no.jpg")));
    }
}

} // namespace
