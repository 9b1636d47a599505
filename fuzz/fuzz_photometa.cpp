// The metadata a photo brings from outside, read as the decode path reads it: an EXIF block
// (its orientation, through exiv2), an embedded colour profile (Little CMS), a HEIF/AVIF
// container (libheif), and a PNG or WebP with its EXIF chunk, decoded with the pixel limit. The
// first byte chooses which reader gets the rest, so one corpus grows them all.
#include "FuzzSupport.h"

#include "imaging/Codecs.h"
#include "imaging/PhotoDecode.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t which = data[0] % 5;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    if (which == 0) {
        const int orientation = ExifOrientation(rest, restSize);
        FUZZ_CHECK(orientation >= 1 && orientation <= 8, QStringLiteral("orientation %1").arg(orientation));
    } else if (which == 1) {
        const QByteArray icc = Fuzz::Bytes(rest, restSize);
        using TInput = TColourToSrgb::TInput;
        for (TInput input : {TInput::Rgb, TInput::Cmyk, TInput::InvertedCmyk}) {
            const auto transform = TColourToSrgb::For(icc, input);
            if (!transform)
                continue;
            std::vector<unsigned char> in(4 * 64), out(3 * 64);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<unsigned char>(i * 37);
            transform->Apply(in.data(), out.data(), 64);
        }
    } else {
        TDecodeOptions options;
        options.MaxPixels = Fuzz::MaxPixels;
        const TOtherKind kind = which == 2 ? TOtherKind::Heif : which == 3 ? TOtherKind::Png : TOtherKind::Webp;
        QSize header;
        ReadOtherSize(kind, rest, restSize, header);
        const TDecodeResult r = DecodeOtherBytes(kind, rest, restSize, options);
        const QString what = QStringLiteral("status %1, full %2x%3, image %4x%5")
                                 .arg(int(r.Status)).arg(r.FullSize.width()).arg(r.FullSize.height())
                                 .arg(r.Image.width()).arg(r.Image.height());
        if (!r.Ok()) {
            FUZZ_CHECK(r.Image.isNull() && !r.Error.isEmpty(), what);
        } else {
            FUZZ_CHECK(r.Image.format() == QImage::Format_RGB888, what);
            FUZZ_CHECK(qint64(r.Image.width()) * r.Image.height() <= Fuzz::MaxPixels, what);
        }
    }
    return 0;
}
