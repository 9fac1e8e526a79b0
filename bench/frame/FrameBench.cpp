// The game's whole frame against a plain reference, on a real window under
// X (Mesa's software renderer under Xvfb: run it through scripts/xvfb.sh).
//
// The program starts as the shooter does (the same start-up, application
// object and frame) on a fake clock, so the frames run in lock step and the
// swap never sleeps: the attract loop comes up, five coins and START 1 go in
// through the window's keys, the play stage loads behind its fade and plays
// until enemies stand on screen. One frame of play is then recorded: every
// draw the game pass made (programs, uniforms, matrices, lights, material,
// fog, enables, blending, depth, textures, vertex and index data, read from
// GL at each draw call, which this program's link wraps; immediate-mode
// draws become vertex arrays). The record is replayed in plain GL into the
// back buffer and its picture compared with the game pass's own, before the
// post effects; the run stops when they differ.
//
//   Frame/Game: one whole frame of the program (events, task passes, every
//     render pass and post effect, the swap), then glFinish;
//   Reference/GamePassDraws: the recorded draws in one pass, static buffers
//     uploaded once, one draw a mesh, only changed state set again, no post
//     effect, no copy; then glFinish;
//   Frame/GameByPass: the game's frame with each pass and the swap finished
//     on its own, timed pass by pass.
// Each reports wall-clock time per frame and the game thread's processor
// time; "process_cpu_ms" is the processor time of the whole process (the
// renderer's threads with the game's) a frame, "game_pass_calls" the game
// pass's draw calls a frame (a glBegin counts one; the reference's are those
// of the recorded frame). `--pictures=DIR` writes the game pass's picture and
// the reference's as BMPs.
#include "GlFrameRecord.h"

#include "BmpWrite.h"
#include "EnvMgr.h"
#include "FrameTrace.h"
#include "HarwEntry.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "MyApp.h"
#include "harw/PxClock.h"
#include "mode/GameMgr.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

framebench::FrameRecord* g_record = nullptr;

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// While set, each pass and the swap are finished and timed on their own
// (milliseconds summed by pass id; the swap after the passes).
double* g_passTimes = nullptr;
constexpr int kSwapSlot = ENV_ID_MAX;

// The draw calls the game pass made (a glBegin counts one), the scene's size
// in the frames timed beside the recorded one's.
long g_gamePassDraws = 0;

void CountDraw()
{
    FrameTrace_Count(FRAME_TRACE_DRAW);
    if (EnvMgr_GetCurrentRenderEnvID() == ENV_ID_GAME) ++g_gamePassDraws;
}

}  // namespace

// The draw calls and the render system's passes reach the driver through
// these (the link wraps the names): a recorded pass's draws are read first.
extern "C" {
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);
void __real_glDrawRangeElements(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
void __real_glMultiDrawArrays(GLenum, const GLint*, const GLsizei*, GLsizei);
void __real_glMultiDrawElements(GLenum, const GLsizei*, GLenum, const void* const*, GLsizei);
void __real_glBegin(GLenum);
void __real__Z16EnvMgr_RenderEnvi(int);

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    CountDraw();
    if (g_record && g_record->Recording()) g_record->OnDrawArrays(mode, &first, &count, 1);
    __real_glDrawArrays(mode, first, count);
}
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    CountDraw();
    if (g_record && g_record->Recording()) g_record->OnDrawElements(mode, &count, type, &indices, 1);
    __real_glDrawElements(mode, count, type, indices);
}
void __wrap_glDrawRangeElements(GLenum mode, GLuint lo, GLuint hi, GLsizei count, GLenum type, const void* indices)
{
    CountDraw();
    if (g_record && g_record->Recording()) g_record->OnDrawElements(mode, &count, type, &indices, 1);
    __real_glDrawRangeElements(mode, lo, hi, count, type, indices);
}
void __wrap_glMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei n)
{
    CountDraw();
    if (g_record && g_record->Recording()) g_record->OnDrawArrays(mode, first, count, n);
    __real_glMultiDrawArrays(mode, first, count, n);
}
void __wrap_glMultiDrawElements(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei n)
{
    CountDraw();
    if (g_record && g_record->Recording()) g_record->OnDrawElements(mode, count, type, indices, n);
    __real_glMultiDrawElements(mode, count, type, indices, n);
}
void __wrap_glBegin(GLenum mode)
{
    CountDraw();
    if (g_record && g_record->Recording()) g_record->OnBegin(mode);
    __real_glBegin(mode);
}
void __real_glEnd();
void __wrap_glEnd()
{
    __real_glEnd();
    if (g_record) g_record->OnEnd();
}

