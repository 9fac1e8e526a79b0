// The textures' clear corners: the part of each corner that samples as alpha
// 0 under linear filtering, found from the image and checked against a plain
// bilinear sampler, the texture repeated and clamped to its edge.
#include "DdsWriter.h"
#include "TpcSamples.h"
#include "npParticle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Alpha {
    npU32 w, h;
    std::vector<uint8_t> a;   // row 0 at v = 0
};

bool Zero(const void* p, npU32 x, npU32 y)
{
    const auto* t = static_cast<const Alpha*>(p);
    return t->a[size_t(y) * t->w + x] == 0;
}

std::array<npFLOAT, 4> Corners(const Alpha& t)
{
    npFLOAT c[4] = {1, 1, 1, 1};
    npTextureLevelClearCorners(t.w, t.h, Zero, &t, c);
    return {c[0], c[1], c[2], c[3]};
}

// GL's linear filter at (u, v): the four texels around it by their weights.
double Sample(const Alpha& t, double u, double v, bool repeat)
{
    const double x = u * t.w - 0.5, y = v * t.h - 0.5;
    const long i0 = long(std::floor(x)), j0 = long(std::floor(y));
    const double fx = x - double(i0), fy = y - double(j0);
    double s = 0;
    for (int dj = 0; dj < 2; ++dj) {
        for (int di = 0; di < 2; ++di) {
            long i = i0 + di, j = j0 + dj;
            const long w = long(t.w), h = long(t.h);
            if (repeat) {
                i = ((i % w) + w) % w;
                j = ((j % h) + h) % h;
            } else {
                i = i < 0 ? 0 : (i >= w ? w - 1 : i);
                j = j < 0 ? 0 : (j >= h ? h - 1 : j);
            }
            s += (di ? fx : 1 - fx) * (dj ? fy : 1 - fy) * t.a[size_t(j * w + i)];
        }
    }
    return s;
}

// The most alpha any point of corner k's part u + v < c (within the texture)
// samples, repeated or clamped, on a grid fine against the texels, the part's
// edges included.
double MostInCorner(const Alpha& t, int k, double c)
{
    double most = 0;
    const int steps = 8 * int(t.w > t.h ? t.w : t.h);
    for (int a = 0; a <= steps; ++a) {
        for (int b = 0; a + b <= steps; ++b) {
            const double s = c * a / steps, r = c * b / steps;
            if (s > 1 || r > 1) continue;   // the texture's own square
            const double u = (k & 1) ? 1 - s : s, v = (k & 2) ? 1 - r : r;
            most = std::max({most, Sample(t, u, v, true), Sample(t, u, v, false)});
        }
    }
    return most;
}

Alpha Random(npU32 w, npU32 h, unsigned seed, int inOf)
{
    Alpha t{w, h, std::vector<uint8_t>(size_t(w) * h)};
    std::mt19937 rng(seed);
    for (uint8_t& a : t.a) a = int(rng() % unsigned(inOf)) == 0 ? uint8_t(1 + rng() % 255) : 0;
    return t;
}

}  // namespace

TEST(npTexture, EveryPointOfAClearCornerSamplesZero)
{
    // Sparse textures of several shapes, a single texel, and the last column
    // and row set (which a repeated texture brings to the first).
    std::vector<Alpha> cases;
    for (unsigned seed = 1; seed <= 12; ++seed) cases.push_back(Random(4u << (seed % 3), 16u >> (seed % 2), seed, 20));
    Alpha one{8, 8, std::vector<uint8_t>(64)};
    one.a[3 * 8 + 5] = 7;
    cases.push_back(one);
    Alpha edge{8, 8, std::vector<uint8_t>(64)};
    edge.a[4 * 8 + 7] = 255;
    edge.a[7 * 8 + 2] = 255;
    cases.push_back(edge);
    for (size_t n = 0; n < cases.size(); ++n) {
        const std::array<npFLOAT, 4> c = Corners(cases[n]);
        for (int k = 0; k < 4; ++k) {
            if (c[k] > 0) {
                EXPECT_EQ(MostInCorner(cases[n], k, c[k]), 0.0) << "case " << n << " corner " << k;
            }
            // Not far short: a sixteenth of a texel and a texel's diagonal past it, a texel is seen.
            if (c[k] > 0 && c[k] < 1) {
                const double past = c[k] + 0.0625 / 8 + 2.0 / cases[n].w + 2.0 / cases[n].h;
                EXPECT_GT(MostInCorner(cases[n], k, past), 0.0) << "case " << n << " corner " << k;
            }
        }
    }
    // The single texel (5, 3) of 8 x 8: from (0, 0) 4.5 / 8 + 2.5 / 8 away, less a sixteenth of a texel.
    const std::array<npFLOAT, 4> c = Corners(one);
    EXPECT_FLOAT_EQ(c[0], 7.0f / 8 - 0.0625f / 8);
    // The edge texels, repeated: row 7 stands beside v 0 and v 1, so texel
    // (2, 7) is 1.5 texels of u from the corners (0, 0) and (0, 1).
    const std::array<npFLOAT, 4> e = Corners(edge);
    EXPECT_FLOAT_EQ(e[0], 1.5f / 8 - 0.0625f / 8);
    EXPECT_FLOAT_EQ(e[2], 1.5f / 8 - 0.0625f / 8);
}

