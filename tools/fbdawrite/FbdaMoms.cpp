// The module table of the text form and the layout check.
#include "FbdaMoms.h"

namespace fbda {

namespace {

// Lists modules by id with a name and the number of parameter words each reads, and checks effects
// against those numbers. The two FindMom lookups search this table by id or by name, and
// CheckMomLayouts uses the id lookup for each module in an effect. The word count acts as a
// minimum: a module with more words passes, and one with a count of 0 passes with any list. The
// order of the entries matters only if an id or name is repeated, since the first match is
// returned.
const MomLayout kMoms[] = {
    // translate
    {0, "TranslateNormal", 5}, {1, "TranslateAdd", 6}, {2, "TranslateAccel", 6}, {3, "TranslateRandomNormal", 9},
    {4, "TranslateRandomAdd", 10}, {5, "TranslateRandomAccel", 10}, {6, "TranslateSin", 11},
    {7, "TranslateRandomSin", 20}, {8, "TranslateGoal", 2}, {9, "TranslateSpline", 4}, {10, "TranslateAddGoal", 2},
    {11, "TranslateRandomGoal", 3},
    // rotate
    {20, "RotateNormal", 3}, {21, "RotateAdd", 4}, {22, "RotateAccel", 4}, {23, "RotateRandomNormal", 7},
    {24, "RotateRandomAdd", 8}, {25, "RotateRandomAccel", 8}, {26, "RotateSin", 9}, {27, "RotateRandomSin", 18},
    {28, "RotateGoal", 2}, {29, "RotateRandomGoal", 3}, {30, "RotateAddGoal", 2}, {31, "RotateErase", 0},
    // scale
    {40, "ScaleNormal", 3}, {41, "ScaleAdd", 4}, {42, "ScaleAccel", 4}, {43, "ScaleRandomNormal", 8},
    {44, "ScaleRandomAdd", 9}, {45, "ScaleRandomAccel", 9}, {46, "ScaleSin", 9}, {47, "ScaleRandomSin", 19},
    {48, "ScaleGoal", 2}, {49, "ScaleRandomGoal", 4}, {50, "ScaleAddGoal", 2},
    // placement
    {60, "PlaceFanShaped", 5}, {61, "PlaceLineShaped", 6}, {62, "PlaceSelectLocation", 2},
    {63, "PlacePolygonShaped", 4},
    // turn to the camera
    {150, "TurnCamera", 3},
    // material colour
    {200, "MaterialColorNormal", 6}, {201, "MaterialColorSin", 13}, {202, "MaterialColorRandomNormal", 11},
    {203, "MaterialColorRandomSin", 24}, {204, "MaterialColorGoal", 7}, {205, "MaterialColorRandomGoal", 8},
    {206, "MaterialColorSetByCamDist", 3}, {207, "MaterialColorSetByCamDire", 6},
    // model and texture
    {230, "ModelSet", 3}, {250, "TextureSurfaceAnimation", 3}, {251, "TexturePatternAnimation", 3},
    {253, "TextureSurfaceAnimationEasy", 7}, {254, "TexturePatternAnimationEasy", 10}, {255, "TextureListAnimation", 2},
    {256, "TextureSet", 4},
    // UV
    {300, "UvScrollByCameraDirection", 6}, {301, "UvScrollNormal", 4}, {302, "UvScrollSin", 7}, {303, "UvSet", 2},
    // environment
    {373, "SpecularLightDirect", 5}, {374, "LightIDSetDirect", 0}, {401, "FogSet", 6}, {607, "BackgroundColorSet", 0},
    // camera
    {450, "CameraPosition", 1}, {451, "CameraTarget", 1}, {452, "CameraRoll", 1}, {550, "ScreenPerspective", 0},
    {612, "CameraContactLens", 7},
    // motion
    {500, "MotionSet", 9}, {501, "ModelMotionSet", 13}, {502, "MotionFrameSet", 4},
    // leaf life
    {602, "DetachCoordinate", 2}, {650, "TimeRate", 0}, {810001, "TranslateWrap", 4},
    // send parameter
    {700, "SendParamNormal", 2}, {701, "SendParamAdd", 6}, {702, "SendParamAccel", 6}, {703, "SendParamSin", 6},
    {704, "SendParamRandomNormal", 4}, {705, "SendParamRandomAdd", 8}, {706, "SendParamRandomAccel", 8},
    {707, "SendParamRandomSin", 11}, {708, "SendParamGoal", 3}, {709, "SendParamAddGoal", 3},
    {710, "SendParamSpline", 3}, {711, "SendParamRandomGoal", 4}, {712, "SendParamEqualSpace", 3},
    // the game's own: lights, fog, post effects, shadows, sky scattering
    {370, "PointLightDirect", 4}, {372, "AmbientLightDirect", 4}, {400, "FogSetR", 0}, {5001, "PostEffect2", 1},
    {5003, "ShadowSet", 13}, {5004, "ShadowCtrl", 3}, {10310, "LightScattering", 21},
    {10311, "LightScatteringAssist", 2}, {5080, "TranslateErase", 2}, {10100, "UserUniformSet", 5},
    {10102, "UserProfileSet", 1}, {10150, "WaterCtrl", 0}, {10151, "TextureAdd", 2}, {10152, "DEnvmapCtrl", 5},
    {10153, "EnvUserUniformSet", 5}, {10154, "EnvLodBiasSet", 1}, {10157, "VelocityMapCtrl", 0},
    {5031, "BlurBelt2", 38}, {5021, "TexScreen2", 16}, {5022, "TexScreenP", 19},
    {5032, "Scratch", 16}, {371, "ParallelLightDirect", 2}, {10103, "ModelMotionTypeSet", 13},
    {5000, "CameraNoAspectMotionSet", 9}, {10155, "ParticleBillboardPVN_TG", 60},
    {810003, "TextureSwap", 4}, {810004, "TextureCopy", 5},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and isn't the
// caller's to free.
const MomLayout* FindMom(int32_t id)
{
    for (const MomLayout& m : kMoms)
        if (m.id == id) return &m;
    // Null means the id isn't listed, which callers have to test for; the layout check treats it
    // as nothing to compare.
    return nullptr;
}

// The whole name has to match, including case, so "translatenormal" or a shortened name finds
// nothing and gives null.
const MomLayout* FindMom(std::string_view name)
{
    for (const MomLayout& m : kMoms)
        if (name == m.name) return &m;
    return nullptr;
}

// Stops at the first module that is too short and describes that one alone. On success *error is
// left untouched, so the return value has to be read and not the text. An effect with no trunks
// passes.
bool CheckMomLayouts(const Effect& effect, std::string* error)
{
    for (size_t t = 0; t < effect.trunks.size(); ++t)
        for (size_t b = 0; b < effect.trunks[t].branches.size(); ++b)
            for (size_t l = 0; l < effect.trunks[t].branches[b].leaves.size(); ++l) {
                // Bound by reference, so the leaf with its lists and parameters isn't copied on
                // each pass.
                const Leaf& leaf = effect.trunks[t].branches[b].leaves[l];
                for (size_t k = 0; k < leaf.momLists.size(); ++k)
                    for (size_t m = 0; m < leaf.momLists[k].moms.size(); ++m) {
                        const Mom& mom = leaf.momLists[k].moms[m];
                        const MomLayout* layout = FindMom(mom.id);
                        // An unlisted id is skipped, not refused, and the null test must come
                        // first because the size test reads through the pointer. TranslateNormal
                        // needs 5 words: with 4 it falls through to the error, with 5 or 6 it is
                        // accepted.
                        if (!layout || mom.params.size() >= layout->words) continue;
                        // The positions count from zero within their parent, as in "trunk 0 branch
                        // 1 leaf 0 list 0 module 2: TranslateNormal reads 5 words, given 4". The
                        // message is built only if the caller asked for it; the check fails either
                        // way.
                        if (error)
                            *error = "trunk " + std::to_string(t) + " branch " + std::to_string(b) + " leaf " +
                                     std::to_string(l) + " list " + std::to_string(k) + " module " + std::to_string(m) +
                                     ": " + layout->name + " reads " + std::to_string(layout->words) + " words, given " +
                                     std::to_string(mom.params.size());
                        return false;
                    }
            }
    return true;
}

}  // namespace fbda
