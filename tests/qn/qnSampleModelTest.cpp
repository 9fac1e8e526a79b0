// The generated sample models carry, in their object type, the draw kinds of
// their sub-objects: a draw by kind selects them.
#include "Draw/qnMaterial.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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

// Every triangle of the scenery boxes turns its front (counter-clockwise)
// outward, away from the box whose face it lies on and the way its lit
// normal points; so their material culls back faces.
TEST(qnSampleModel, SceneryBoxesWindEveryFaceOutward)
{
    const Uint32 c = 0xFF3C8C50u;
    const std::vector<std::vector<QnSampleBox>> sets = {
        {{{-1, -2, -3}, {4, 5, 6}, c}},
        {{{0, 0, 0}, {2, 2, 2}, c}, {{0.5f, 2, 0.5f}, {1.5f, 3, 1.5f}, c}},
        {{{0, 0, 0}, {1, 1, 1}, c}, {{1, 0.5f, 0}, {2, 1.5f, 1}, c}, {{-1, -0.5f, 0}, {0, 0, 1}, c}},
    };
    for (size_t s = 0; s < sets.size(); ++s) {
        for (const bool lit : {false, true}) {
            SCOPED_TRACE(std::to_string(s) + (lit ? " lit" : " unlit"));
            const auto m = qnMakeSampleBoxes(sets[s], lit);
            EXPECT_EQ(m->material.fFlag & 0x1u, 0u);   // back faces culled
            const auto* pos = reinterpret_cast<const QNS_VECTOR*>(m->vertexData.data());
            const auto* idx = reinterpret_cast<const Uint16*>(m->indexData.data());
            const QNS_VECTOR* nrm = lit ? static_cast<const QNS_VECTOR*>(m->arrays[2].Pointer) : nullptr;
            ASSERT_EQ(m->counts[0] % 3, 0);
            for (Sint32 t = 0; t < m->counts[0]; t += 3) {
                const QNS_VECTOR &a = pos[idx[t]], &b = pos[idx[t + 1]], &d = pos[idx[t + 2]];
                const Float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
                const Float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
                const Float mid[3] = {(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
                int faces = 0;
                for (const QnSampleBox& box : sets[s]) {
                    for (int axis = 0; axis < 3; ++axis) {
                        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                        // The face the triangle's corners all lie on.
                        bool within = mid[axis] == box.min[axis] || mid[axis] == box.max[axis];
                        for (const QNS_VECTOR* p : {&a, &b, &d}) {
                            const Float* q = &p->x;
                            within = within && q[axis] == mid[axis] && q[u] >= box.min[u] && q[u] <= box.max[u] &&
                                     q[v] >= box.min[v] && q[v] <= box.max[v];
                        }
                        if (!within) continue;
                        ++faces;
                        const Float out = mid[axis] == box.max[axis] ? 1.0f : -1.0f;
                        EXPECT_GT(n[axis] * out, 0.0f) << "triangle " << t / 3 << " on axis " << axis;
                        EXPECT_EQ(n[u], 0.0f);
                        EXPECT_EQ(n[v], 0.0f);
                    }
                }
                EXPECT_EQ(faces, 1) << "triangle " << t / 3;
                if (nrm) {
                    const QNS_VECTOR& l = nrm[idx[t]];
                    EXPECT_GT(n[0] * l.x + n[1] * l.y + n[2] * l.z, 0.0f) << "triangle " << t / 3;
                }
            }
        }
    }
}
