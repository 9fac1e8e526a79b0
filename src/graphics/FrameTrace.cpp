// Frame trace: phases, render passes and GL calls of slow game frames.
#include "FrameTrace.h"

#include "EnvMgr.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxFile.h"

#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Indexed by FrameTraceCall, so the order must follow the enum. A kind added there without a name
// here would leave a null pointer for AppendCalls to print.
constexpr const char* kCallNames[FRAME_TRACE_CALL_KINDS] = {"draws",  "programs", "texture binds", "uploads",
                                                           "buffers", "states",   "uniforms",      "builds"};

PxUint64 NowMicro()
{
    // The monotonic clock is not moved by changes to the system time, so differences between two
    // readings stay usable as durations.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return PxUint64(ts.tv_sec) * 1000000u + PxUint64(ts.tv_nsec) / 1000u;
}

PxUint64 CpuMicro()
{
    // Counts processor time of the calling thread alone, so both ends of a span must be read on
    // the same thread, and work done in other threads does not show.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return PxUint64(ts.tv_sec) * 1000000u + PxUint64(ts.tv_nsec) / 1000u;
}

// Serves both for one frame's pass and for the sum over the run. The sample count is filled in
// only at the end of the frame, when the query results are read.
struct PassStat {
    PxUint64 wall = 0, cpu = 0, samples = 0;
    PxUint32 entries = 0;
    bool rendered = false;
};

// The start, tasks, passes and post fields are clock readings, with 0 meaning that the mark was
// not reached; swap and sleep are durations handed in by the caller.
struct Frame {
    std::array<PassStat, ENV_ID_MAX> pass{};
    std::array<PxUint64, FRAME_TRACE_CALL_KINDS> calls{};
    PxUint64 uploadBytes = 0;
    PxUint64 start = 0, tasks = 0, passes = 0, post = 0;
    PxUint64 swap = 0, sleep = 0;
    PxUint32 catchUp = 0;
};

// Holds the settings, the frame being recorded and the running sums. There is one pair of pass
// start times, so passes must not nest: a second begin would overwrite the start of the first.
struct Trace {
    bool on = false;
    bool fill = false;
    PxUint64 thresholdMicro = 0;
    Frame frame;
    PxUint64 passStart = 0, passCpuStart = 0;
    // Sums over the game frames.
    PxUint64 frames = 0;
    std::array<PassStat, ENV_ID_MAX> passTotal{};
    std::array<PxUint64, FRAME_TRACE_CALL_KINDS> callTotal{};
    PxUint64 tasksTotal = 0, passesTotal = 0, workTotal = 0, swapTotal = 0, catchUpTotal = 0;
    std::array<GLuint, ENV_ID_MAX> queries{};
    bool queriesMade = false;
};

Trace s_trace;

double Ms(PxUint64 micro) { return double(micro) / 1000.0; }

// The divisor is 1 for a single frame and the number of frames for the averages, so one routine
// serves both log lines.
void AppendCalls(std::string* out, const std::array<PxUint64, FRAME_TRACE_CALL_KINDS>& calls, double per)
{
    char buf[64];
    for (int k = 0; k < FRAME_TRACE_CALL_KINDS; ++k) {
        std::snprintf(buf, sizeof buf, "%s%s %.0f", k ? ", " : "", kCallNames[k], double(calls[size_t(k)]) / per);
        *out += buf;
    }
}

void AppendPass(std::string* out, int id, const PassStat& p, double per, bool fill)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "; pass %d %.2f ms (processor %.2f), %.0f entries", id, Ms(p.wall) / per,
                  Ms(p.cpu) / per, double(p.entries) / per);
    *out += buf;
    if (fill) {
        std::snprintf(buf, sizeof buf, ", %.0f samples", double(p.samples) / per);
        *out += buf;
    }
}

}  // namespace

