// The movie viewer mode ("SOFDECVIEWER_MODE"): every movie file of the data
// tree's "sfd" directory, played looped through the movie manager in the
// display type chosen, from the debug menu "SofdecPlay" (Load, Mode, Pause).
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

constexpr int SOFDEC_VIEWER_FILES = 128;
constexpr int SOFDEC_VIEWER_NAME = 256;
extern char FileName[SOFDEC_VIEWER_FILES][SOFDEC_VIEWER_NAME];
extern int  FileNum;

class CSofdecViewer : public VlTask {
public:
    explicit CSofdecViewer(VlTask* parent);   // its movie manager, its menu
    ~CSofdecViewer() override;                // the menu deleted
    void Draw() override;                     // the pause switch to the movie
    void Load(const char* name);              // pause off, then load and play, looped
    void Pause() {}

    PxBool ShowInfo = 0;   // set by the menu; nothing reads it
    PxBool IsPause = 0;
    int    Mode = 0;       // eSfdType: 0 full, 1 4:3, 2 hold, 3 hold 2
};

extern CSofdecViewer* pSofdecView;

// "*.sfd" and "*.mpg" regular files of the tree's "sfd" directory, in listing
// order, at most 128; "Warning:Failed open Directory." without it.
void SofdecViewer_SearchFile();
void SofdecViewer_Load(void* data, int index);   // the low 24 bits index FileName
void SofdecViewer_Pause();
void SofdecViewer_DebugDraw();
VlTask* NewSOFDECVIEWER_MODE();
