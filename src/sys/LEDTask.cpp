// LED events by priority, and the start lamps.
#include "LEDTask.h"
#include "JvsMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "PxTimer.h"
#include "SysUtil.h"
#include "configure.h"
#include "DebugMenuFacade.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

// Plays named light events from a table for each player and drives the start lamps. Loading fills
// the pattern list, the event map and the priority count, and the constructor then sizes one entry
// list per player and output from that count. Starting an event writes its entry into the slot of
// its priority; Main counts the slots down, takes the first one still running and sends its step
// to the matrix LED and gun lamp outputs. The start lamps are separate: a mode per player, with an
// optional override, becomes two bits of the JVS output word. The free functions reach both tasks
// through the global pointers.
LEDTask* g_pLEDTask = nullptr;
StartLampMgr* g_startLampMgr = nullptr;

namespace {

void (*s_debugPrint)(PxSint32, PxSint32, const char*) = SysDebugPrint;

void ClearEntries(std::vector<LEDTask::Entry>& list)
{
    for (LEDTask::Entry& e : list) e = LEDTask::Entry{0, 0, 0, 0};
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

#if PX_DEBUG
// The menu's test patterns: every event ends and TESTn runs on both players.
void StartTestPattern(const char* event)
{
    // Cancelled first, because a running event of higher priority would hide the test pattern.
    LEDTask_CancelAll();
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) LEDTask_Start(p, event, 0x7FFFFFFF);
}
#endif

}  // namespace

void LEDTask_SetDebugPrint(void (*print)(PxSint32, PxSint32, const char*)) { s_debugPrint = print; }

// Takes one field off the front, so repeated calls walk the line: "3,5,2,60" returns 3 and leaves
// "5,2,60". The last field leaves an empty text.
PxSint32 LEDTask::cutStrToInt(std::string& text)
{
    const PxSint32 value = PxAtoiSat(text.c_str());
    const size_t comma = text.find(',');
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    return value;
}

LEDTask::LEDTask(VlTask* parent, const char* tablePath) : VlTask(parent), m_priorityNum(0), m_showDebug(false)
{
    configure table;
    if (tablePath && table.loadFile(tablePath)) load(table);
    else if (tablePath && table.errorLine() > 0)
        PxErrorPrint("LEDTask: %s could not be read (line %zu has no value).", tablePath, table.errorLine());
    else
        PxErrorPrint("LEDTask: %s could not be read.", tablePath ? tablePath : "(null)");
    // Sized only after the load, which sets m_priorityNum. If the table could not be read the
    // count stays 0 and the lists are empty, but m_events is empty too, so start() returns before
    // it indexes them.
    for (int p = 0; p < PLAYER_MAX; ++p) {
        m_entryMtx[p].resize(m_priorityNum);
        m_entryGun[p].resize(m_priorityNum);
        ClearEntries(m_entryMtx[p]);
        ClearEntries(m_entryGun[p]);
    }
    OutputPlLED(0, 0);
#if PX_DEBUG
    DebugMenuAddToggle("LED", "ShowDebug", &m_showDebug);
    DebugMenuAddCommand("LED", "pattern1", [](void*) { StartTestPattern("TEST1"); }, nullptr);
    DebugMenuAddCommand("LED", "pattern2", [](void*) { StartTestPattern("TEST2"); }, nullptr);
    DebugMenuAddCommand("LED", "pattern3", [](void*) { StartTestPattern("TEST3"); }, nullptr);
#endif
}

LEDTask::~LEDTask()
{
    OutputPlLED(0, 0);
#if PX_DEBUG
    // The toggle was given the address of m_showDebug, which ends with this object.
    DebugMenuDelete("LED", nullptr);
#endif
    // Clearing the global turns later LEDTask_Start and LEDTask_Cancel calls into no-ops and lets
    // new_LEDTask create a task again. An instance that is not the global one leaves it alone.
    if (g_pLEDTask == this) g_pLEDTask = nullptr;
}

