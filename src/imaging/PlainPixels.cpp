/*
 * Works out picture sizes and stretches RGB rows with integer arithmetic, keeping no state between
 * calls. AxisWeights turns a pair of lengths into a table of fixed-point weights; a stretch needs
 * one table for the columns and one for the rows. StretchRow then makes a single target row from
 * those tables, blending the source rows vertically first and the resulting line horizontally. The
 * caller supplies the rows and the scratch buffers.
 */
#include "imaging/PlainPixels.h"

#include <algorithm>
#include <cmath>

namespace Plain {

int ReductionCovering(long long fullWidth, long long fullHeight, long long needWidth, long long needHeight)
{
    // Strongest reduction first, so the first fit wins. A width of 1001 becomes (1001 + 7) / 8 =
    // 126: a need of 126 takes 8, a need of 127 falls to 4, which gives 251.
    for (const int denom : { 8, 4, 2 })
        if ((fullWidth + denom - 1) / denom >= needWidth && (fullHeight + denom - 1) / denom >= needHeight)
            return denom;
    return 1;
}

void LimitSaveSize(long long& w, long long& h)
{
    // The cut is computed in extended precision and truncated, so the sizes of saved photos
    // stay exactly what they always were.
    constexpr long double factor = 0.99L;
    // 2000 x 1000 goes through 1980 x 990 and 1960 x 980 (1,920,800, still above) to 1940 x 970.
    // Exactly 1,920,000 pixels is left alone.
    while (w * h > MaxSavePixels) {
        w = static_cast<long long>(std::trunc(static_cast<long double>(w) * factor));
        h = static_cast<long long>(std::trunc(static_cast<long double>(h) * factor));
    }
}

void DisplaySize(int pw, int ph, int sw, int sh, int& width, int& height)
{
    DisplaySize(pw, ph, sw, sh, width, height, MaxDisplayPixels);
}

void DisplaySize(int pw, int ph, int sw, int sh, int& width, int& height, long long maxPixels)
{
    // Set before the checks, so both early returns leave the picture's own size in the results.
    width = pw;
    height = ph;
    if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0)
        return;
    // Fitted into the screen; nearbyint rounds halves to the even neighbour.
    const double rx = double(sw) / pw, ry = double(sh) / ph;
    // The side with the smaller ratio fills the screen: 4000 x 3000 on 1920 x 1080 has ratios 0.48
    // and 0.36, so the height stays 1080 and the width becomes 1440.
    long long w = sw, h = sh;
    if (rx >= ry)
        w = static_cast<long long>(std::nearbyint(pw * ry));
    else
        h = static_cast<long long>(std::nearbyint(ph * rx));
    while (w * h > maxPixels) {
        w = static_cast<int>(static_cast<long double>(w) * 0.98L);
        h = static_cast<int>(static_cast<long double>(h) * 0.98L);
    }
    // Compared after the cut, so a 1000 x 1000 picture on a 1920 x 1080 screen is still reduced by
    // the default pixel limit, although it would fit the screen.
    if (pw < w && ph < h)
        return;
    width = int(w);
    height = int(h);
}

