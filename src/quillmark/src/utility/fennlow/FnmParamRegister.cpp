// The parameter modules' table, registered in one pass.
#include "FnmParamRegister.h"

#include "FnkMomServer.h"
#include "FnmTranslate.h"

namespace {

struct MomEntry {
    FnkMomentumSetup setUp;
    QmUint32 (*getId)();
};

#define FNM_ENTRY(Class) {Class::SetUp, Class::GetId}
const MomEntry kParamMoms[] = {
    FNM_ENTRY(_fnmTranslateNormal),      FNM_ENTRY(_fnmTranslateAdd),        FNM_ENTRY(_fnmTranslateAccel),
    FNM_ENTRY(_fnmTranslateRandomNormal), FNM_ENTRY(_fnmTranslateRandomAdd), FNM_ENTRY(_fnmTranslateRandomAccel),
    FNM_ENTRY(_fnmTranslateSin),         FNM_ENTRY(_fnmTranslateRandomSin),  FNM_ENTRY(_fnmTranslateGoal),
    FNM_ENTRY(_fnmTranslateSpline),      FNM_ENTRY(_fnmTranslateAddGoal),    FNM_ENTRY(_fnmTranslateRandomGoal),
};
#undef FNM_ENTRY

}  // namespace

bool FnmRegisterParamMomentums(FnkMomServer* server)
{
    if (!server) return false;
    bool ok = true;
    for (const MomEntry& e : kParamMoms) ok = server->AttachMomentum(e.setUp, e.getId) && ok;
    return ok;
}
