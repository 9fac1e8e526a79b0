// The lighting scene task: owns every lighting file as a text image, read
// at power-on one file a call, and each frame applies the files of the
// current stage whose recorded route location the play has reached.
#pragma once
#include "task/VlTask.h"

class CLightSettingFile : public VlTask {
public:
    static constexpr int IMAGE_STAGE_MAX = 5;
    static constexpr int IMAGE_SCENE_MAX = 100;
    static constexpr int LOAD_LOG_MAX = 10;
    struct Location {
        int OlvId, route, frame;
    };
    struct LoadLog {
        int FileId, OlvId, route, frame;
    };

    explicit CLightSettingFile(VlTask* parentTask);   // the global instance; images empty
    ~CLightSettingFile() override;                    // frees every image

    void Main() override;   // applies the scenes whose location the route reached

    // Loads the next file; the percentage of files handled (100 once all are).
    int Load();
    // "lighting/%d_%02d.lit" on file server 0, NUL-terminated; null when
    // missing or empty. Owned by the caller (delete[]).
    char* CreateLightingFileImage(int StageId, int SceneId);
    const char* GetImage(int StageId, int SceneId) const;   // null when none or out of range
    // Stores a copy of size bytes (a NUL is kept after them) and reads its location.
    void SetImage(int StageId, int SceneId, const char* buf, int size);
    Location GetLocation(int StageId, int SceneId) const;   // all 0 without a file
    int GetLoadLogCnt() const { return m_LoadLogCnt; }
    const LoadLog& GetLoadLog(int i) const { return m_LoadLog[i]; }

private:
    char*    m_FileImage[IMAGE_STAGE_MAX][IMAGE_SCENE_MAX];
    Location m_location[IMAGE_STAGE_MAX][IMAGE_SCENE_MAX];
    int      load_stage;
    int      load_scene;
    int      m_LoadLogCnt;
    LoadLog  m_LoadLog[LOAD_LOG_MAX];
};

extern CLightSettingFile* g_pLightSettingFile;

CLightSettingFile* new_LightSettingFileMgr(VlTask* parentTask);
int LightSettingFileMgr_IncrementalLoad();   // 0 without the task
