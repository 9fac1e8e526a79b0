// Sprite scenes for the game's player and the captions, written by the block
// writer and read by the library: images of one picture whose four crops are
// the quadrants of its texture.
#pragma once
#include "PtlWriter.h"
#include "ptl_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CsTest {

struct Sprite {
    float   x, y;          // top left, scene units
    int32_t w, h;
    int32_t crop = 0;      // quadrant: 0 top left, 1 top right, 2 bottom left, 3 bottom right
    int32_t attr = 0;      // face attribute word
    uint32_t colour = 0xFFFFFFFFu;   // every vertex, red in the low byte
};

// One root cast per sprite, each with its own empty motion, in one bank of endFrame frames.
inline PtlwScene Scene(const std::vector<Sprite>& sprites, int32_t endFrame = 60, int banks = 1)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwFamily& fam = s.families[0];
    for (size_t i = 0; i < sprites.size(); ++i) {
        PtlwCast c;
        c.castid = c.matrixindex = int32_t(i);
        c.attr = 0x1F;
        c.trans[0] = sprites[i].x, c.trans[1] = sprites[i].y;
        if (i + 1 < sprites.size()) c.next = int32_t(i + 1);
        fam.casts.push_back(c);
        PtlwFace f;
        f.matrixindex = int32_t(i);
        f.size[0] = sprites[i].w, f.size[1] = sprites[i].h;
        f.cropindex = sprites[i].crop;
        f.attr = sprites[i].attr;
        for (uint32_t& v : f.vertexcol) v = sprites[i].colour;
        fam.faces.push_back(f);
    }
    for (int b = 0; b < banks; ++b) {
        PtlwBank bank;
        bank.endFrame = endFrame;
        for (size_t i = 0; i < sprites.size(); ++i) {
            PtlwMotion m;
            m.id = int32_t(i);
            bank.motions.push_back(m);
        }
        s.banks.push_back(bank);
    }
    return s;
}

inline PtlwCropTable Quadrants()
{
    PtlwCropTable t;
    t.pictures.push_back({0, "caption", {{0, 0, 0, 0.5f, 0.5f}, {1, 0.5f, 0, 1, 0.5f}, {2, 0, 0.5f, 0.5f, 1},
                                          {3, 0.5f, 0.5f, 1, 1}}});
    return t;
}

}  // namespace CsTest