// What an immediate draw sends, seen while one is recorded.
#define FRAMEBENCH_WRAP(NAME, PARAMS, ARGS, SEEN)  \
    void __real_##NAME PARAMS;                     \
    void __wrap_##NAME PARAMS                      \
    {                                              \
        if (g_record && g_record->InBatch()) SEEN; \
        __real_##NAME ARGS;                        \
    }
FRAMEBENCH_WRAP(glVertex2f, (GLfloat x, GLfloat y), (x, y), g_record->OnVertex(x, y, 0, 1))
FRAMEBENCH_WRAP(glVertex2i, (GLint x, GLint y), (x, y), g_record->OnVertex(GLfloat(x), GLfloat(y), 0, 1))
FRAMEBENCH_WRAP(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), g_record->OnVertex(x, y, z, 1))
FRAMEBENCH_WRAP(glVertex3fv, (const GLfloat* v), (v), g_record->OnVertex(v[0], v[1], v[2], 1))
FRAMEBENCH_WRAP(glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), g_record->OnNormal(x, y, z))
FRAMEBENCH_WRAP(glNormal3fv, (const GLfloat* v), (v), g_record->OnNormal(v[0], v[1], v[2]))
FRAMEBENCH_WRAP(glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), g_record->OnColour(r, g, b, 1))
FRAMEBENCH_WRAP(glColor3fv, (const GLfloat* v), (v), g_record->OnColour(v[0], v[1], v[2], 1))
FRAMEBENCH_WRAP(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), g_record->OnColour(r, g, b, a))
FRAMEBENCH_WRAP(glColor4fv, (const GLfloat* v), (v), g_record->OnColour(v[0], v[1], v[2], v[3]))
FRAMEBENCH_WRAP(glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a),
                g_record->OnColour(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f))
FRAMEBENCH_WRAP(glSecondaryColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), g_record->OnColour2(r, g, b))
FRAMEBENCH_WRAP(glSecondaryColor3fv, (const GLfloat* v), (v), g_record->OnColour2(v[0], v[1], v[2]))
FRAMEBENCH_WRAP(glTexCoord2f, (GLfloat s, GLfloat t), (s, t), g_record->OnTexCoord(0, s, t, 0, 1))
FRAMEBENCH_WRAP(glTexCoord2fv, (const GLfloat* v), (v), g_record->OnTexCoord(0, v[0], v[1], 0, 1))
FRAMEBENCH_WRAP(glTexCoord3fv, (const GLfloat* v), (v), g_record->OnTexCoord(0, v[0], v[1], v[2], 1))
FRAMEBENCH_WRAP(glMultiTexCoord2f, (GLenum u, GLfloat s, GLfloat t), (u, s, t),
                g_record->OnTexCoord(int(u) - int(GL_TEXTURE0), s, t, 0, 1))
FRAMEBENCH_WRAP(glMultiTexCoord2fv, (GLenum u, const GLfloat* v), (u, v),
                g_record->OnTexCoord(int(u) - int(GL_TEXTURE0), v[0], v[1], 0, 1))
FRAMEBENCH_WRAP(glVertexAttrib3f, (GLuint i, GLfloat x, GLfloat y, GLfloat z), (i, x, y, z),
                g_record->OnAttrib(i, x, y, z, 1))
