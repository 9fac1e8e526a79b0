// LED events: game code starts named events ("DAMAGE_1", "COIN", ...) per
// player; each frame the task shows, for each player, the pattern of the
// highest-priority event still running on the matrix LED and on the
// gun-holder lamp. Events, priorities and patterns come from a table file.
#pragma once
#include "PlayerMax.h"
#include "PxTypes.h"
#include "task/VlTask.h"

#include <map>
#include <string>
#include <vector>

class configure;

constexpr const char LED_EVENT_TABLE[] = "../fs/led_event.tbl";

class LEDTask : public VlTask {
public:
    struct command {
        PxUint8  bit;   // matrix: LED value 0-7; gun holder: 0 off, else on
        PxUint32 ms;    // how long the step lasts
    };
    struct LEDevent {
        PxUint8  priority;   // 0 is the highest
        PxUint8  pattern_matrix;
        PxUint8  pattern_gunholder;
        PxUint32 frames;     // default duration
    };
    struct Entry {
        PxSint32 pattern;
        PxSint32 index;
        PxSint32 frames;     // below 1: not running
        PxUint64 count;      // timer count at which the step began
    };

    LEDTask(VlTask* parent, const char* tablePath);
    ~LEDTask() override;

    void Main() override;

    // Reads a table into the patterns, events and priority count. Events
    // whose priority or patterns the table does not hold are left out.
    void load(const configure& table);
    void start(PxSint32 pid, const char* name, PxSint32 frames);
    void cancel(PxSint32 pid);
    // The running entry's output this frame; advances its step when due.
    PxUint8 getEntrySignal(std::vector<Entry>& list, PxUint64 now);
    // atoi of the text, which is then cut after its first comma.
    static PxSint32 cutStrToInt(std::string& text);

    std::vector<Entry> m_entryMtx[PLAYER_MAX];
    std::vector<Entry> m_entryGun[PLAYER_MAX];
    std::vector<std::vector<command>> m_patternList;
    std::map<std::string, LEDevent> m_events;
    PxUint32 m_priorityNum;
    PxBool m_showDebug;
};
extern LEDTask* g_pLEDTask;

// The debug display's printer: the render system's debug print unless
// another is given; null for none.
void LEDTask_SetDebugPrint(void (*print)(PxSint32 x, PxSint32 y, const char* text));

void new_LEDTask(VlTask* parent, const char* tablePath = LED_EVENT_TABLE);
void LEDTask_Start(PxSint32 pid, const char* name, PxSint32 frames);
void LEDTask_Start(PxSint32 pid, PxSint32 category, PxSint32 frames);   // does nothing
void LEDTask_Cancel(PxSint32 pid);
void LEDTask_CancelAll();

// ---- start lamps --------------------------------------------------------------------------
enum : PxSint32 { SL_OFF = 0, SL_ON = 1, SL_BLINK = 2, SL_INVALID = 3 };

class StartLampMgr : public VlTask {
public:
    explicit StartLampMgr(VlTask* parent);
    ~StartLampMgr() override;
    void Main() override;

    PxSint32 m_mode[PLAYER_MAX];
    PxSint32 m_entryMode[PLAYER_MAX];   // SL_INVALID: no override
};
extern StartLampMgr* g_startLampMgr;

void StartLamp_Init(VlTask* parent);
void StartLamp_Delete();
void StartLamp_SetMode(PxSint32 player, PxSint32 mode);
void StartLamp_SetEntryMode(PxSint32 player, PxSint32 mode);