void FrameTrace_Init(const char* threshold, const char* fill)
{
    if (!threshold) threshold = std::getenv("SHOOTER_FRAME_TRACE");
    if (!fill) fill = std::getenv("SHOOTER_FRAME_FILL");
    // Everything is reset before the setting is checked, so a rejected threshold leaves the trace
    // off with empty sums.
    s_trace = Trace{};
    // A whole number of milliseconds, 1 to 100000; anything else leaves it off.
    if (!threshold || !*threshold) return;
    PxUint64 ms = 0;
    for (const char* p = threshold; *p; ++p) {
        // The size test comes before the multiplication, so the value can't overflow however many
        // digits follow: it grows to at most 1000009 before the next digit is refused. A last
        // digit that goes past the limit, as in 100001, is caught by the check after the loop.
        if (*p < '0' || *p > '9' || ms > 100000) return;
        ms = ms * 10 + PxUint64(*p - '0');
    }
    if (ms == 0 || ms > 100000) return;
    s_trace.on = true;
    s_trace.thresholdMicro = ms * 1000u;
    // Only the exact text "1" turns the fill count on; "10" or "yes" does not.
    s_trace.fill = fill && fill[0] == '1' && fill[1] == '\0';
}

PxBool FrameTrace_IsOn() { return s_trace.on ? PX_TRUE : PX_FALSE; }

void FrameTrace_Count(FrameTraceCall kind, PxUint64 bytes)
{
    // The range check protects the array index. The bytes are added whatever the kind, so callers
    // leave them at 0 for anything but uploads.
    if (!s_trace.on || kind < 0 || kind >= FRAME_TRACE_CALL_KINDS) return;
    ++s_trace.frame.calls[size_t(kind)];
    s_trace.frame.uploadBytes += bytes;
}

void FrameTrace_BeginFrame()
{
    if (!s_trace.on) return;
    // Clears all counts, so calls counted after the previous frame's end and before this point
    // belong to no frame.
    s_trace.frame = Frame{};
    s_trace.frame.start = NowMicro();
}

void FrameTrace_TasksDone()
{
    if (s_trace.on) s_trace.frame.tasks = NowMicro();
}

void FrameTrace_PassesDone()
{
    if (s_trace.on) s_trace.frame.passes = NowMicro();
}

void FrameTrace_PostDone()
{
    if (s_trace.on) s_trace.frame.post = NowMicro();
}

void FrameTrace_CatchUpPass()
{
    // Must be called after FrameTrace_BeginFrame, which sets the count back to 0.
    if (s_trace.on) ++s_trace.frame.catchUp;
}

void FrameTrace_Swapped(PxUint64 swapMicro, PxUint64 sleepMicro)
{
    if (!s_trace.on) return;
    s_trace.frame.swap = swapMicro;
    s_trace.frame.sleep = sleepMicro;
}

void FrameTrace_BeginPass(int id)
{
    if (!s_trace.on || id < 0 || id >= ENV_ID_MAX) return;
    if (s_trace.fill) {
        // The query names are made at the first traced pass, when a GL context must be current
        // anyway, and are then reused in every frame, one for each pass id.
        if (!s_trace.queriesMade) {
            glGenQueries(ENV_ID_MAX, s_trace.queries.data());
            s_trace.queriesMade = true;
        }
        // GL allows one active query per target, which is a second reason why passes must not
        // nest.
        glBeginQuery(GL_SAMPLES_PASSED, s_trace.queries[size_t(id)]);
    }
    // The clocks are read after the query calls, so their cost is left out of the pass time;
    // FrameTrace_EndPass reads them before it ends the query for the same reason.
    s_trace.passStart = NowMicro();
    s_trace.passCpuStart = CpuMicro();
}

void FrameTrace_EndPass(int id, PxUint32 entries)
{
    if (!s_trace.on || id < 0 || id >= ENV_ID_MAX) return;
    // The values are assigned, not added: if a pass id runs twice in one frame, the later run
    // replaces the earlier one.
    PassStat& p = s_trace.frame.pass[size_t(id)];
    p.wall = NowMicro() - s_trace.passStart;
    p.cpu = CpuMicro() - s_trace.passCpuStart;
    p.entries = entries;
    p.rendered = true;
    if (s_trace.fill) glEndQuery(GL_SAMPLES_PASSED);
}

