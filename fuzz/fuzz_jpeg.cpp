// JPEG load as the suite does it: the header alone (ReadImageSize, what thumbnails ask first),
// the full picture at best quality (the editor), and the reduced fast decodes of the thumbnails
// at 1/2, 1/4 and 1/8, each through DecodeImageFile with the pixel limit, which holds for the
// picture's own size at every reduction.
#include "FuzzSupport.h"

#include "imaging/Codecs.h"

namespace {
QString GFile;

int Ceil(int full, int denom) { return (full + denom - 1) / denom; }
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    GFile = Fuzz::WorkDir("jpeg") + "/photo.jpg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::WriteFile(GFile, Fuzz::Bytes(data, size));
    QSize header;
    const bool known = ReadImageSize(GFile, header);
    for (int denom : {1, 2, 4, 8}) {
        TDecodeOptions options;
        options.ScaleDenom = denom;
        options.Fast = denom > 1;
        options.MaxPixels = Fuzz::MaxPixels;
        const TDecodeResult r = DecodeImageFile(GFile, options);
        const QString what = QStringLiteral("1/%1: status %2, full %3x%4, image %5x%6")
                                 .arg(denom).arg(int(r.Status)).arg(r.FullSize.width()).arg(r.FullSize.height())
                                 .arg(r.Image.width()).arg(r.Image.height());
        // A header claiming more than the limit is refused as such, whatever the reduction.
        if (known && qint64(header.width()) * header.height() > Fuzz::MaxPixels)
            FUZZ_CHECK(r.Status == TDecodeStatus::TooLarge && r.FullSize == header, what);
        if (!r.Ok()) {
            FUZZ_CHECK(r.Image.isNull(), what);
            FUZZ_CHECK(!r.Error.isEmpty(), what);
            continue;
        }
        // A picture comes back whole, in the promised format, at the reduced size of the
        // header's dimensions, and never beyond the limit, by its own size or the reduced one.
        FUZZ_CHECK(known && header == r.FullSize, what);
        FUZZ_CHECK(qint64(r.FullSize.width()) * r.FullSize.height() <= Fuzz::MaxPixels, what);
        FUZZ_CHECK(r.Image.format() == QImage::Format_RGB888, what);
        FUZZ_CHECK(r.Image.width() == Ceil(r.FullSize.width(), denom), what);
        FUZZ_CHECK(r.Image.height() == Ceil(r.FullSize.height(), denom), what);
        FUZZ_CHECK(qint64(r.Image.width()) * r.Image.height() <= Fuzz::MaxPixels, what);
    }
    return 0;
}
