// Blur belt 2 (5031) through a trunk over a moving two-node coordinate model:
// U by the belt's length on the odd vertices and their partners, the scale,
// the end vertices left as the belt made them, and the short parameter block.
#include "fnr/FnrBlurBelt2Mom.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <cmath>

namespace {

// Node 0 at (x, 0, 0), node 1 at (x, 2, 0); x moves by the test.
class Blade2 : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        out->m[12] = x, out->m[13] = node == 1 ? 2.0f : 0.0f;
        return 1;
    }
    float x = 0.0f;
};

class Belt2Test : public fnmtest::Geometry {
protected:
    Belt2Test()
    {
        coord = &blade;
        EXPECT_TRUE(moms->AttachMomentum(_fnmBlurBelt2::SetUp, _fnmBlurBelt2::GetId));
    }
    template <class M> M* StartBelt(int id, const std::string& fields)
    {
        if (!Start("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\n"
                   "momlist id=0\nmom id=" + std::to_string(id) + " " + fields + "\n"))
            return nullptr;
        Frame();
        return Mom<M>();
    }
    void Swing(float x)
    {
        blade.x = x;
        Frame();
    }
    Blade2 blade;
};

}  // namespace

// In every UV mode of the belt, also the frame-buffer one, the pass writes
// the U and V of the vertices it touches.
TEST_F(Belt2Test, UFollowsTheBeltLengthOverItsScale)
{
    const struct {
        int uvmode;
        float scale;
    } cases[] = {{0, 0.0f}, {0, 1.0f}, {0, 2.0f}, {1, 2.0f}, {2, 2.0f}};
    for (const auto& [uvmode, scale] : cases) {
        SCOPED_TRACE(scale);
        SCOPED_TRACE(uvmode);
        auto* m = StartBelt<_fnmBlurBelt2>(5031, "p.segments=6 p.keys=6 p.uvmode=" + std::to_string(uvmode) +
                                                     " p.uvscale=" + std::to_string(scale));
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        EXPECT_FLOAT_EQ(m->m_fUVScale, scale);
        for (int f = 1; f <= 6; ++f) Swing(float(2 * f));
        const _qmkPrimitivePolygon* v = m->GetVertices();
        const int n = 14;
        float length = 0.0f;
        for (int r = n - 3; r >= 0; r -= 2) {
            length += std::hypot(v[r + 2]._Posx - v[r]._Posx, v[r + 2]._Posy - v[r]._Posy);
            const float u = scale != 0.0f ? length / scale : length;
            EXPECT_FLOAT_EQ(v[r]._Uv.u, u) << r;
            EXPECT_EQ(v[r]._Uv.v, 0.0f) << r;
            EXPECT_FLOAT_EQ(v[r + 1]._Uv.u, u) << r;
            EXPECT_EQ(v[r + 1]._Uv.v, 1.0f) << r;
        }
        EXPECT_GT(length, 1.0f);
        // The two ends keep the belt's own UVs.
        if (uvmode != 0) continue;
        EXPECT_EQ(v[0]._Uv.u, 0.0f);
        EXPECT_EQ(v[n - 1]._Uv.u, 1.0f);
    }
}

TEST_F(Belt2Test, TwoPairsTouchOnlyTheMiddleVerticesAndOneKeyLeavesTheBeltsUVs)
{
    auto* m = StartBelt<_fnmBlurBelt2>(5031, "p.segments=1 p.keys=2 p.uvscale=0");
    ASSERT_NE(m, nullptr);
    const _qmkPrimitivePolygon* v = m->GetVertices();
    // One key: the initial UVs, pair 0 at u 0 and pair 1 at u 1.
    EXPECT_EQ(v[1]._Uv.u, 0.0f);
    EXPECT_EQ(v[2]._Uv.u, 1.0f);
    Swing(3.0f);
    Swing(6.0f);
    const float d = std::hypot(v[3]._Posx - v[1]._Posx, v[3]._Posy - v[1]._Posy);
    EXPECT_GT(d, 0.0f);
    EXPECT_FLOAT_EQ(v[1]._Uv.u, d);
    EXPECT_FLOAT_EQ(v[2]._Uv.u, d);
    EXPECT_EQ(v[2]._Uv.v, 1.0f);
    EXPECT_EQ(v[0]._Uv.u, 0.0f);
    EXPECT_EQ(v[3]._Uv.u, 1.0f);
}

TEST_F(Belt2Test, ABlockWithoutTheScaleWordIsRefused)
{
    // The engine belt's 37 words under the game id: one short.
    auto* m = StartBelt<_fnmBlurBelt2>(5031, "params=" + std::string("0,0.0,-1.0,10.0,15,15,0.0,0,3,0,0.0,0.0,0.0,1.0,1.0,1.0,"
                                                                  "1.0,0,0.0,0.0,1,0.0,0.0,0.0,1.0,1.0,1.0,1.0,0,0.0,0.0,"
                                                                  "0,0.0,0.0,640.0,0.0,480.0"));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->CheckError());
    Swing(1.0f);
    Swing(2.0f);
    EXPECT_EQ(Queued(), nullptr);
}