void FrameTrace_EndFrame(PxUint64 gameFrame, PxUint64 workMicro, PxUint64 cpuMicro)
{
    // Frames outside the game come with number 0 and are neither logged nor averaged.
    if (!s_trace.on || gameFrame == 0) return;
    Frame& f = s_trace.frame;
    if (s_trace.fill && s_trace.queriesMade) {
        for (int id = 0; id < ENV_ID_MAX; ++id) {
            PassStat& p = f.pass[size_t(id)];
            // A query that was never begun has no result to ask for, so passes that did not run
            // are skipped.
            if (!p.rendered) continue;
            GLuint64 samples = 0;
            // Asking for the result waits until the renderer has finished the pass. Doing so here
            // keeps that wait out of the pass times already taken.
            glGetQueryObjectui64v(s_trace.queries[size_t(id)], GL_QUERY_RESULT, &samples);
            p.samples = samples;
        }
    }
    // Each phase is the gap between two marks. With start 1000, tasks 5000, passes 12000 and post
    // 13000 the phases are 4000, 7000 and 1000. A mark still at 0 gives a phase of 0; without that
    // test the difference would be the whole clock reading.
    const PxUint64 tasks = f.tasks > f.start ? f.tasks - f.start : 0;
    const PxUint64 passes = f.passes > f.tasks && f.tasks ? f.passes - f.tasks : 0;
    const PxUint64 post = f.post > f.passes && f.passes ? f.post - f.passes : 0;
    // The sums are taken before the threshold test, so the averages cover all game frames and not
    // just the slow ones.
    ++s_trace.frames;
    s_trace.tasksTotal += tasks;
    s_trace.passesTotal += passes;
    s_trace.workTotal += workMicro;
    s_trace.swapTotal += f.swap;
    s_trace.catchUpTotal += f.catchUp;
    for (int k = 0; k < FRAME_TRACE_CALL_KINDS; ++k) s_trace.callTotal[size_t(k)] += f.calls[size_t(k)];
    for (int id = 0; id < ENV_ID_MAX; ++id) {
        const PassStat& p = f.pass[size_t(id)];
        PassStat& t = s_trace.passTotal[size_t(id)];
        t.wall += p.wall;
        t.cpu += p.cpu;
        t.entries += p.entries;
        t.samples += p.samples;
    }
    // A frame that takes exactly the threshold is logged.
    if (workMicro < s_trace.thresholdMicro) return;
    char head[384];
    std::snprintf(head, sizeof head,
                  "frame trace: game frame %llu, work %.2f ms (processor %.2f ms): tasks %.2f ms, passes %.2f ms, "
                  "rest %.2f ms (the Post pass %.2f ms, the swap %.2f ms, then a sleep of %.2f ms); "
                  "catch-up passes %u; ",
                  static_cast<unsigned long long>(gameFrame), Ms(workMicro), Ms(cpuMicro), Ms(tasks), Ms(passes),
                  Ms(workMicro > tasks + passes ? workMicro - tasks - passes : 0), Ms(post), Ms(f.swap), Ms(f.sleep),
                  unsigned(f.catchUp));
    std::string line = head;
    AppendCalls(&line, f.calls, 1.0);
    char bytes[64];
    std::snprintf(bytes, sizeof bytes, " (%.1f kB)", double(f.uploadBytes) / 1024.0);
    line += bytes;
    for (int id = 0; id < ENV_ID_MAX; ++id) {
        const PassStat& p = f.pass[size_t(id)];
        // A pass is listed if it had entries or took at least 100 microseconds, which keeps idle
        // passes out of the line.
        if (p.rendered && (p.entries || p.wall >= 100)) AppendPass(&line, id, p, 1.0, s_trace.fill);
    }
    PxLogPrint("%s", line.c_str());
}

void FrameTrace_Finish()
{
    // Without this, a run with no game frame would divide by zero.
    if (!s_trace.on || s_trace.frames == 0) return;
    const double n = double(s_trace.frames);
    char head[384];
    std::snprintf(head, sizeof head,
                  "frame trace, average of %llu game frames: work %.2f ms, tasks %.2f ms, passes %.2f ms, "
                  "the swap %.2f ms, catch-up passes %.2f; ",
                  static_cast<unsigned long long>(s_trace.frames), Ms(s_trace.workTotal) / n,
                  Ms(s_trace.tasksTotal) / n, Ms(s_trace.passesTotal) / n, Ms(s_trace.swapTotal) / n,
                  double(s_trace.catchUpTotal) / n);
    std::string line = head;
    AppendCalls(&line, s_trace.callTotal, n);
    for (int id = 0; id < ENV_ID_MAX; ++id) {
        const PassStat& p = s_trace.passTotal[size_t(id)];
        // The same limit as for a single frame, applied to the sum: over 600 frames a pass without
        // entries needs 60000 microseconds in total to be listed.
        if (p.entries || p.wall >= s_trace.frames * 100) AppendPass(&line, id, p, n, s_trace.fill);
    }
    PxLogPrint("%s", line.c_str());
}