FRAMEBENCH_WRAP(glVertexAttrib3fv, (GLuint i, const GLfloat* v), (i, v), g_record->OnAttrib(i, v[0], v[1], v[2], 1))
FRAMEBENCH_WRAP(glArrayElement, (GLint i), (i), g_record->OnArrayElement(i))
#undef FRAMEBENCH_WRAP
// EnvMgr_RenderEnv(int), as the frame calls it for each pass.
void __wrap__Z16EnvMgr_RenderEnvi(int id)
{
    const double start = g_passTimes ? NowMs() : 0;
    __real__Z16EnvMgr_RenderEnvi(id);
    if (g_passTimes && id >= 0 && id < ENV_ID_MAX) {
        glFinish();
        g_passTimes[id] += NowMs() - start;
    }
    if (g_record && g_record->Recording()) g_record->OnPassDone(id);
}
void __real_glXSwapBuffers(Display*, GLXDrawable);
void __wrap_glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    const double start = g_passTimes ? NowMs() : 0;
    __real_glXSwapBuffers(dpy, drawable);
    if (g_passTimes) {
        glFinish();
        g_passTimes[kSwapSlot] += NowMs() - start;
    }
}
}  // extern "C"

namespace {

constexpr int kPlayFrames = 600;   // from the stage's first drawn frame to the recorded one
constexpr int kHoldFrames = 6;     // a key held, as the program's drivers hold one
constexpr int kRoundFrames = 60 * 60;
constexpr int kTolerance = 8;           // a channel may differ by this much ...
constexpr double kMismatchShare = 0.005;   // ... and this share of pixels by more
constexpr double kDrawnShare = 0.25;    // at least this share of the picture is not the clear colour

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The program, started as the shooter starts, in a scratch directory of its own.
class Program {
public:
    bool Start(char* argv0)
    {
        char scratch[] = "/tmp/bench_frame.XXXXXX";
        if (!mkdtemp(scratch)) return Fail("no scratch directory");
        scratch_ = scratch;
        std::filesystem::create_directories(scratch_ + "/state");
        // The warning was seen once: the logos come first, as in the frame-time runs.
        if (FILE* f = std::fopen((scratch_ + "/warning").c_str(), "w")) std::fclose(f);
        setenv("SHOOTER_MARKER_DIR", scratch_.c_str(), 1);
        setenv("SHOOTER_LOCKSTEP", "1", 1);
        if (!std::getenv("SHOOTER_FRAME_LOG")) setenv("SHOOTER_FRAME_LOG", "0", 1);
        previous_ = PxClockSetSource(&clock_);
        _pxErrorSystemInit();
        // The sample tree is "../fs/" beside the program's directory, as for the shooter.
        const std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe").parent_path();
        std::filesystem::current_path(dir);
        static char vga[] = "-vga";
        static char* args[] = {argv0, vga, nullptr};
        app_ = HarwStartUp(2, args, scratch_ + "/state");
        if (!app_) return Fail("the window or its GL context could not be made");
        if (!app_->Initialize()) return Fail("the program's start-up failed");
        started_ = true;
        return true;
    }
    void Stop()
    {
        if (started_) app_->Finalize();
        if (app_) HarwShutDown();
        app_ = nullptr;
        started_ = false;
        PxClockSetSource(previous_);
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }
    void Frame() { app_->RunOneFrame(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until `done` holds, at most `limit` of them.
    template <typename F>
    bool FramesUntil(F done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A key of the window pressed for a few frames and released, then as many frames.
    void Key(KeySym sym)
    {
        Display* dpy = app_->GetDisplayHandle();
        const Window w = app_->GetWindowHandle();
        XEvent e{};
        e.xkey.display = dpy;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(dpy);
        e.xkey.time = CurrentTime;
        e.xkey.keycode = XKeysymToKeycode(dpy, sym);
        e.xkey.same_screen = True;
        e.xkey.type = KeyPress;
        XSendEvent(dpy, w, True, KeyPressMask, &e);
        XFlush(dpy);
        Frames(kHoldFrames);
        e.xkey.type = KeyRelease;
        XSendEvent(dpy, w, True, KeyReleaseMask, &e);
        XFlush(dpy);
        Frames(kHoldFrames);
    }
    int Width() const { return app_->GetWidth(); }
    int Height() const { return app_->GetHeight(); }

private:
    bool Fail(const char* why)
    {
        std::fprintf(stderr, "bench_frame: %s\n", why);
        return false;
    }
    PxFakeClock clock_;
    PxClockSource* previous_ = nullptr;
    std::string scratch_;
    MyApp* app_ = nullptr;
    bool started_ = false;
};

Program g_program;
framebench::FrameRecord g_frame;

// Enters a play as a player does and records one of its frames; false (with
// the reason printed) when the play or the record cannot be had.
bool RecordAFrameOfPlay(const std::string& pictures)
{
    if (!g_program.FramesUntil([] { return GetMainMode() == MAINMODE_ADVER; }, kRoundFrames)) {
#if PX_DEBUG
        std::fprintf(stderr, "bench_frame: the attract loop did not come up (the debug configuration starts in its "
                             "menu of modes: run the release build)\n");
#else
        std::fprintf(stderr, "bench_frame: the attract loop did not come up\n");
#endif
        return false;
    }
    g_program.Frames(120);
    for (int coin = 0; coin < 5; ++coin) g_program.Key(XK_5);
    g_program.Key(XK_1);
    if (!g_program.FramesUntil([] { return GameMgr_IsStageRunning() != 0; }, kRoundFrames)) {
        std::fprintf(stderr, "bench_frame: the play did not start after the coins and START\n");
        return false;
    }
    g_program.Frames(kPlayFrames);
    g_record = &g_frame;
    g_frame.BeginRecording(ENV_ID_GAME);
    g_program.Frame();
    glFinish();
    g_frame.EndRecording();
    const std::vector<std::uint8_t>& game = g_frame.GamePicture();
    if (g_frame.Draws() == 0 || game.empty()) {
        std::fprintf(stderr, "bench_frame: the game pass drew nothing that could be recorded\n");
        return false;
    }
    std::vector<std::uint8_t> reference;
    {
        framebench::KeepGameState keep;
        g_frame.SavePrograms();
        g_frame.Replay();
        glFinish();
        reference = g_frame.ReadBack();
        g_frame.RestorePrograms();
    }
    // The reference draws what the game pass drew, within a small tolerance.
    const size_t pixels = game.size() / 4;
    size_t mismatched = 0, drawn = 0;
    int worst = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(game[4 * p + c]) - int(reference[4 * p + c])));
        worst = std::max(worst, d);
        if (d > kTolerance) ++mismatched;
        if (std::memcmp(&reference[4 * p], &reference[0], 3) != 0) ++drawn;
    }
    std::fprintf(stderr,
                 "bench_frame: game pass %dx%d (depth %d, stencil %d bits), %zu draws recorded (%zu vertices; %zu of the draws from %zu "
                 "immediate-mode batches), %zu draws into other targets left out; reference against the game pass: %zu of %zu pixels differ by "
                 "more than %d (largest %d), %zu pixels differ from the first\n",
                 g_frame.Width(), g_frame.Height(), g_frame.DepthBits(), g_frame.StencilBits(), g_frame.Draws(), g_frame.Vertices(), g_frame.Immediate(),
                 g_frame.Batches(), g_frame.OtherTarget(), mismatched, pixels, kTolerance, worst, drawn);
    if (!pictures.empty()) {
        WriteBmp24((pictures + "/game_pass.bmp").c_str(), game.data(), g_frame.Width(), g_frame.Height(), 4, true);
        WriteBmp24((pictures + "/reference.bmp").c_str(), reference.data(), g_frame.Width(), g_frame.Height(), 4,
                   true);
    }
    if (double(mismatched) > kMismatchShare * double(pixels)) {
        std::fprintf(stderr, "bench_frame: the reference does not draw what the game pass drew\n");
        return false;
    }
    if (double(drawn) < kDrawnShare * double(pixels)) {
        std::fprintf(stderr, "bench_frame: the reference's picture is nearly one colour: it draws nothing\n");
        return false;
    }
    return true;
}

void BM_GameFrame(benchmark::State& state)
{
    const double cpu = ProcessCpuMs();
    const long draws = g_gamePassDraws;
    for (auto _ : state) {
        g_program.Frame();
        glFinish();
    }
    state.counters["process_cpu_ms"] = benchmark::Counter(ProcessCpuMs() - cpu, benchmark::Counter::kAvgIterations);
    state.counters["game_pass_calls"] = benchmark::Counter(double(g_gamePassDraws - draws), benchmark::Counter::kAvgIterations);
}

// The same frame with each pass and the swap finished on its own: where the
// frame's time goes, pass by pass ("passNN_ms", fill included; "swap_ms";
// "rest_ms" the task passes, servers and events). Finishing each pass
// stops the renderer drawing one pass while the game submits the next, so
// the total is longer than Frame/Game's.
void BM_GameFrameByPass(benchmark::State& state)
{
    double spent[ENV_ID_MAX + 1] = {};
    double total = 0;
    const long draws = g_gamePassDraws;
    const double cpu = ProcessCpuMs();
    g_passTimes = spent;
    for (auto _ : state) {
        const double start = NowMs();
        g_program.Frame();
        glFinish();
        total += NowMs() - start;
    }
    g_passTimes = nullptr;
    state.counters["process_cpu_ms"] = benchmark::Counter(ProcessCpuMs() - cpu, benchmark::Counter::kAvgIterations);
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    double passes = 0;
    state.counters["game_pass_calls"] = benchmark::Counter(double(g_gamePassDraws - draws), benchmark::Counter::kAvgIterations);
    for (int id = 0; id <= ENV_ID_MAX; ++id) {
        passes += spent[id];
        if (spent[id] / n < 0.05) continue;
        char name[32];
        if (id == kSwapSlot) std::snprintf(name, sizeof name, "swap_ms");
        else std::snprintf(name, sizeof name, "pass%02d_ms", id);
        state.counters[name] = spent[id] / n;
    }
    state.counters["rest_ms"] = (total - passes) / n;
}

void BM_ReferenceFrame(benchmark::State& state)
{
    framebench::KeepGameState keep;
    g_frame.SavePrograms();
    const double cpu = ProcessCpuMs();
    for (auto _ : state) {
        g_frame.Replay();
        glFinish();
    }
    g_frame.RestorePrograms();
    state.counters["process_cpu_ms"] = benchmark::Counter(ProcessCpuMs() - cpu, benchmark::Counter::kAvgIterations);
    state.counters["draws"] = double(g_frame.Draws());
    state.counters["game_pass_calls"] = double(g_frame.Calls());
}

// The reference puts the game's GL state back, its programs' uniforms and
// parameters with it, so the cases may run in any order
// (--benchmark_enable_random_interleaving).
// The play goes on under the game's cases: a fixed count of frames each keeps
// them near the recorded frame.
constexpr int kTimedFrames = 30;
// In this order: the game's frame nearest the recorded one (with repetitions,
// its runs first), the reference, then the pass-by-pass breakdown.
BENCHMARK(BM_GameFrame)->Name("Frame/Game")->UseRealTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFrame)->Name("Reference/GamePassDraws")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameByPass)->Name("Frame/GameByPass")->UseRealTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    std::string pictures;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pictures=", 11) == 0) pictures = argv[i] + 11;
        else args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_frame: no display (run it through scripts/xvfb.sh)\n");
        return 1;
    }
    const bool ok = g_program.Start(argv[0]) && RecordAFrameOfPlay(pictures);
    if (ok) benchmark::RunSpecifiedBenchmarks();
    g_record = nullptr;
    g_program.Stop();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
