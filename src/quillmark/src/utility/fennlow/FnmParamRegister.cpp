// The parameter modules' table, registered in one pass.
#include "FnmParamRegister.h"

#include "FnkMomServer.h"
#include "FnmCamera.h"
#include "FnmEnvSet.h"
#include "FnmLeafRate.h"
#include "FnmMaterialColor.h"
#include "FnmMotion.h"
#include "FnmPlace.h"
#include "FnmRotate.h"
#include "FnmScale.h"
#include "FnmSendParam.h"
#include "FnmTexture.h"
#include "FnmTranslate.h"
#include "FnmUv.h"

namespace {

// Pairs the factory of a parameter module with the function that yields its id, and offers the
// pairs to a registry one after another. The table is constant and local to this source, so the
// registration function at the end is the one way in. That function keeps no state of its own: it
// walks the table in order, passes both function pointers on and folds the answers into a single
// result.
struct MomEntry {
    FnkMomentumSetup setUp;
    // Held as a pointer and passed on uncalled, so the registry receives the function and not a
    // number.
    QmUint32 (*getId)();
};

// Builds one row from a class name, so FNM_ENTRY(_fnmScaleAdd) becomes {_fnmScaleAdd::SetUp,
// _fnmScaleAdd::GetId}. A class listed here needs both as static members with these signatures, or
// the table does not compile.
#define FNM_ENTRY(Class) {Class::SetUp, Class::GetId}
// Rows are attached from top to bottom. A new module needs its header included above and a row
// here; the loop takes its length from the array, so no count has to be changed.
const MomEntry kParamMoms[] = {
    FNM_ENTRY(_fnmTranslateNormal),      FNM_ENTRY(_fnmTranslateAdd),        FNM_ENTRY(_fnmTranslateAccel),
    FNM_ENTRY(_fnmTranslateRandomNormal), FNM_ENTRY(_fnmTranslateRandomAdd), FNM_ENTRY(_fnmTranslateRandomAccel),
    FNM_ENTRY(_fnmTranslateSin),         FNM_ENTRY(_fnmTranslateRandomSin),  FNM_ENTRY(_fnmTranslateGoal),
    FNM_ENTRY(_fnmTranslateSpline),      FNM_ENTRY(_fnmTranslateAddGoal),    FNM_ENTRY(_fnmTranslateRandomGoal),
    FNM_ENTRY(_fnmRotateNormal),         FNM_ENTRY(_fnmRotateAdd),           FNM_ENTRY(_fnmRotateAccel),
    FNM_ENTRY(_fnmRotateRandomNormal),   FNM_ENTRY(_fnmRotateRandomAdd),     FNM_ENTRY(_fnmRotateRandomAccel),
    FNM_ENTRY(_fnmRotateSin),            FNM_ENTRY(_fnmRotateRandomSin),     FNM_ENTRY(_fnmRotateGoal),
    FNM_ENTRY(_fnmRotateRandomGoal),     FNM_ENTRY(_fnmRotateAddGoal),       FNM_ENTRY(_fnmRotateErase),
    FNM_ENTRY(_fnmScaleNormal),          FNM_ENTRY(_fnmScaleAdd),            FNM_ENTRY(_fnmScaleAccel),
    FNM_ENTRY(_fnmScaleRandomNormal),    FNM_ENTRY(_fnmScaleRandomAdd),      FNM_ENTRY(_fnmScaleRandomAccel),
    FNM_ENTRY(_fnmScaleSin),             FNM_ENTRY(_fnmScaleRandomSin),      FNM_ENTRY(_fnmScaleGoal),
    FNM_ENTRY(_fnmScaleRandomGoal),      FNM_ENTRY(_fnmScaleAddGoal),
    FNM_ENTRY(_fnmSendParamNormal),      FNM_ENTRY(_fnmSendParamAdd),        FNM_ENTRY(_fnmSendParamAccel),
    FNM_ENTRY(_fnmSendParamSin),         FNM_ENTRY(_fnmSendParamRandomNormal), FNM_ENTRY(_fnmSendParamRandomAdd),
    FNM_ENTRY(_fnmSendParamRandomAccel), FNM_ENTRY(_fnmSendParamRandomSin),  FNM_ENTRY(_fnmSendParamGoal),
    FNM_ENTRY(_fnmSendParamAddGoal),     FNM_ENTRY(_fnmSendParamSpline),     FNM_ENTRY(_fnmSendParamRandomGoal),
    FNM_ENTRY(_fnmSendParamEqualSpace),
    FNM_ENTRY(_fnmTimeRate),             FNM_ENTRY(_fnmDetachCoordinate),    FNM_ENTRY(_fnmTranslateWrap),
    FNM_ENTRY(_fnmUvScrollByCameraDirection), FNM_ENTRY(_fnmUvScrollNormal), FNM_ENTRY(_fnmUvScrollSin),
    FNM_ENTRY(_fnmUvSet),
    FNM_ENTRY(_fnmPlaceFanShaped),       FNM_ENTRY(_fnmPlaceLineShaped),     FNM_ENTRY(_fnmPlaceSelectLocation),
    FNM_ENTRY(_fnmPlacePolygonShaped),
    FNM_ENTRY(_fnmCameraPosition),       FNM_ENTRY(_fnmCameraTarget),        FNM_ENTRY(_fnmCameraRoll),
    FNM_ENTRY(_fnmScreenPerspective),    FNM_ENTRY(_fnmCameraContactLens),   FNM_ENTRY(_fnmTurnCamera),
    FNM_ENTRY(_fnmSpecularLightDirect),  FNM_ENTRY(_fnmLightIDSetDirect),    FNM_ENTRY(_fnmFogSet),
    FNM_ENTRY(_fnmBackgroundColorSet),
    FNM_ENTRY(_fnmMaterialColorNormal),  FNM_ENTRY(_fnmMaterialColorSin),    FNM_ENTRY(_fnmMaterialColorRandomNormal),
    FNM_ENTRY(_fnmMaterialColorRandomSin), FNM_ENTRY(_fnmMaterialColorGoal), FNM_ENTRY(_fnmMaterialColorRandomGoal),
    FNM_ENTRY(_fnmMaterialColorSetByCamDist), FNM_ENTRY(_fnmMaterialColorSetByCamDire),
    FNM_ENTRY(_fnmTextureSurfaceAnimation), FNM_ENTRY(_fnmTexturePatternAnimation), FNM_ENTRY(_fnmTextureListAnimation),
    FNM_ENTRY(_fnmTextureSurfaceAnimationEasy), FNM_ENTRY(_fnmTexturePatternAnimationEasy), FNM_ENTRY(_fnmTextureSet),
    FNM_ENTRY(_fnmModelSet),             FNM_ENTRY(_fnmMotionSet),           FNM_ENTRY(_fnmModelMotionSet),
    FNM_ENTRY(_fnmMotionFrameSet),
};
#undef FNM_ENTRY

}  // namespace

bool FnmRegisterParamMomentums(FnkMomServer* server)
{
    // A null registry is reported as a failure before the table is touched.
    if (!server) return false;
    bool ok = true;
    // The call stands left of && on purpose: with ok first, one refusal would short-circuit the
    // rest and leave later modules unregistered.
    for (const MomEntry& e : kParamMoms) ok = server->AttachMomentum(e.setUp, e.getId) && ok;
    // False means at least one row was refused; rows accepted before or after it stay attached, as
    // nothing is rolled back here.
    return ok;
}