namespace {
// The range 0 to 0 stands for no capture, because game frames count from 1 and so lie beyond its
// end.
struct Capture {
    bool read = false;
    PxUint64 first = 0, last = 0;
    std::string dir = ".";
};
Capture s_capture;

// "FIRST-LAST", both whole numbers from 1; anything else: none.
void ReadCapture()
{
    s_capture.read = true;
    const char* range = std::getenv("SHOOTER_FRAME_CAPTURE");
    if (const char* dir = std::getenv("SHOOTER_FRAME_CAPTURE_DIR"); dir && *dir) s_capture.dir = dir;
    if (!range) return;
    unsigned long long a = 0, b = 0;
    char tail = 0;
    // The extra character catches trailing text: "10-20" converts two items and is accepted,
    // "10-20x" converts three and "10" only one, so both are refused.
    if (std::sscanf(range, "%llu-%llu%c", &a, &b, &tail) != 2 || a == 0 || b < a) return;
    s_capture.first = a;
    s_capture.last = b;
}

void Put32(unsigned char* p, PxUint32 v)
{
    // Writes the lowest byte first, as the bitmap format requires, whatever the byte order of the
    // machine: 54 becomes 54, 0, 0, 0.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace

void FrameTrace_Capture(PxUint64 gameFrame, PxSint32 width, PxSint32 height)
{
    // The flag is set even when the setting is absent or malformed, so the environment is read
    // once and not on every frame.
    if (!s_capture.read) ReadCapture();
    if (gameFrame < s_capture.first || gameFrame > s_capture.last || width <= 0 || height <= 0) return;
    const size_t row = size_t(width) * 3u;
    std::string pixels(row * size_t(height), '\0');
    // The buffer holds rows without padding. At GL's default alignment of 4, a row size that is no
    // multiple of 4 would make the read run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame is still in the back buffer, which is why the capture must come before the swap.
    glReadBuffer(GL_BACK);
    // GL delivers the bottom row first, and a bitmap with positive height stores it first too, so
    // the rows need no flipping; BGR is the bitmap's byte order as well.
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    // Rows of 3 x width bytes are padded to a multiple of 4.
    const size_t pad = (4 - row % 4) % 4;
    // A 14-byte file header followed by a 40-byte information header, so the pixels begin at byte
    // 54. Fields not set here stay 0, which for the compression field means uncompressed.
    unsigned char header[54] = {'B', 'M'};
    Put32(header + 2, PxUint32((row + pad) * size_t(height) + 54));
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, PxUint32(width));
    Put32(header + 22, PxUint32(height));
    header[26] = 1;
    header[28] = 24;
    char name[32];
    std::snprintf(name, sizeof name, "/game%06llu.bmp", static_cast<unsigned long long>(gameFrame));
    const std::string path = s_capture.dir + name;
    std::FILE* f = PxFileCreateRegular(path.c_str());   // a pipe in its place would hold the game thread
    if (!f) {
        PxLogPrint("frame capture: %s cannot be written", path.c_str());
        return;
    }
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    if (pad == 0) {
        ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    } else {
        // The padding is at most 3 bytes, so three zeros are enough for every width.
        const char zeros[3] = {};
        for (PxSint32 y = 0; ok && y < height; ++y)
            ok = std::fwrite(pixels.data() + size_t(y) * row, 1, row, f) == row && std::fwrite(zeros, 1, pad, f) == pad;
    }
    // Buffered data may reach the disk only on closing, so a full disk can show up here first. The
    // close stands first in the condition so that it also runs after a failed write.
    if (std::fclose(f) != 0 || !ok) PxLogPrint("frame capture: %s cannot be written", path.c_str());
}
