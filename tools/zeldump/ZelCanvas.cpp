// Painting recorded bitmaps into a picture and writing it as a BMP.
#include "ZelCanvas.h"

#include "BmpWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Keeps an RGB picture in step with the renderer calls; each override passes its call to the base
// class first, then does its own part. A background colour is only stored here and reaches the
// picture at the next Begin, which clears every pixel and the painted count. DrawBitmap blends
// onto what is already there, so draw order matters and WriteBMP shows what was drawn since the
// last Begin.
void ZelCanvas::SetBackgroundColor(const zel::RGBA& color)
{
    RecordingRenderer::SetBackgroundColor(color);
    m_background = color;
}

void ZelCanvas::Begin()
{
    RecordingRenderer::Begin();
    for (size_t i = 0; i < m_rgb.size(); i += 3) {
        m_rgb[i] = m_background.r;
        m_rgb[i + 1] = m_background.g;
        m_rgb[i + 2] = m_background.b;
    }
    m_painted = 0;
}

void ZelCanvas::DrawBitmap(zel::Bitmap bitmap, const zel::MATRIX& m, const zel::COLOR& cx)
{
    RecordingRenderer::DrawBitmap(bitmap, m, cx);
    const BitmapRecord* b = Find(bitmap);
    // The size test guarantees four bytes for every pixel, which the sampling below relies on.
    if (!b || b->flag != 5 || b->data.size() < size_t(b->width) * b->height * 4) return;
    // Linear terms are 16.16 fixed point, so 65536 is a scale of 1; 20 twips make a pixel.
    const double a = m._11 / 65536.0, c = m._12 / 65536.0, bb = m._21 / 65536.0, d = m._22 / 65536.0;
    const double tx = m._13 / 20.0, ty = m._23 / 20.0;
    const double det = a * d - c * bb;
    // A matrix that flattens the bitmap has no inverse to sample through.
    if (std::fabs(det) < 1e-9) return;
    // The bitmap's corners on the screen bound the pixels to visit.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (int k = 0; k < 4; ++k) {
        const double u = (k & 1) ? b->width : 0, v = (k & 2) ? b->height : 0;
        const double x = a * u + c * v + tx, y = bb * u + d * v + ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(m_width, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(m_height, int(std::ceil(maxY)));
    // A multiplier of 256 means 1: value 200 with multiplier 128 and addend 10 gives 110.
    auto channel = [](int value, int mult, int add) { return std::clamp(value * mult / 256 + add, 0, 255); };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Goes backwards from the pixel's centre through the inverse matrix, so enlarging
            // leaves no holes. At scale 2 without offset, x = 3 gives 3.5 / 2 = 1.75 and reads
            // column 1.
            const double px = x + 0.5 - tx, py = y + 0.5 - ty;
            const int u = int(std::floor((d * px - c * py) / det)), v = int(std::floor((-bb * px + a * py) / det));
            // Under rotation or skew the bounding box also holds pixels outside the bitmap.
            if (u < 0 || v < 0 || u >= b->width || v >= b->height) continue;
            const uint8_t* s = &b->data[(size_t(v) * b->width + u) * 4];
            const int alpha = channel(s[3], cx.a0, cx.a1);
            uint8_t* t = &m_rgb[(size_t(y) * m_width + x) * 3];
            const int rgb[3] = {channel(s[0], cx.r0, cx.r1), channel(s[1], cx.g0, cx.g1), channel(s[2], cx.b0, cx.b1)};
            for (int i = 0; i < 3; ++i) t[i] = uint8_t((rgb[i] * alpha + t[i] * (255 - alpha)) / 255);
            // Counts writes, not distinct pixels: overlapping bitmaps count twice, and fully
            // transparent pixels count too.
            ++m_painted;
        }
    }
}

bool ZelCanvas::WriteBMP(const std::string& path) const
{
    return WriteBmp24(path.c_str(), m_rgb.data(), m_width, m_height, 3, false);
}
