// The colour correction's full-screen quad at 640 x 480, alone: the program
// sampling a 640 x 480 RGBA8 texture over the window's back buffer (24-bit
// depth, 8-bit stencil), drawn as the post-effect output pass draws it (the
// same matrices and vertices, blending, the alpha test, the depth test
// without writes, the stencil test that always passes, flat shading, a
// linear filter), then with each of those cut; a program that only samples,
// the fixed pipeline's modulated quad and the stencil clear a pass into the
// window makes; against the plain reference in the same run: a
// fixed-function textured quad with no test and no blend. Each iteration
// draws the quad (or clears) and finishes it.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int kW = 640, kH = 480;

// What a case leaves out of the post-effect output pass's state.
enum Cut : long {
    kCutNone = 0,
    kCutStencil = 1,
    kCutDepth = 2,
    kCutBlend = 4,
    kCutAlphaTest = 8,
    kNearest = 16,
    kAsPrimitive = 32,   // the plain quad modulated by white, flat, with polygon offset
    kCutTests = kCutStencil | kCutDepth | kCutBlend | kCutAlphaTest,
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GLuint Compile(GLenum type, const std::string& text)
{
    const GLuint s = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
}

GLuint Link(const std::string& vertex, const std::string& fragment)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

struct Window {
    Display* dpy = nullptr;
    ::Window win = 0;
    GLXContext ctx = nullptr;
    GLuint tex = 0, program = 0;
    bool ok = false;

    Window()
    {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) return;
        int attr[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                      GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, 0};
        XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attr);
        if (!vi) return;
        XSetWindowAttributes swa{};
        swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
        win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, kW, kH, 0, vi->depth, InputOutput, vi->visual,
                            CWColormap, &swa);
        ctx = glXCreateContext(dpy, vi, nullptr, True);
        XFree(vi);
        if (!ctx || !glXMakeCurrent(dpy, win, ctx)) return;
        std::vector<unsigned char> pixels(size_t(kW) * kH * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + (i >> 11));
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const std::string dir = PFX_SHADER_DIR;
        program = Link(ReadText(dir + "/ColorRevision.vert"), ReadText(dir + "/ColorRevision.frag"));
        if (!program) return;
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "OrigPic"), 0);
        const char* names[] = {"bright", "contrast", "saturation", "r", "g", "b"};
        const float values[] = {0.02f, 0.1f, 0.9f, 1.0f, 0.95f, 0.9f};
        for (int i = 0; i < 6; ++i) glUniform1f(glGetUniformLocation(program, names[i]), values[i]);
        glUseProgram(0);
        glViewport(0, 0, kW, kH);
        ok = true;
    }
    ~Window()
    {
        if (ctx) {
            glXMakeCurrent(dpy, 0, nullptr);
            glXDestroyContext(dpy, ctx);
        }
        if (win) XDestroyWindow(dpy, win);
        if (dpy) XCloseDisplay(dpy);
    }
};

Window* TheWindow()
{
    static Window* w = new Window;
    return w;
}

// The post-effect output pass's state, less what `cut` leaves out.
void SetState(long cut)
{
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    static const GLfloat kProj[16] = {1.81115127f, 0, 0, 0, 0, 2.41486835f, 0, 0, 0, 0, -1.00020003f, -1, 0, 0, -2.00020003f, 0};
    glLoadMatrixf(kProj);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_STENCIL_TEST, !(cut & kCutStencil));
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0x7FFFFFFF);
    set(GL_DEPTH_TEST, !(cut & kCutDepth));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    set(GL_BLEND, !(cut & kCutBlend));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    set(GL_ALPHA_TEST, !(cut & kCutAlphaTest));
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glShadeModel(GL_FLAT);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TheWindow()->tex);
    const GLint filter = (cut & kNearest) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void Quad()
{
    static const GLfloat kX = 0.552134991f, kY = 0.414101243f;
    glBegin(GL_TRIANGLE_STRIP);
    glColor4ub(255, 255, 255, 255);
    glTexCoord2f(0, 1), glVertex3f(-kX, kY, -1);
    glTexCoord2f(1, 1), glVertex3f(kX, kY, -1);
    glTexCoord2f(0, 0), glVertex3f(-kX, -kY, -1);
    glTexCoord2f(1, 0), glVertex3f(kX, -kY, -1);
    glEnd();
}

