// What the action-mesh benchmarks stand on: the generated strip bank, an
// action table on a temporary system drive (named kActionTableName), the
// shared table cache, meshes drawn nowhere and triggers counted.
#pragma once
#include "AdtWriter.h"
#include "KalvretNativeData.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "Object/KalvretActionMesh.h"
#include "PxFileServer.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace actionbench {
using namespace Kalvret::NativeData;

constexpr const char* kActionTableName = "kalvret/object/bench.adt";

// A trigger set with an effect every 5 frames and a sound 2 frames after each.
inline AdtSet TriggersEveryFewFrames()
{
    AdtSet set;
    for (uint32_t f = 0; f < 30; f += 5) {
        set.effects.push_back({f, 10, 1, "fx"});
        set.sounds.push_back({f + 2, "SND_E_FS_SAND"});
    }
    return set;
}

class ActionBenchDrive {
public:
    ActionBenchDrive(const AdtTable& table, const ActionMeshTriggerOut* triggers)
    {
        if (!bank_.Ok()) return;
        char tmpl[] = "/tmp/actbenchXXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "kalvret/object");
        const std::vector<uint8_t> bytes = AdtWriteTable(table);
        std::ofstream(dir_ / kActionTableName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO)) return;
        Resource::g_pActionDataMng = &mng_;
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretActionMeshSetTriggerOut(triggers);
        ok_ = true;
    }
    ~ActionBenchDrive()
    {
        KalvretActionMeshSetTriggerOut(nullptr);
        KalvretMeshSetDrawList(nullptr);
        Resource::g_pActionDataMng = nullptr;
        mng_.InitMng();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    ActionBenchDrive(const ActionBenchDrive&) = delete;
    ActionBenchDrive& operator=(const ActionBenchDrive&) = delete;
    bool Ok() const { return ok_; }

private:
    static inline const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};
    meshtest::MeshBankRunning bank_;
    std::filesystem::path dir_;
    ActionDataMng mng_;
    bool ok_ = false;
};

}  // namespace actionbench
