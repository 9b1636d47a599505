// The overview's badge on photos whose objects can be changed again: the photo saved with
// objects has it wherever it lies, a plain photo and one changed since do not.
#include "albumwindows/ThumbnailArea.h"
#include "canvas/ImageCard.h"
#include "common/VimoSettings.h"
#include "document/ComicStore.h"
#include "document/PhotoDocument.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(EditableBadge, MarksThePhotosSavedWithObjectsOnly)
{
    TSandbox box;
    TComicStore().Clear();
    const QString album = box.Path("Albums/Album1/");
    QDir().mkpath(album);
    const QString plain = MakeTestPhoto(album + "plain.jpg", 64, 48);
    const QString changed = MakeTestPhoto(album + "changed.jpg", 64, 48);
    // A comic saved elsewhere, then moved into the album.
    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(plain));
    doc.AddObject(NewBalloonObject(btTalk));
    const QString saved = box.Path("comic.jpg");
    ASSERT_TRUE(doc.Save(saved));
    ASSERT_EQ(TComicStore().Keep(saved, doc.Photo(), doc.Objects(), 1.0), QString());
    ASSERT_TRUE(QFile::rename(saved, album + "comic.jpg"));
    // The same content kept, then the file changed by another program (the same size).
    ASSERT_TRUE(doc.Save(changed));
    ASSERT_EQ(TComicStore().Keep(changed, doc.Photo(), doc.Objects(), 1.0), QString());
    QByteArray bytes = ReadFile(changed);
    bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 1);
    WriteFile(changed, bytes);

    TThumbnailArea area;
    area.resize(600, 400);
    area.show();
    area.Load(album);
    const auto badge = [&area](const QString& file) {
        TImageCard* card = area.CardOf(file);
        return card ? card->findChild<QLabel*>("EditableBadge") : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge(album + "comic.jpg") != nullptr; }));
    EXPECT_FALSE(badge(album + "comic.jpg")->toolTip().isEmpty());
    EXPECT_EQ(badge(plain), nullptr);
    EXPECT_EQ(badge(changed), nullptr);
}

} // namespace
