// The game mode's frame times for the end-of-run lines.
#include "GameFrameTimes.h"

#include <cstdio>

// Adds up each game frame's work and paced time and formats the sums as two lines. GameFrame
// counts the work at once but leaves the paced time open, for ClosePaced to add when the next
// frame begins, another game frame is reported or the run finishes. The first close clears the
// open flag, so a second close before the next game frame adds nothing.
void GameFrameTimes::ClosePaced(PxUint64 end)
{
    if (!m_open) return;
    m_open = false;
    const PxUint64 paced = end > m_openStart ? end - m_openStart : 0;
    m_all.paced += paced;
    if (m_openStage) m_stage.paced += paced;
}

void GameFrameTimes::BeginFrame(PxUint64 now) { ClosePaced(now); }

void GameFrameTimes::GameFrame(PxUint64 start, PxUint64 end, PxUint64 sleep, PxUint64 cpu, bool stage)
{
    ClosePaced(start);   // a frame that did not begin through BeginFrame
    const PxUint64 spent = end > start ? end - start : 0;
    // With start 1000, end 17000 and sleep 12000, spent is 16000 and work 4000. Both subtractions
    // stop at 0, since unsigned values would wrap.
    const PxUint64 work = spent > sleep ? spent - sleep : 0;
    // Taken before count raises m_all.frames, so the stage's figures also name a frame by its
    // number among all game frames.
    const PxUint64 number = m_all.frames + 1;
    auto count = [&](Figures& f) {
        ++f.frames;
        f.work += work;
        // A tie keeps the earlier frame.
        if (work > f.busiest) f.busiest = work, f.busiestAt = number;
    };
    count(m_all);
    if (stage) {
        count(m_stage);
        if (cpu > m_cpuBusiest) m_cpuBusiest = cpu, m_cpuBusiestAt = number;
    }
    m_open = true;
    m_openStage = stage;
    m_openStart = start;
    m_openEnd = end;
}

void GameFrameTimes::Finish() { ClosePaced(m_openEnd); }

namespace {
double Ms(PxUint64 us) { return double(us) / 1000.0; }
// Does not check for n of 0: Line and StageLine return an empty string before a set without frames
// gets here.
double Mean(PxUint64 sum, PxUint64 n) { return double(sum) / 1000.0 / double(n); }
}  // namespace

std::string GameFrameTimes::Line() const
{
    if (m_all.frames == 0) return {};
    char line[256];
    std::snprintf(line, sizeof line,
                  "frame time of the game: %llu frames, average %.2f ms, busiest %.2f ms (game frame %llu); "
                  "paced to the vertical count, average %.2f ms",
                  static_cast<unsigned long long>(m_all.frames), Mean(m_all.work, m_all.frames), Ms(m_all.busiest),
                  static_cast<unsigned long long>(m_all.busiestAt), Mean(m_all.paced, m_all.frames));
    return line;
}

std::string GameFrameTimes::StageLine() const
{
    if (m_stage.frames == 0) return {};
    char line[320];
    std::snprintf(line, sizeof line,
                  "frame time of the game after the stage's first drawn frame: %llu frames, average %.2f ms, "
                  "busiest %.2f ms (game frame %llu); paced to the vertical count, average %.2f ms; "
                  "the game thread's processor time, busiest %.2f ms (game frame %llu)",
                  static_cast<unsigned long long>(m_stage.frames), Mean(m_stage.work, m_stage.frames),
                  Ms(m_stage.busiest), static_cast<unsigned long long>(m_stage.busiestAt),
                  Mean(m_stage.paced, m_stage.frames), Ms(m_cpuBusiest),
                  static_cast<unsigned long long>(m_cpuBusiestAt));
    return line;
}
