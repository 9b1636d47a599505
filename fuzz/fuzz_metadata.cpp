// A JPEG's metadata as a save keeps it: read with exiv2 from the file's bytes (what the editor
// does when it opens a JPEG), then made into the segments of a saved JPEG (orientation 1, the
// saved size, no thumbnail). Each segment fits a JPEG segment's length.
#include "FuzzSupport.h"

#include "imaging/PhotoMetadata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TPhotoMetadata metadata = ReadJpegMetadata(Fuzz::Bytes(data, size));
    const TJpegExtras extras = JpegExtrasFor(metadata, PixelProfileOf(metadata), QSize(640, 480));
    FUZZ_CHECK(extras.IccProfile == metadata.Icc, QStringLiteral("profile"));
    for (const TJpegMarker& m : extras.Markers)
        FUZZ_CHECK(m.Data.size() <= 65533 && !m.Data.isEmpty(), QStringLiteral("segment of %1 bytes").arg(m.Data.size()));
    return 0;
}
