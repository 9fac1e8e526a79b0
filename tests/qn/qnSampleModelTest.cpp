// The generated sample models carry, in their object type, the draw kinds of
// their sub-objects: a draw by kind selects them.
#include "Draw/qnMaterial.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

TEST(qnSampleModel, ObjectTypeHoldsItsSubObjectKinds)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<QnSampleModel>()> make;
    } cases[] = {
        {"cube", qnMakeSampleCube},
        {"skinned strip", qnMakeSampleSkinnedStrip},
        {"morph quad", qnMakeSampleMorphQuad},
        {"common quad", qnMakeSampleCommonQuad},
        {"figure", qnMakeSampleFigure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = c.make();
        Uint32 kinds = 0;
        for (Sint32 i = 0; i < m->obj.nSubobj; ++i) kinds |= m->obj.pSubobjList[i].fType;
        kinds &= QNF_SUBOBJTYPE_DRAWTYPE_MASK;
        EXPECT_NE(kinds, 0u);
        EXPECT_EQ(m->obj.fType & QNF_SUBOBJTYPE_DRAWTYPE_MASK, kinds);
    }
}

// Every texture map names a coordinate source, or the shader profile refuses it.
TEST(qnSampleModel, TextureMapsNameTheirCoordinates)
{
    const auto m = qnMakeSampleFigure();
    int maps = 0;
    for (Sint32 i = 0; i < m->obj.nMaterial; ++i) {
        const QNS_MATERIALPTR& p = m->obj.pMatPtrList[i];
        if (!(p.fType & QNF_MATTYPE_MATERIAL)) continue;
        const auto* d = static_cast<const QNS_MATERIAL_DESC*>(p.pMaterial);
        for (Sint32 t = 0; t < d->nTex; ++t, ++maps) EXPECT_NE(d->pTexDesc[t].fType & QNF_TEXMAPTYPE_COORD_MASK, 0u);
    }
    EXPECT_GT(maps, 0);
}

// Scenery boxes leave out the faces that lie against another box which spans
// them (inside the solid, never seen); a face only partly against one stays.
TEST(qnSampleModel, SceneryBoxesLeaveOutTheFacesInsideTheSolid)
{
    const Uint32 c = 0xFF3C8C50u;
    std::vector<QnSampleBox> grid;   // three by two tiles of one height
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) grid.push_back({{Float(i), -0.5f, Float(j)}, {Float(i + 1), 0, Float(j + 1)}, c});
    const struct {
        const char* name;
        std::vector<QnSampleBox> boxes;
        int faces;
        int axis;     // the plane no kept face may lie in, or -1
        Float at;
    } cases[] = {
        {"apart", {{{0, 0, 0}, {1, 1, 1}, c}, {{2, 0, 0}, {3, 1, 1}, c}}, 12, -1, 0},
        {"side by side", {{{0, 0, 0}, {1, 1, 1}, c}, {{1, 0, 0}, {2, 1, 1}, c}}, 10, 0, 1},
        {"a small box on a big one", {{{0, 0, 0}, {2, 2, 2}, c}, {{0.5f, 2, 0.5f}, {1.5f, 3, 1.5f}, c}}, 11, -1, 0},
        {"side by side, one higher", {{{0, 0, 0}, {1, 1, 1}, c}, {{1, 0.5f, 0}, {2, 1.5f, 1}, c}}, 12, -1, 0},
        {"a grid of tiles", grid, 6 * 2 + 2 * 3 + 2 * 2, -1, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        for (const bool lit : {false, true}) {
            const auto m = qnMakeSampleBoxes(t.boxes, lit);
            ASSERT_EQ(m->counts.size(), 1u);
            EXPECT_EQ(m->counts[0], t.faces * 6);
            EXPECT_EQ(m->vlist.nVertex, t.faces * 4);
            const auto* pos = reinterpret_cast<const QNS_VECTOR*>(m->vertexData.data());
            for (int f = 0; t.axis >= 0 && f < t.faces; ++f) {
                int on = 0;
                for (int k = 0; k < 4; ++k) on += (&pos[f * 4 + k].x)[t.axis] == t.at;
                EXPECT_LT(on, 4) << "face " << f;
            }
        }
    }
    // The bottom of the small box is gone, the big box's top is kept.
    const auto m = qnMakeSampleBoxes(cases[2].boxes, true);
    const auto* pos = reinterpret_cast<const QNS_VECTOR*>(m->vertexData.data());
    int atTwo = 0;
    for (int f = 0; f < 11; ++f) atTwo += pos[f * 4].y == 2 && pos[f * 4 + 1].y == 2 && pos[f * 4 + 2].y == 2;
    EXPECT_EQ(atTwo, 1);
}
