// The generated sample models carry, in their object type, the draw kinds of
// their sub-objects: a draw by kind selects them.
#include "Draw/qnMaterial.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