namespace {

// Whether the first `fields` comma-separated fields of a value are decimal
// numbers (blanks around them allowed); a field that is not there is a 0.
bool ReadableNumbers(const std::string& value, int fields)
{
    size_t at = 0;
    // The loop ends early once the text is used up, so "5" passes for four fields. "5," does not:
    // at is then 2, equal to the size, and the empty second field is still checked.
    for (int f = 0; f < fields && at <= value.size(); ++f) {
        const size_t comma = std::min(value.find(',', at), value.size());
        size_t i = at;
        while (i < comma && (value[i] == ' ' || value[i] == '\t')) ++i;
        if (i < comma && (value[i] == '+' || value[i] == '-')) ++i;
        const size_t digits = i;
        while (i < comma && value[i] >= '0' && value[i] <= '9') ++i;
        const size_t end = i;
        while (i < comma && (value[i] == ' ' || value[i] == '\t')) ++i;
        // Fails when there were no digits, or when something other than blanks follows them, as in
        // "12ab" or "1 2".
        if (end == digits || i != comma) return false;
        at = comma + 1;
    }
    return true;
}

// A line whose numbers cannot be read is taken as C's atoi takes it, with a warning.
void WarnUnreadable(const configure::section& s, const configure::section::item& item, int fields)
{
    if (ReadableNumbers(item.value, fields)) return;
    PxErrorPrint("LEDTask: [%s] %s = %s: not %d numbers; what cannot be read counts as 0.", s.name().c_str(),
                 item.key.c_str(), item.value.c_str(), fields);
}

}  // namespace

void LEDTask::load(const configure& table)
{
    m_patternList.clear();
    m_events.clear();
    // A count of 0 leaves no valid priority, so the last loop then drops every event.
    m_priorityNum = table.findSection("config").find<unsigned int>("priorities", 0u);
    // An event's priority is 8 bits: more priorities than it can name would only size the lists.
    constexpr unsigned int kPriorityLimit = 256;
    if (m_priorityNum > kPriorityLimit) {
        PxErrorPrint("LEDTask: priorities = %u is past %u, the priorities an event can name; %u are kept.",
                     m_priorityNum, kPriorityLimit, kPriorityLimit);
        m_priorityNum = kPriorityLimit;
    }
    std::set<std::string> pastByte;   // events whose last definition does not fit its fields
    PxPrint("========== LED Load config ==========\n");
    for (size_t i = 0; i < table.getSectionCount(); ++i) {
        const configure::section& s = table.getSection(i);
        if (Contains(s.name(), "pattern")) {
            std::vector<command> steps;
            for (size_t k = 0; k < s.getItemCount(); ++k) {
                const std::string& v = s.getItem(k).value;
                WarnUnreadable(s, s.getItem(k), v.find(',') == std::string::npos ? 1 : 2);
                const size_t comma = v.find(',');
                const PxSint32 bit = PxAtoiSat(v.c_str());
                // A step with a single number uses it for both fields: "500" gives an output value
                // held to 255 and a time of 500 ms.
                const PxSint32 ms = comma == std::string::npos ? bit : PxAtoiSat(v.c_str() + comma + 1);
                // Past the output's byte a value stays at its end (a gun holder's 256 is on, not off);
                // a negative time is no time.
                steps.push_back(command{PxUint8(bit < 0 ? 0 : bit > 0xFF ? 0xFF : bit), PxUint32(ms < 0 ? 0 : ms)});
            }
            // A pattern's number is its position among the pattern sections, not anything in the
            // section's name. An empty section is stored as well, so the numbers of those after it
            // do not shift.
            m_patternList.push_back(std::move(steps));
        }
        if (Contains(s.name(), "event")) {
            for (size_t k = 0; k < s.getItemCount(); ++k) {
                const std::string& key = s.getItem(k).key;
                std::string v = s.getItem(k).value;
                WarnUnreadable(s, s.getItem(k), 4);
                // The initializers run from left to right, each cutting its field off v, so the
                // order of the names here is the order of the fields in the table.
                const PxSint32 priority = cutStrToInt(v), matrix = cutStrToInt(v), gun = cutStrToInt(v);
                const PxSint32 frames = cutStrToInt(v);
                PxPrint("event: %s, %d, %d, %d, %d\n", key.c_str(), int(priority), int(matrix), int(gun), int(frames));
                // The fields are 8-bit: a number past them would name another
                // priority or pattern.
                const auto byte = [](PxSint32 n) { return n >= 0 && n <= 0xFF; };
                if (!byte(priority) || !byte(matrix) || !byte(gun)) {
                    // The last line for a name decides, even when it is bad: a priority of 300
                    // removes an earlier good definition, and a good line further down brings the
                    // event back.
                    m_events.erase(key);
                    pastByte.insert(key);
                    continue;
                }
                pastByte.erase(key);
                m_events[key] = LEDevent{PxUint8(priority), PxUint8(matrix), PxUint8(gun), PxUint32(frames)};
            }
        }
    }
    for (const std::string& name : pastByte)
        PxErrorPrint("LEDTask: event %s left out (a priority or pattern number past 255).", name.c_str());
    PxPrint("MaxPriority: %d\n", int(m_priorityNum));
    PxPrint("=====================================\n");
    // An event the table cannot play would index past its lists: drop it here.
    const auto playable = [this](PxUint8 pattern) {
        // An empty pattern is refused as well as a missing one, since getEntrySignal reads step 0
        // without checking the size.
        return pattern < m_patternList.size() && !m_patternList[pattern].empty();
    };
    // Done after all sections are read, because an event may stand in the table before the
    // patterns it names.
    for (auto it = m_events.begin(); it != m_events.end();) {
        const LEDevent& e = it->second;
        if (e.priority < m_priorityNum && playable(e.pattern_matrix) && playable(e.pattern_gunholder)) {
            ++it;
            continue;
        }
        PxErrorPrint("LEDTask: event %s left out (priority or pattern not in the table).", it->first.c_str());
        it = m_events.erase(it);
    }
}

