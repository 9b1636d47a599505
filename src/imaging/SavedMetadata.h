#pragma once
// The metadata of a JPEG and what a saved JPEG carries of it, in the standard library's types
// only, so that the command line's plain render (which runs without Qt) keeps a photo's
// metadata exactly as the suite's save does (PhotoMetadata.h is the same for Qt's types).
// exiv2 reads and writes the blocks; nothing here throws, and outside data that exiv2 cannot
// read is no metadata.
#include <cstddef>
#include <string>
#include <vector>

struct TRawMetadata {
    std::string Exif; // the EXIF block as a TIFF structure (what follows "Exif\0\0")
    std::string Xmp;  // the XMP packet
    std::string Iptc; // the IPTC records
    std::string Icc;  // the embedded ICC colour profile
    bool Empty() const { return Exif.empty() && Xmp.empty() && Iptc.empty() && Icc.empty(); }
};

// exiv2 set up for the process (its messages muted). Every function here calls it; others that
// use exiv2 call it first, and InitXmpToolkit (the XMP toolkit made once, before any thread
// parses a packet) before they hand exiv2 anything that may hold XMP.
void InitMetadataLibrary();
void InitXmpToolkit();

// The metadata of a JPEG file's bytes (its start closed by an end marker is enough); empty for
// anything else or what cannot be read.
TRawMetadata ReadJpegMetadataBytes(const unsigned char* data, size_t size);

// The orientation (1..8) an EXIF block gives, Data being the APP1 payload after "Exif\0\0"
// (a TIFF structure); 1 when it says none or cannot be read.
int ExifOrientation(const unsigned char* data, size_t size);

// One application segment of a JPEG: its marker code (JPEG_APP0 + n) and its bytes after the
// length.
struct TMetadataSegment {
    int Code = 0;
    std::string Data;
};

// The segments a saved JPEG of Width x Height carries of that metadata (its colour profile
// apart): EXIF with orientation 1, the pixel size tags set and no thumbnail, XMP with the same
// tags where it has them, IPTC; a block too large for its segment is left out.
std::vector<TMetadataSegment> SavedMetadataSegments(const TRawMetadata& metadata, unsigned width, unsigned height);
