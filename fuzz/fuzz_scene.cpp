// Scene files as `glimmora-cli render --scene` reads them: the photo is opened as a document
// as the command does, the scene's objects are read from the fuzzed file and added, and the
// photo is saved with them, which lays out and draws every object at the output's scale.
#include "FuzzSupport.h"

#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "document/PhotoDocument.h"
#include "document/SceneFile.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QImage>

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

    TPhotoDocument doc;
    doc.AskEnlarge = [] { return false; };
    FUZZ_CHECK(doc.Open(GPhoto), QStringLiteral("the photo did not load"));
    const QSize shown = TDisplayCopy::SizeFor(doc.PhotoSize(), QSize(1024, 768));

    QList<TPhotoObject> objects;
    const QString error = ReadSceneObjects(GScene, TSceneTarget{doc.PhotoSize(), shown}, objects);
    if (error.isEmpty()) {
        for (const TPhotoObject& o : objects)
            doc.AddObjectKeepingSequence(o);
        doc.Save(GOutput);
    } else {
        // A refused scene gives no object.
        FUZZ_CHECK(objects.isEmpty(), QStringLiteral("%1 objects read with: %2").arg(objects.size()).arg(error));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(true);
    Fonts::InstallSubstitutions();
    SetStartupGlobals(2, "Glimmora");
    Res::InstallStringTable(&Res::EditorStringTable());
    TDisplayCopy::SetScreenSize(QSize(1024, 768));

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