// Each player has one slot per priority, so a new event replaces whatever ran at the same
// priority, while events at other priorities keep counting down and show again if they outlast the
// higher one.
void LEDTask::start(PxSint32 pid, const char* name, PxSint32 frames)
{
    PX_ASSERT(pid < PLAYER_MAX);
    if (pid < 0 || pid >= PLAYER_MAX || !name) return;
    const auto it = m_events.find(name);
    // Every name started must be in the table; release ignores one that is not.
    PX_ASSERT(it != m_events.end() && "LEDTask : Unknown category name.");
    if (it == m_events.end()) return;
    const LEDevent& e = it->second;
    const PxUint32 k = e.priority;
    const PxUint64 now = PxTimerGetCount(0);
    // A negative length asks for the table's default. A length of 0 stores an entry that does not
    // run, which ends the event that held the slot.
    const PxSint32 length = frames < 0 ? PxSint32(e.frames) : frames;
    m_entryMtx[pid][k] = Entry{e.pattern_matrix, 0, length, now};
    m_entryGun[pid][k] = Entry{e.pattern_gunholder, 0, length, now};
}

void LEDTask::cancel(PxSint32 pid)
{
    if (pid < 0 || pid >= PLAYER_MAX) return;
    ClearEntries(m_entryMtx[pid]);
    ClearEntries(m_entryGun[pid]);
}

PxUint8 LEDTask::getEntrySignal(std::vector<Entry>& list, PxUint64 now)
{
    // Every entry is counted down, hidden ones too, and before the choice is made: an entry
    // started with 3 frames gives output in the next two calls.
    for (Entry& e : list)
        if (e.frames > 0) --e.frames;
    // The list index is the priority, so the first running entry is the highest one.
    Entry* running = nullptr;
    for (Entry& e : list) {
        if (e.frames >= 1) {
            running = &e;
            break;
        }
    }
    if (!running) return 0;
    const std::vector<command>& pattern = m_patternList[size_t(running->pattern)];
    const command& step = pattern[size_t(running->index)];
    const PxUint8 value = step.bit;
    // The step just read is still returned; the next one shows from the following call. At most
    // one step is taken per call, and only for the running entry, so a pattern that was hidden for
    // long resumes at its old step instead of skipping ahead.
    if (PxTimerCountToMilli(0, now - running->count) > step.ms) {
        running->count = now;
        running->index = running->index + 1 >= PxSint32(pattern.size()) ? 0 : running->index + 1;
    }
    return value;
}