TEST(npTexture, OpaqueAndEmptyLevels)
{
    const Alpha opaque{4, 4, std::vector<uint8_t>(16, 255)};
    EXPECT_EQ(Corners(opaque), (std::array<npFLOAT, 4>{0, 0, 0, 0}));
    const Alpha empty{4, 4, std::vector<uint8_t>(16, 0)};
    EXPECT_EQ(Corners(empty), (std::array<npFLOAT, 4>{1, 1, 1, 1}));   // nothing lowers them
}

namespace {

npTEXTURE Found(const tpc::Bytes& dds, size_t size)
{
    npTEXTURE t{};
    for (npFLOAT& c : t.m_fClear) c = 0.3f;   // a record in use before
    npTextureFindClearCorners(&t, dds.data(), npU32(size));
    return t;
}

// A 2D image of the format whose level l texel (x, y) has alpha a(l, x, y) and
// white colour (32-bit formats), the rest as the writer made it.
template <class A>
dds::Image Image32(uint32_t format, uint32_t size, uint32_t levels, A a)
{
    dds::Layout layout;
    layout.format = format;
    layout.width = layout.height = size;
    layout.levels = levels;
    dds::Image image = dds::Write(layout);
    for (const dds::LevelRef& l : image.levels) {
        uint8_t* px = image.bytes.data() + l.offset;
        for (uint32_t y = 0; y < l.height; ++y)
            for (uint32_t x = 0; x < l.width; ++x) {
                uint8_t* p = px + 4 * (y * l.width + x);
                p[0] = p[1] = p[2] = 255;
                p[3] = a(l.level, x, y);
            }
    }
    return image;
}

}  // namespace

TEST(npTexture, TheSampleParticleTextureHasItsCornersClear)
{
    // The sample particle: alpha (1 - d)^2 over a disc of 32 texels. Its texels
    // (5, 5), (4, 6) and (3, 7) are the nearest the corner (0, 0) that are not
    // clear: 9 texels of u + v away, less a sixteenth of a texel.
    const tpc::Bytes texture = tpc::SampleTexture(32, 7);
    const npTEXTURE t = Found(texture, texture.size());
    for (npFLOAT c : t.m_fClear) EXPECT_FLOAT_EQ(c, 9.0f / 32 - 0.0625f / 32);
}

TEST(npTexture, EveryLevelCountsAndOtherImagesGiveNothing)
{
    // Level 0 clear but for its middle, level 1 (4 x 4) but for its texel (1, 1).
    const dds::Image levels = Image32(dds::kARGB8888, 8, 2, [](uint32_t level, uint32_t x, uint32_t y) {
        return uint8_t(level == 0 ? (x == 4 && y == 4 ? 255 : 0) : (x == 1 && y == 1 ? 255 : 0));
    });
    const npTEXTURE both = Found(levels.bytes, levels.bytes.size());
    EXPECT_FLOAT_EQ(both.m_fClear[0], 0.25f - 0.0625f / 4);   // level 1's texel, half a texel of 4 each way
    EXPECT_FLOAT_EQ(both.m_fClear[3], 0.5f);   // at most half an edge, so that two cuts never cross

    struct Case {
        const char* what;
        tpc::Bytes  bytes;
        size_t      size;
    };
    const auto clearMiddle = [](uint32_t, uint32_t x, uint32_t y) { return uint8_t(x == 4 && y == 4 ? 255 : 0); };
    const tpc::Bytes argb = Image32(dds::kARGB8888, 8, 1, clearMiddle).bytes;
    dds::Layout dxt;
    dxt.format = dds::kDXT5;
    dxt.width = dxt.height = 8;
    const Case cases[] = {
        {"no alpha mask", Image32(dds::kXRGB8888, 8, 1, clearMiddle).bytes, 0},
        {"16 bits a texel", dds::Write([] {
             dds::Layout l;
             l.format = dds::kARGB4444;
             l.width = l.height = 8;
             return l;
         }()).bytes, 0},
        {"block-compressed", dds::Write(dxt).bytes, 0},
        {"cut short of its level", argb, argb.size() - 1},
        {"not an image", tpc::Bytes(200, 0), 0},
    };
    for (const Case& c : cases) {
        const npTEXTURE t = Found(c.bytes, c.size ? c.size : c.bytes.size());
        EXPECT_EQ(t.m_fClear[0] + t.m_fClear[1] + t.m_fClear[2] + t.m_fClear[3], 0.0f) << c.what;
    }
    EXPECT_GT(Found(argb, argb.size()).m_fClear[0], 0.4f);   // the same image whole
}
