// The generated sample models carry, in their object type, the draw kinds of
// their sub-objects: a draw by kind selects them.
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
