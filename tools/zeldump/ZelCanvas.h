// A recording renderer that also paints what it is given into a picture:
// direct-colour bitmaps (flag 5, RGBA bytes) through their matrix and colour
// transform, nearest pixel, blended by alpha over the background. Linear
// matrix terms map bitmap pixels to screen pixels; translations are twips.
#pragma once
#include "zelRecordDevice.h"

#include <string>
#include <vector>

class ZelCanvas : public zel::RecordingRenderer {
public:
    ZelCanvas(int width, int height) : m_width(width), m_height(height), m_rgb(size_t(width) * height * 3) {}

    void SetBackgroundColor(const zel::RGBA& color) override;
    void DrawBitmap(zel::Bitmap bitmap, const zel::MATRIX& m, const zel::COLOR& cx) override;
    void Begin() override;

    bool WriteBMP(const std::string& path) const;   // 24-bit, bottom-up rows
    size_t PaintedPixels() const { return m_painted; }

private:
    int                  m_width, m_height;
    std::vector<uint8_t> m_rgb;
    zel::RGBA            m_background = {0, 0, 0, 255};
    size_t               m_painted = 0;
};