void LEDTask::Main()
{
    // One reading serves all lists, so patterns with equal step times that were started together
    // change together.
    const PxUint64 now = PxTimerGetCount(0);
    PxUint8 mtx[PLAYER_MAX], gun[PLAYER_MAX];
    for (int p = 0; p < PLAYER_MAX; ++p) {
        mtx[p] = getEntrySignal(m_entryMtx[p], now);
        gun[p] = getEntrySignal(m_entryGun[p], now);
    }
#if PX_DEBUG
    if (m_showDebug && s_debugPrint) {
        char line[128];
        snprintf(line, sizeof line, "p1 : %d %d, p2 : %d %d", mtx[0], gun[0], mtx[1], gun[1]);
        s_debugPrint(8, 8, line);
        const std::vector<Entry>* lists[2][2] = {{m_entryMtx, m_entryMtx + 1}, {m_entryGun, m_entryGun + 1}};
        for (int g = 0; g < 2; ++g) {
            for (PxUint32 i = 0; i < m_priorityNum; ++i) {
                const Entry& a = (*lists[g][0])[i];
                const Entry& b = (*lists[g][1])[i];
                snprintf(line, sizeof line, "%3d - p1 : %4d/%4d/%4d, p1 : %4d/%4d/%4d", int(i), a.pattern, a.frames,
                         a.index, b.pattern, b.frames, b.index);
                // The gun rows follow the matrix rows after one blank row: with 8 priorities,
                // matrix rows are 0 to 7 and gun rows start at 9, which is y = 16 + 72 = 88.
                const PxUint32 row = g == 0 ? i : i + m_priorityNum + 1;
                s_debugPrint(8, PxSint32(16 + 8 * row), line);
            }
        }
    }
#endif
    // Players 0 and 1 are named directly, so PLAYER_MAX must be at least 2.
    OutputPlLED(mtx[0], mtx[1]);
    OutputPlGunLamp(gun[0], gun[1]);
}

void new_LEDTask(VlTask* parent, const char* tablePath)
{
    PX_ASSERT(g_pLEDTask == 0);
    if (g_pLEDTask) return;
    g_pLEDTask = new LEDTask(parent, tablePath);
}

void LEDTask_Start(PxSint32 pid, const char* name, PxSint32 frames)
{
    if (g_pLEDTask) g_pLEDTask->start(pid, name, frames);
}

void LEDTask_Start(PxSint32, PxSint32, PxSint32) {}

void LEDTask_Cancel(PxSint32 pid)
{
    if (g_pLEDTask) g_pLEDTask->cancel(pid);
}

void LEDTask_CancelAll()
{
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) LEDTask_Cancel(p);
}

// ---- start lamps --------------------------------------------------------------------------

StartLampMgr::StartLampMgr(VlTask* parent) : VlTask(parent)
{
    for (int p = 0; p < PLAYER_MAX; ++p) {
        m_mode[p] = SL_OFF;
        m_entryMode[p] = SL_INVALID;
    }
}

StartLampMgr::~StartLampMgr()
{
    if (g_startLampMgr == this) g_startLampMgr = nullptr;
}

void StartLampMgr::Main()
{
    // Only bits 0 and 1 belong to the start lamps; the rest of the word is read back and kept.
    // With 0x13 and only player 1 lit, it becomes 0x10 and then 0x12.
    PxUint32 word = JvsMgr_GetGeneralOutput1() & ~3u;
    // Blinking lamps are lit in the first half of every second, all in step.
    const bool blinkOn = PxTimerCountToMilli(0, PxTimerGetCount(0)) % 1000 <= 499;
    for (int p = 0; p < PLAYER_MAX; ++p) {
        // Any override other than SL_INVALID wins, SL_OFF included, so a lamp stays dark under it
        // whatever its own mode is.
        const PxSint32 mode = m_entryMode[p] != SL_INVALID ? m_entryMode[p] : m_mode[p];
        if (mode == SL_ON || (mode == SL_BLINK && blinkOn)) word |= 1u << p;
    }
    JvsMgr_SetGeneralOutput1(word);
}

void StartLamp_Init(VlTask* parent)
{
    if (!g_startLampMgr) g_startLampMgr = new StartLampMgr(parent);
}

void StartLamp_Delete()
{
    // The destructor nulls the global, so a second call deletes a null pointer, which does
    // nothing.
    delete g_startLampMgr;
}

void StartLamp_SetMode(PxSint32 player, PxSint32 mode)
{
    // SL_INVALID only has a meaning for the override, where it hands the lamp back to this mode;
    // there is nothing further to fall back on here.
    PX_ASSERT(mode != SL_INVALID);
    if (!g_startLampMgr || player < 0 || player >= PLAYER_MAX) return;
    g_startLampMgr->m_mode[player] = mode;
}

void StartLamp_SetEntryMode(PxSint32 player, PxSint32 mode)
{
    if (!g_startLampMgr || player < 0 || player >= PLAYER_MAX) return;
    g_startLampMgr->m_entryMode[player] = mode;
}
