// Pause levels: a stack of four levels whose top is the level in effect. Code
// of level n runs only while the level in effect is below n (CheckLevel). The
// manager also runs the developers' pause toggle (START on pad 0; Y or the
// mouse's centre button steps one frame while paused).
#pragma once
#include "PxTypes.h"

class CPauseMgr {
public:
    static constexpr PxSint16 LEVEL_MAX = 4;

    constexpr CPauseMgr() = default;

    PxBool CheckLevel(PxUint16 plev) const { return level[levelIdx] < plev; }
    PxUint16 GetLevel() const { return level[levelIdx]; }
    PxSint16 GetLevelIdx() const { return levelIdx; }
    void SetLevel(PxUint16 plev) { level[levelIdx] = plev; }
    void SetLevel(PxUint16 plev, PxSint16 idx);
    PxBool PushLevel(PxUint16 plev);   // false (logged) when the stack is full
    PxBool PopLevel();                 // false (logged) at the bottom entry
    void InitLevel();
    void Init();
    void SetEnable(PxBool flag) { enable = flag; }
    PxBool GetEnable() const { return enable; }
    void PauseRequest() { reqFlag = 1; }
    void Main();
    void Draw() const;
    // The name Draw shows for a level: "Normal Pause !" ... "Zel Pause !"; null for 0.
    static const char* LevelName(PxUint16 plev);
    PxBool IsDebugPause() const { return flag != 0; }

private:
    PxBool CheckPauseOn();
    PxBool CheckPauseOff();

    PxUint16 level[LEVEL_MAX] = {0, 0, 0, 0};
    PxSint16 levelIdx = 0;
    PxBool   enable = 1;
    PxUint8  flag = 0;      // the developers' pause is on
    PxUint8  reqFlag = 0;   // a toggle is pending for the next Main
    PxUint8  koma = 0;      // a one-frame step is in progress
    PxSint8  counter = 2;   // frames before the next un-pause input is taken
};

extern CPauseMgr g_CPauseMgr;
