// Profiles of a model registered under every word of the registration table.
#include "../../fuzz/FuzzExact.h"
#include "Node/qnObject.h"
#include "QmkShaderSetting.h"
#include "Shader/qnShader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class QmkShaderRegist : public testing::Test {
protected:
    QmkShaderRegist() : block_(qnCalcShaderManageBufferSizeGL(16))
    {
        QNS_SHADER_CONFIG c;
        qnSetUpShaderConfigBasicGL(&c);
        qnConfigureShaderGL(&c, block_.Data(), 16);
        so_ = {QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 1, &ms_, 0, nullptr};
        mp_ = {QNF_MATTYPE_MATERIAL, &mat_};
        obj_.nMaterial = 1;
        obj_.pMatPtrList = &mp_;
        obj_.nSubobj = 1;
        obj_.pSubobjList = &so_;
    }
    ~QmkShaderRegist() override
    {
        QmkSetShaderRegistDrawObj(DefaultQmkShaderRegistDrawObjTbl);
        // The registry lives in block_: a later test of the program must not reach it.
        qngShaderManager = nullptr;
        qngShaderSearchTable = nullptr;
        qngShaderMaxNum = qngShaderCurrentNum = qngBuildShaderCurrentNum = 0;
    }

    fuzzsupport::Exact block_;   // exactly the size asked for
    QNS_MATERIAL_DESC mat_ = {};
    QNS_MATERIALPTR mp_ = {};
    QNS_MESHSET ms_ = {{0, 0, 0}, 0, -1, 0, 0, 0, 0, 0, 0, 0};
    QNS_SUBOBJ so_ = {};
    QNS_OBJECT obj_ = {};
};

}  // namespace

TEST_F(QmkShaderRegist, EveryTableWordRegistersItsProfiles)
{
    const QmUint64 one[] = {0x10000, QMK_SHADER_REGIST_DRAWOBJ_END};
    ASSERT_EQ(QmkSetShaderRegistDrawObj(one), 1u);
    const QmSint32 single = QmkRegistObjectShaderProfilesGL(&obj_);
    EXPECT_GT(single, 0);  // the library's count of registered profiles
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), single);
    // The default table adds the same material under a second draw-flag word.
    ASSERT_EQ(QmkSetShaderRegistDrawObj(DefaultQmkShaderRegistDrawObjTbl), 1u);
    const QmSint32 both = QmkRegistObjectShaderProfilesGL(&obj_);
    EXPECT_GE(both, single);
    EXPECT_EQ(both, qnGetCurrentShaderProfileNumberGL());
}

TEST_F(QmkShaderRegist, AModelTheLibraryRefusesRegistersNothing)
{
    const Sint32 before = qnGetCurrentShaderProfileNumberGL();
    ms_.iMaterial = 5;  // no such material
    EXPECT_EQ(QmkRegistObjectShaderProfilesGL(&obj_), -1);
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), before);
}