TAxisWeights AxisWeights(int sourceLength, int targetLength)
{
    TAxisWeights a;
    a.First.resize(targetLength);
    a.Count.resize(targetLength);
    a.Offset.resize(targetLength);
    const double scale = double(sourceLength) / targetLength;
    std::vector<double> w;
    for (int i = 0; i < targetLength; ++i) {
        a.Offset[i] = int(a.Weights.size());
        if (targetLength <= sourceLength) {
            // Area average of the source interval [i * scale, (i + 1) * scale).
            const double from = i * scale, to = (i + 1) * scale;
            const int first = int(from);
            // The interval's end is exclusive. For 5 pixels into 2 the first target covers [0,
            // 2.5), sources 0 to 2 with overlaps 1, 1 and 0.5.
            const int last = std::min(sourceLength - 1, int(std::ceil(to)) - 1);
            w.clear();
            for (int s = first; s <= last; ++s)
                w.push_back(std::min<double>(s + 1, to) - std::max<double>(s, from));
            double total = 0;
            for (double v : w)
                total += v;
            // Rounded running sums: every weight stays non-negative however many source
            // pixels share one target pixel, and they sum exactly to one, so white stays white.
            double running = 0;
            int previous = 0;
            for (size_t k = 0; k < w.size(); ++k) {
                running += w[k];
                // The last sum is pinned to WeightOne, so rounding cannot lose a unit. Overlaps 1,
                // 1, 0.5 give running sums 6554, 13107, 16384 and weights 6554, 6553, 3277.
                const int upTo = k + 1 == w.size() ? WeightOne : int(running / total * WeightOne + 0.5);
                a.Weights.push_back(upTo - previous);
                previous = upTo;
            }
            a.First[i] = first;
            a.Count[i] = int(w.size());
        } else {
            // Linear interpolation between the two nearest source centres.
            double pos = (i + 0.5) * scale - 0.5;
            // Outer target centres can fall outside the source centres: for 2 into 4 the first
            // lies at -0.25 and becomes 0, while the second, at 0.25, gets weights 12288 and 4096.
            pos = std::clamp(pos, 0.0, double(sourceLength - 1));
            const int first = std::min(int(pos), sourceLength - 1);
            const int far = int((pos - first) * WeightOne + 0.5);
            a.First[i] = first;
            // One full weight here keeps First + Count within the source at its last pixel.
            if (far == 0 || first + 1 >= sourceLength) {
                a.Count[i] = 1;
                a.Weights.push_back(WeightOne);
            } else {
                a.Count[i] = 2;
                a.Weights.push_back(WeightOne - far);
                a.Weights.push_back(far);
            }
        }
    }
    return a;
}

void StretchRow(const TAxisWeights& wx, const TAxisWeights& wy, int y, const uint8_t* const* rows, int sourceWidth,
    int targetWidth, uint32_t* column, uint16_t* narrow, uint8_t* out)
{
    constexpr int Bpp = 3;
    const size_t srcValues = size_t(sourceWidth) * Bpp;
    std::fill(column, column + srcValues, 0u);
    const int* wgt = &wy.Weights[wy.Offset[y]];
    for (int k = 0; k < wy.Count[y]; ++k) {
        const uint8_t* line = rows[k];
        const uint32_t w = uint32_t(wgt[k]);
        for (size_t v = 0; v < srcValues; ++v)
            column[v] += w * line[v];
    }
    // A column sum is at most 255 * 16384, and dropping 6 bits leaves at most 65280, which fits 16
    // bits while keeping 8 fraction bits for the horizontal pass.
    for (size_t v = 0; v < srcValues; ++v)
        narrow[v] = uint16_t(column[v] >> (WeightBits - 8));
    for (int x = 0; x < targetWidth; ++x) {
        const int* hw = &wx.Weights[wx.Offset[x]];
        const uint16_t* in = &narrow[size_t(wx.First[x]) * Bpp];
        uint32_t r = 0, g = 0, b = 0;
        for (int k = 0; k < wx.Count[x]; ++k, in += Bpp) {
            r += uint32_t(hw[k]) * in[0];
            g += uint32_t(hw[k]) * in[1];
            b += uint32_t(hw[k]) * in[2];
        }
        // Removes the 14 weight bits and the 8 fraction bits together. The largest sum, 65280 *
        // 16384 plus half, still fits 32 bits and comes out as 255.
        constexpr int shift = WeightBits + 8;
        constexpr uint32_t half = 1u << (shift - 1);
        out[0] = uint8_t(std::min<uint32_t>(255, (r + half) >> shift));
        out[1] = uint8_t(std::min<uint32_t>(255, (g + half) >> shift));
        out[2] = uint8_t(std::min<uint32_t>(255, (b + half) >> shift));
        out += Bpp;
    }
}

} // namespace Plain
