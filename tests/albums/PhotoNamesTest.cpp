// Photo file names with double quotes, commas, blanks and letters outside ASCII work through
// every path a chosen photo takes: the selection text (one writer, both readers), the card
// lists, the thumbnail cards, the import into an album and a slideshow container.
#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "canvas/ImageCard.h"
#include "canvas/ImageCardList.h"
#include "albums/SelectionText.h"
#include "canvas/ThumbnailCard.h"
#include "slideshow/PictureList.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList Names {
    "beach.jpg",
    "say \"cheese\".jpg",
    "\"\".jpg",
    "one, two.jpg",
    "a\",\"b.jpg",
    "Ünïcødé 写真.jpg",
    " lead and trail .jpg",
    "quote at end\".jpg",
};

class PhotoNames : public ::testing::Test {
protected:
    TSandbox Box;
    QStringList Photos() const
    {
        QStringList photos;
        for (const QString& name : Names)
            photos << Box.Path("in/" + name);
        return photos;
    }
    void MakePhotos() const
    {
        QDir().mkpath(Box.Path("in"));
        for (const QString& photo : Photos())
            MakeTestPhoto(photo, 40, 30);
    }
};

TEST_F(PhotoNames, TheSelectionTextKeepsEveryName)
{
    // Full paths, and the bare names (a blank at either end is part of a name).
    for (const QString& photo : Photos() + Names) {
        SCOPED_TRACE(photo.toStdString());
        const QString one = JoinSelectionText({ photo });
        EXPECT_EQ(SplitSelectionText(one), QStringList { photo });
    }
    const QString all = JoinSelectionText(Photos());
    EXPECT_EQ(SplitSelectionText(all), Photos());
    EXPECT_EQ(SplitSelectionText(JoinSelectionText(Names)), Names);
    // Blanks between the items are no part of them, for the reader.
    const QString spaced = " \"/a b.jpg\" ,  \"/c.jpg\"  ";
    EXPECT_EQ(SplitSelectionText(spaced), (QStringList { "/a b.jpg", "/c.jpg" }));
}

TEST_F(PhotoNames, ThumbnailsSelectionAndImport)
{
    MakePhotos();
    // Each photo shows on its thumbnail card and on a card that loads by itself.
    TImageCardList list;
    QWidget host;
    host.resize(900, 300);
    for (const QString& photo : Photos()) {
        auto* card = new TThumbnailCard(&host);
        card->SetFilename(photo);
        list.AddCard(card);
    }
    list.Layout(900);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    list.RequestPictures(host.rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.PicturesPending() == 0; }));
    for (int i = 0; i < list.Count(); ++i) {
        auto* card = qobject_cast<TThumbnailCard*>(list.Card(i));
        SCOPED_TRACE(card->Filename().toStdString());
        EXPECT_EQ(card->Filename(), Photos().at(i));
        EXPECT_TRUE(card->PictureDelivered());
        EXPECT_FALSE(card->Broken());
        ASSERT_NE(card->Image(), nullptr);
        EXPECT_FALSE(card->Image()->Picture().isNull());

        TImageCard self;
        self.SetHighQuality(false);
        self.SetFilename(Photos().at(i));
        self.resize(100, 100);
        self.show();
        self.repaint();
        EXPECT_FALSE(self.Broken());
        EXPECT_EQ(self.Filename(), Photos().at(i));
    }

    // Chosen in that order, the list's selection text gives the same files back.
    list.SetShiftState(TImageCardList::ssCtrl);
    for (int i = list.Count() - 1; i >= 0; --i)
        list.ToggleSelection(list.Card(i));
    QStringList reversed = Photos();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(SplitSelectionText(JoinSelectionText(list.SelectedFiles())), reversed);

    // Imported into an album, every photo keeps its name.
    const QString album = Box.Path("Albums/Album2/");
    QDir().mkpath(album);
    TImportUi ui;
    const TImportResult r = ImportPhotos(JoinSelectionText(list.SelectedFiles()), album, ui);
    EXPECT_EQ(r.Imported, Names.size());
    EXPECT_TRUE(r.Failures.isEmpty()) << r.Error.toStdString();
    for (const QString& name : Names)
        EXPECT_EQ(ReadFile(album + name), ReadFile(Box.Path("in/" + name))) << name.toStdString();

    // A slideshow made of them lists every name.
    TPictureList show(Box.Path("names.SHW"));
    for (const QString& photo : SplitSelectionText(JoinSelectionText(Photos())))
        show.AppendPicture(photo);
    EXPECT_EQ(TPictureList(Box.Path("names.SHW")).ListEntryNames(), Names);
}

} // namespace
