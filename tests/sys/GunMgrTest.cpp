// The gun facade: the registered manager's answers for players 0 and 1, and
// the "no manager" answers for everything else.
#include "GunMgr.h"

#include <gtest/gtest.h>

namespace {

// Starts at a value that Read is never given as org, so the 1 checked later can only have come
// through the facade.
PxUint8 g_lastOrg = 0xFF;
// The values fill the fields by position. Fields after the eighth stay null, and the last test
// relies on that for the demo mode and the swing rate.
const GunMgrFuncs kManager = {
    [](PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org) { *x = pid ? 255 : 51, *y = pid ? 0 : 102, g_lastOrg = org; },
    [](PxUint8 pid, PxUint8) -> PxBool { return pid == 0; },
    [](PxUint8 pid, PxUint8) -> PxBool { return pid == 1; },
    [](PxUint8, PxUint8 org) -> PxBool { return org != 0; },
    [](PxUint8, PxUint8) -> PxBool { return 1; },
    [](PxUint8, PxUint8) -> PxBool { return 1; },
    [](PxUint8, PxUint8) -> PxBool { return 1; },
    nullptr,   // a reader the manager lacks answers as without it
};

struct Answers {
    PxUint8 x, y;
    PxFloat32 fx, fy;
    PxBool shot, reload, sw, start, shotPress, startPress, swPress;
};
Answers Read(PxUint8 pid, PxUint8 org)
{
    Answers a{};
    // A marker the facade must overwrite: had it returned without writing, the 7 would still be
    // there instead of 0.
    a.x = a.y = 7;
    GunMgr_GetGunTarget(&a.x, &a.y, pid, org);
    GunMgr_GetGunTarget(&a.fx, &a.fy, pid, org);
    a.shot = GunMgr_GetShotOn(pid, org);
    a.reload = GunMgr_GetReloadOn(pid, org);
    a.sw = GunMgr_GetSWOn(pid, org);
    a.start = GunMgr_GetStartOn(pid, org);
    a.shotPress = GunMgr_GetShotPless(pid, org);
    a.startPress = GunMgr_GetStartPless(pid, org);
    a.swPress = GunMgr_GetSWPress(pid, org);
    return a;
}

}  // namespace

TEST(GunMgrFacade, WithoutAManagerNothingIsAimedOrHeld)
{
    GunMgr_SetFuncs(nullptr);
    for (PxUint8 pid : {0, 1}) {
        const Answers a = Read(pid, 0);
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.fx, 0.0f);
        EXPECT_EQ(a.shot | a.reload | a.sw | a.start | a.shotPress | a.startPress | a.swPress, 0);
    }
}

TEST(GunMgrFacade, TheManagersRecordsReachCallersForBothPlayers)
{
    GunMgr_SetFuncs(&kManager);
    // Player 1 is read last and with org 1, so g_lastOrg ends as 1. p1.sw is 1 because of that
    // org, not because of the player number.
    const Answers p0 = Read(0, 0), p1 = Read(1, 1);
    EXPECT_EQ(g_lastOrg, 1);
    EXPECT_EQ(p0.x, 51);
    EXPECT_EQ(p0.y, 102);
    // 51 / 255 is 0.2 and 102 / 255 is 0.4; player 1's 255 gives 1.0.
    EXPECT_FLOAT_EQ(p0.fx, 0.2f);   // the 0..255 grid as fractions
    EXPECT_FLOAT_EQ(p0.fy, 0.4f);
    EXPECT_FLOAT_EQ(p1.fx, 1.0f);
    EXPECT_EQ(p0.shot, 1);
    EXPECT_EQ(p0.reload, 0);
    EXPECT_EQ(p1.shot, 0);
    EXPECT_EQ(p1.reload, 1);
    EXPECT_EQ(p0.sw, 0);
    EXPECT_EQ(p1.sw, 1);
    EXPECT_EQ(p0.start & p0.shotPress & p0.startPress, 1);
    EXPECT_EQ(p0.swPress, 0);
    // A player that does not exist answers as without a manager.
    const Answers p2 = Read(2, 0);
    // kManager would answer x = 255 and start = 1 for player 2, so these zeros show that the
    // facade checks the player number before it calls the manager.
    EXPECT_EQ(p2.x, 0);
    EXPECT_EQ(p2.start | p2.shot | p2.reload, 0);
    // The registration is global and outlives the test, so it is taken back here.
    GunMgr_SetFuncs(nullptr);
}

TEST(GunMgrFacade, WithoutAManagerRequestsChangeNothingAndQueriesAnswerTheDefaults)
{
    GunMgr_SetFuncs(nullptr);
    // These calls have no result to compare; the test is that they return with no manager
    // registered.
    GunMgr_Init(0, 1);
    GunMgr_ClearStartPress(0);
    GunMgr_SetDemoMode(2);
    GunMgr_SetImportData(1, 2, 1, 1, 1, 1.0f);
    GunMgr_StartSolenoid(SOLENOID_ID1);
    GunMgr_StopSolenoid(SOLENOID_ID1);
    GunMgr_GetDefaultGunAdjust(0);
    EXPECT_EQ(GunMgr_GetJvsNodeData(), nullptr);
    EXPECT_EQ(GunMgr_GetDemoMode(), -1);
    EXPECT_EQ(GunMgr_DemoIdSelect(), -1);
    EXPECT_EQ(GunMgr_GetSwingOn(0, 0) | GunMgr_GetYSwingOn(1, 1), 0);
    EXPECT_EQ(GunMgr_GetSwingRate(0, 0), 0.0f);
    // A manager without the newer entries answers the same for them.
    GunMgr_SetFuncs(&kManager);
    EXPECT_EQ(GunMgr_GetDemoMode(), -1);
    EXPECT_EQ(GunMgr_GetSwingRate(1, 0), 0.0f);
    GunMgr_SetFuncs(nullptr);
}
