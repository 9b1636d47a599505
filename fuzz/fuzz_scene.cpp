// Scene files as `glimmora-cli render --scene` reads them: a card opens a photo as the command
// does, the scene's objects are placed on it from the fuzzed file, and the photo is saved with
// them, which lays out and draws every object at the output's scale.
#include "FuzzSupport.h"

#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "objects/SceneFile.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QImage>
#include <memory>

namespace {
QString GFolder, GPhoto, GScene, GOutput;

QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 255) / width, (y * 255) / height, (x + y) % 256));
    return image;
}

void RenderScene(const QByteArray& scene)
{
    Fuzz::WriteFile(GScene, scene);
    QFile::remove(GOutput);

    auto card = std::make_unique<TImageCard>();
    card->resize(1024, 768);
    card->ShowProgress = false;
    card->AskEnlarge = [] { return false; };
    card->show();
    card->SetFilename(GPhoto);
    card->LoadImage();
    FUZZ_CHECK(!card->Broken() && !card->FullPicture.isNull(), QStringLiteral("the photo did not load"));

    const QString error = PlaceSceneObjects(card.get(), GScene);
    if (error.isEmpty()) {
        card->Save(GOutput);
    } else {
        // A refused scene leaves no object behind.
        FUZZ_CHECK(card->CardObjects().isEmpty(), QStringLiteral("%1 objects left after: %2").arg(card->CardObjects().size()).arg(error));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(true);
    Fonts::InstallSubstitutions();
    SetStartupGlobals(2, "Glimmora");
    Res::InstallStringTable(&Res::EditorStringTable());
    TClientImageCard::SetScreenSize(QSize(1024, 768));

    GFolder = Fuzz::WorkDir("scene");
    GPhoto = GFolder + "/photo.jpg";
    GScene = GFolder + "/scene.ini";
    GOutput = GFolder + "/output.jpg";
    QString error;
    // The pictures a scene can name: "picture.bmp" and "photo.jpg" beside it.
    if (!EncodeJpegFile(Pattern(96, 72), GPhoto, 90, &error) || !WriteBmp24(Pattern(24, 18), GFolder + "/picture.bmp", &error))
        Fuzz::Fail(__FILE__, __LINE__, "fixtures", error);
    // Once with every kind of object first: the font database and Qt's caches fill here, not
    // in the first inputs, where the leak check would have to tell them from a leak.
    RenderScene("[object1]\ntype=talk\ntext=a\n[object2]\ntype=think\ntext=b\nbold=1\n"
                "[object3]\ntype=stress\ntext=c\nitalic=1\n[object4]\ntype=text\ntext=d\nrotate=90\n"
                "[object5]\ntype=picture\nfile=picture.bmp\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RenderScene(Fuzz::Bytes(data, size));
    return 0;
}
