// The frame's section profiler.
#include "AppPerf.h"
#include "PxTimer.h"
#include "ZtPrint.h"

std::map<std::string, perf::counter> perf::sm_log;

namespace {

constexpr PxSint32 kTimerChannel = 0;

double Milli(PxUint64 count)
{
    const PxUint64 freq = PxTimerGetFrequency(kTimerChannel);
    return freq ? double(count) * 1000.0 / double(freq) : 0.0;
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

void perf::draw()
{
    PxSint32 i = 0;
    for (auto& [name, c] : sm_log) {
        if (c.current > c.peek) c.peek = c.current;
        ZtPrint(200, 16 + 16 * i, "%48s : %4.4f, %4.4f", name.c_str(), Milli(c.current), Milli(c.peek));
        ++i;
    }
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
