// The lighting scene task: incremental loading of the file images at
// power-on and the per-frame switch of lighting scenes along the route.
#include "LightSettingFile.h"

#include "KalvretFile.h"
#include "LightMgr.h"
#include "LightingFile.h"
#include "Resolution.h"
#include "zt_harw/ZtPrint.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Keeps a table of lighting texts by stage and scene, together with the route location parsed out
// of each. Load fills one slot per call and moves a stage and scene cursor on, while SetImage
// replaces a chosen slot, as SaveLightingParam does after a save. Main asks the light manager's
// readers for the current location and hands matching slots to LoadLightingFile, which fetches the
// text back through this global pointer. A slot's image and location are one unit and have to
// change together.
CLightSettingFile* g_pLightSettingFile = nullptr;

CLightSettingFile::CLightSettingFile(VlTask* parentTask)
    : VlTask(parentTask), m_FileImage{}, m_location{}, load_stage(0), load_scene(0), m_LoadLogCnt(0), m_LoadLog{}
{
    // The free functions in LightingFile.cpp reach the images through this pointer, so they work
    // with the instance constructed last.
    g_pLightSettingFile = this;
}

CLightSettingFile::~CLightSettingFile()
{
    for (auto& stage : m_FileImage)
        for (char*& image : stage) {
            delete[] image;
            image = nullptr;
        }
    // Cleared only while it still names this object, so destroying an older task does not cut off
    // a newer one.
    if (g_pLightSettingFile == this) g_pLightSettingFile = nullptr;
}

char* CLightSettingFile::CreateLightingFileImage(int StageId, int SceneId)
{
    char name[64];
    // Stage 1, scene 7 gives "lighting/1_07.lit", the same pattern SaveLightingParam writes.
    std::snprintf(name, sizeof(name), "lighting/%d_%02d.lit", StageId, SceneId);
    std::vector<PxUint8> bytes;
    if (!KalvretReadSystemFile(name, bytes) || bytes.empty()) return nullptr;
    // A hand-made file may lack the NUL the writer puts at the end.
    char* image = new char[bytes.size() + 1];
    std::memcpy(image, bytes.data(), bytes.size());
    image[bytes.size()] = '\0';
    return image;
}

int CLightSettingFile::Load()
{
    // Further calls after the last file are harmless: the cursor stays past the table and no slot
    // is touched.
    if (load_stage >= IMAGE_STAGE_MAX) return 100;
    char*& slot = m_FileImage[load_stage][load_scene];
    delete[] slot;
    slot = CreateLightingFileImage(load_stage, load_scene);
    // Reset before parsing, because LoadLightingFileLocation leaves its outputs alone when the
    // text has no Location chunk.
    m_location[load_stage][load_scene] = {};
    if (slot) {
        Location& l = m_location[load_stage][load_scene];
        LoadLightingFileLocation(slot, &l.OlvId, &l.route, &l.frame);
    }
    if (++load_scene >= IMAGE_SCENE_MAX) {
        load_scene = 0;
        ++load_stage;
    }
    if (load_stage >= IMAGE_STAGE_MAX) return 100;
    // With 5 * 100 files, dividing the handled count by 5 gives percent: stage 2, scene 50 is 250
    // / 5 = 50. The divisor has to follow the table size.
    const int done = (load_stage * IMAGE_SCENE_MAX + load_scene) / 5;
    return done > 99 ? 99 : done;
}

const char* CLightSettingFile::GetImage(int StageId, int SceneId) const
{
    if (StageId < 0 || StageId >= IMAGE_STAGE_MAX || SceneId < 0 || SceneId >= IMAGE_SCENE_MAX) return nullptr;
    return m_FileImage[StageId][SceneId];
}

void CLightSettingFile::SetImage(int StageId, int SceneId, const char* buf, int size)
{
    if (StageId < 0 || StageId >= IMAGE_STAGE_MAX || SceneId < 0 || SceneId >= IMAGE_SCENE_MAX) return;
    char*& slot = m_FileImage[StageId][SceneId];
    // The old text is freed before buf is copied, so buf must not point into the slot being
    // replaced. A null buf or a size of 0 or less just empties the slot.
    delete[] slot;
    slot = nullptr;
    m_location[StageId][SceneId] = {};
    if (!buf || size <= 0) return;
    slot = new char[size + 1];
    std::memcpy(slot, buf, size_t(size));
    slot[size] = '\0';
    Location& l = m_location[StageId][SceneId];
    LoadLightingFileLocation(slot, &l.OlvId, &l.route, &l.frame);
}

CLightSettingFile::Location CLightSettingFile::GetLocation(int StageId, int SceneId) const
{
    if (StageId < 0 || StageId >= IMAGE_STAGE_MAX || SceneId < 0 || SceneId >= IMAGE_SCENE_MAX) return {};
    return m_FileImage[StageId][SceneId] ? m_location[StageId][SceneId] : Location{};
}

void CLightSettingFile::Main()
{
    const LightMgrReaders& rd = *LightMgr_GetReaders();
    PxSint32 olv = 0, route = 0, frame = 0;
    if (!rd.getOlvLocation || !rd.getOlvLocation(&olv, &route, &frame)) return;
    // Files are matched one frame below the reading: at frame 301 the scenes recorded for 300 are
    // applied.
    const int matchFrame = frame - 1;
    // The hundreds of olv pick the stage row: 312 gives 312 / 100 - 1 = 2, and 99 gives -1, which
    // is rejected.
    const int stage = olv / 100 - 1;
    if (stage < 0 || stage >= IMAGE_STAGE_MAX) return;
#if PX_DEBUG
    if (g_bDisplayLoadLightLog) {
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        const int x = int(w) - 300;
        ZtPrint(x, 0, "----- Light Load log    -----");
        for (int i = 0; i < m_LoadLogCnt; ++i) {
            const LoadLog& e = m_LoadLog[i];
            ZtPrint(x, 8 + 8 * i, "FileNo:%d, Olv:%d Route:%d Frame:%d", e.FileId, e.OlvId, e.route, e.frame);
        }
    }
#endif
    for (int scene = 0; scene < IMAGE_SCENE_MAX; ++scene) {
        if (!m_FileImage[stage][scene]) continue;
        const Location& l = m_location[stage][scene];
        // All three values must be equal. A file without a Location chunk holds 0, 0, 0 and cannot
        // match, since olv is at least 100 here. When several scenes match, they are applied in
        // ascending order.
        if (l.OlvId != olv || l.route != route || l.frame != matchFrame) continue;
        // The -1 leaves the blend time to the file's own Lerp chunk.
        LoadLightingFile(stage, scene, -1);
#if PX_DEBUG
        // A full log drops its oldest entry by moving the rest down one, so entries stay in order
        // with the newest last.
        if (m_LoadLogCnt >= LOAD_LOG_MAX) {
            for (int i = 1; i < LOAD_LOG_MAX; ++i) m_LoadLog[i - 1] = m_LoadLog[i];
            m_LoadLogCnt = LOAD_LOG_MAX - 1;
        }
        m_LoadLog[m_LoadLogCnt++] = {scene, olv, route, matchFrame};
#endif
    }
}

CLightSettingFile* new_LightSettingFileMgr(VlTask* parentTask) { return new CLightSettingFile(parentTask); }

int LightSettingFileMgr_IncrementalLoad() { return g_pLightSettingFile ? g_pLightSettingFile->Load() : 0; }