void Restore()
{
    glUseProgram(0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glShadeModel(GL_SMOOTH);
}

// The quad drawn once (the renderer builds its code for the state), then
// drawn and finished each iteration; the state put back after.
void TimeQuads(benchmark::State& state)
{
    Quad();
    glFinish();
    for (auto _ : state) {
        Quad();
        glFinish();
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    Restore();
    state.counters["pixels"] = kW * kH;
}

void BM_ColourCorrectionQuad(benchmark::State& state)
{
    Window* w = TheWindow();
    if (!w->ok) return state.SkipWithError("no display or the program did not build");
    SetState(state.range(0));
    glUseProgram(w->program);
    TimeQuads(state);
}

// The stencil clear each pass into the window makes before its draws (the
// depth kept), against a finish with nothing queued.
void BM_StencilClear(benchmark::State& state)
{
    Window* w = TheWindow();
    if (!w->ok) return state.SkipWithError("no display or the program did not build");
    const bool clear = state.range(0) != 0;
    glStencilMask(~0u);
    glClearStencil(0);
    glFinish();
    for (auto _ : state) {
        if (clear) glClear(GL_STENCIL_BUFFER_BIT);
        glFinish();
    }
    state.counters["pixels"] = kW * kH;
}

// The texture through a program that only samples it, as a texel copy.
void BM_PlainProgramQuad(benchmark::State& state)
{
    Window* w = TheWindow();
    if (!w->ok) return state.SkipWithError("no display or the program did not build");
    static const GLuint program =
        Link(ReadText(std::string(PFX_SHADER_DIR) + "/ColorRevision.vert"),
             "uniform sampler2D OrigPic;\nvoid main() { gl_FragColor = texture2D(OrigPic, gl_TexCoord[0].st) * gl_Color; }\n");
    if (!program) return state.SkipWithError("the sampling program did not build");
    SetState(kCutTests | kNearest);
    glUseProgram(program);
    TimeQuads(state);
}

// The plain reference: the texture over the window by the fixed pipeline,
// nothing tested or blended.
void BM_PlainQuad(benchmark::State& state)
{
    Window* w = TheWindow();
    if (!w->ok) return state.SkipWithError("no display or the program did not build");
    SetState(kCutTests | (state.range(0) & kNearest));
    if (!(state.range(0) & kAsPrimitive)) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glShadeModel(GL_SMOOTH);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    TimeQuads(state);
}
}  // namespace

BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/AsDrawn")->Arg(kCutNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NoStencil")->Arg(kCutStencil)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NoDepth")->Arg(kCutDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NoBlend")->Arg(kCutBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NoAlphaTest")->Arg(kCutAlphaTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/Nearest")->Arg(kNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NearestNoDepth")->Arg(kNearest | kCutDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NearestNoBlend")->Arg(kNearest | kCutBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NearestNoAlphaTest")->Arg(kNearest | kCutAlphaTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NoTests")->Arg(kCutTests)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCorrectionQuad)->Name("Quad/ColourCorrection/NoTestsNearest")->Arg(kCutTests | kNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainProgramQuad)->Name("Quad/SampleOnlyProgram/NoTestsNearest")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQuad)->Name("Quad/FixedModulate/NoTestsNearest")->Arg(kNearest | kAsPrimitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StencilClear)->Name("Clear/Stencil")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StencilClear)->Name("Clear/NothingFinished")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQuad)->Name("Reference/PlainQuad/Linear")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQuad)->Name("Reference/PlainQuad/Nearest")->Arg(kNearest)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
