#pragma once
// Pixel arithmetic without Qt, shared by the canvas (TStretchRows, the save and display
// sizes) and by the command line's light render, which links no Qt at all. One definition
// of each rule, so both make the same pixels and sizes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Plain {

// The decoder's limit: a picture whose header claims more pixels than this is refused by its
// own size, before any buffer is taken for it, at every DCT reduction (a progressive JPEG's
// decoder holds coefficients for the whole picture whatever its output size, and a file of a
// few hundred bytes may claim 65535 x 65535).
inline constexpr long long MaxPicturePixels = 150'000'000;
inline constexpr bool AbovePixelLimit(long long width, long long height, long long limit = MaxPicturePixels)
{
    return width > 0 && height > 0 && width * height > limit;
}

// Both sides cut to 99 % (truncated) until width x height <= this (the saved photo's limit).
inline constexpr long long MaxSavePixels = 1'920'000;
// The display copy's pixel limit.
inline constexpr long long MaxDisplayPixels = 786'432;

void LimitSaveSize(long long& width, long long& height);

// The largest reduction of the JPEG decoder (8, 4 or 2) whose picture (each side divided and
// rounded up, as libjpeg makes it) still has at least NeedWidth x NeedHeight pixels; 1 when
// none does.
int ReductionCovering(long long fullWidth, long long fullHeight, long long needWidth, long long needHeight);

// The size a picture is shown at on a screen: fitted into the screen (rounded to the even
// neighbour), cut to 98 % until within MaxDisplayPixels, never larger than the picture. An
// empty picture or screen gives the picture's size.
void DisplaySize(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight, int& width, int& height,
                 long long maxPixels);
void DisplaySize(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight, int& width, int& height);

// Contributions of source pixels to one target pixel along one axis (fixed point, the
// weights of a target pixel sum to WeightOne): area averaging where the axis shrinks,
// linear interpolation between the nearest source centres where it grows.
inline constexpr int WeightBits = 14;
inline constexpr int WeightOne = 1 << WeightBits;

struct TAxisWeights {
    std::vector<int> First;  // first source index per target index
    std::vector<int> Count;  // number of source indices
    std::vector<int> Offset; // start of the weights in Weights
    std::vector<int> Weights;
};
TAxisWeights AxisWeights(int sourceLength, int targetLength);

// One target row of a stretch of RGB rows (3 bytes a pixel): Rows are the source rows
// Wy.First[y] .. Wy.First[y] + Wy.Count[y] - 1 of a source SourceWidth pixels wide; Column
// and Narrow are scratch of SourceWidth * 3 values each; Out gets TargetWidth pixels.
void StretchRow(const TAxisWeights& wx, const TAxisWeights& wy, int y, const uint8_t* const* rows, int sourceWidth,
    int targetWidth, uint32_t* column, uint16_t* narrow, uint8_t* out);

} // namespace Plain
