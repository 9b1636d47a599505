// BMP load as the suite does it: our own header reading (ReadImageSize, the pixel limit) and
// Qt's reader behind it, through DecodeImageFile as the editor and the thumbnails call it.
#include "FuzzSupport.h"

#include "imaging/Codecs.h"

namespace {
QString GFile;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    GFile = Fuzz::WorkDir("bmp") + "/photo.bmp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file as it is: DecodeBmpFile is what DecodeImageFile calls for "BM" files, and it
    // must answer anything else with an error too.
    Fuzz::WriteFile(GFile, Fuzz::Bytes(data, size));
    QSize header;
    const bool known = ReadImageSize(GFile, header) && ImageKindOf(GFile) == TImageKind::Bmp;
    const TDecodeResult r = DecodeBmpFile(GFile, Fuzz::MaxPixels);
    const QString what = QStringLiteral("status %1, header %2x%3, image %4x%5")
                             .arg(int(r.Status)).arg(header.width()).arg(header.height())
                             .arg(r.Image.width()).arg(r.Image.height());
    if (!r.Ok()) {
        FUZZ_CHECK(r.Image.isNull(), what);
        return 0;
    }
    // The limit is checked on our reading of the header; the picture Qt then reads must not
    // be larger than that reading allowed.
    FUZZ_CHECK(known && header == r.FullSize, what);
    FUZZ_CHECK(r.Image.format() == QImage::Format_RGB888, what);
    FUZZ_CHECK(qint64(r.Image.width()) * r.Image.height() <= Fuzz::MaxPixels, what);
    return 0;
}
