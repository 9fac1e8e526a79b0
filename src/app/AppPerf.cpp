// The frame's section profiler.
#include "AppPerf.h"
#include "DvDPrint.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "ZtPrint.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::map<std::string, perf::counter> perf::sm_log;

namespace {

constexpr PxSint32 kTimerChannel = 0;

double Milli(PxUint64 count)
{
    const PxUint64 freq = PxTimerGetFrequency(kTimerChannel);
    return freq ? double(count) * 1000.0 / double(freq) : 0.0;
}

// The display's size: the debug print's own pixels (its space in a frame).
struct Size {
    PxSint32 w, h;
};
Size DisplaySize()
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    return {PxSint32(w), PxSint32(h)};
}

}  // namespace

void perf::add(const char* name, PxUint64 count) { sm_log[name].current += count; }
void perf::set(const char* name, PxUint64 count) { sm_log[name].current = count; }

void perf::resetAll()
{
    for (auto& [name, c] : sm_log) c.current = 0;
}

void perf::flatAll()
{
    for (auto& [name, c] : sm_log) c.peek = 0;
}

// The table's left edge is 200 where its longest line fits, else as far
// left as that line needs (0 at the least), the same for every line.
void perf::draw()
{
    std::vector<std::string> lines;
    lines.reserve(sm_log.size());
    size_t longest = 0;
    for (auto& [name, c] : sm_log) {
        if (c.current > c.peek) c.peek = c.current;
        char line[256];
        std::snprintf(line, sizeof line, "%48s : %4.4f, %4.4f", name.c_str(), Milli(c.current), Milli(c.peek));
        lines.emplace_back(line);
        longest = std::max(longest, lines.back().size());
    }
    const PxSint32 room = DisplaySize().w - PxSint32(longest) * DvDPrintGetWidth();
    const PxSint32 x = std::clamp(room, PxSint32(0), PxSint32(200));
    for (size_t i = 0; i < lines.size(); ++i) ZtPrint(x, 16 + 16 * PxSint32(i), "%s", lines[i].c_str());
}

// The two lines at (50, 600) and (50, 620), raised together as far as a
// display of fewer rows needs to show the second whole.
void perf::drawTimes(double spent, double average)
{
    const PxSint32 y = std::max(std::min(600, DisplaySize().h - 20 - DvDPrintGetHeight()), 0);
    ZtPrint(50, y, "spent   = %4.4f", spent);
    ZtPrint(50, y + 20, "average = %4.4f", average);
}

perfSet::perfSet(const char* id, PxBool isadd) : m_id(id), m_isadd(isadd), m_start(PxTimerGetCount(kTimerChannel))
{
}

perfSet::~perfSet()
{
    const PxUint64 elapsed = PxTimerDiffCount(m_start, PxTimerGetCount(kTimerChannel));
    if (m_isadd) perf::add(m_id, elapsed);
    else perf::set(m_id, elapsed);
}
