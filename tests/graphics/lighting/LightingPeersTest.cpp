// The lighting code's peer tables: what EmptyPeers reports of a table left
// unregistered or registered with an empty entry, and the atmosphere's own
// registrations (the post-effect and bloom managers register theirs when
// they start: the post-effect GL tests hold those).
#include "LightingPeers.h"
#include "atmos/FogMgr.h"
#include "ls/LSMgr.h"
#include "shadow/ShadowMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(LightingPeers, EmptyPeersNamesMissingTablesAndEmptyEntries)
{
    EXPECT_EQ(LightingPeer::EmptyPeers(),
              (std::vector<std::string>{"PEffectMgr", "BloomMgr", "BlurMgr", "ShadowMgr", "FogMgr", "LSMgr"}));
    static const LightingPeer::FogMgrFuncs partial = [] {
        LightingPeer::FogMgrFuncs f{};
        f.setFogEnable = [](PxBool) {};
        f.fogSet = [](PxFloat32, PxFloat32, PxFloat32, PxFloat32, PxFloat32, PxBool, PxFloat32) {};
        return f;
    }();
    LightingPeer::SetFogMgr(&partial);
    const std::vector<std::string> names = LightingPeer::EmptyPeers();
    EXPECT_TRUE(Has(names, "FogMgr.getFogEnable"));
    EXPECT_FALSE(Has(names, "FogMgr"));
    EXPECT_FALSE(Has(names, "FogMgr.fogSet"));
    EXPECT_FALSE(LightingPeer::FogMgr_GetFogEnable());   // the empty entry answers as no manager
    LightingPeer::SetFogMgr(nullptr);
}

TEST(LightingPeers, TheAtmosphereRegistersWholeTables)
{
    ShadowMgr_RegisterPeers();
    FogMgr_RegisterPeers();
    LSMgr_RegisterPeers();
    EXPECT_EQ(LightingPeer::EmptyPeers(), (std::vector<std::string>{"PEffectMgr", "BloomMgr", "BlurMgr"}));
    LightingPeer::SetShadowMgr(nullptr);
    LightingPeer::SetFogMgr(nullptr);
    LightingPeer::SetLSMgr(nullptr);
}

}  // namespace
