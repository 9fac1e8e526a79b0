// qnview: draws a model file (as qnwriter writes them) under X into an
// offscreen framebuffer and writes the picture as a BMP. Skinned models are
// posed with the child bone turned, morphs drawn at weight 0.5. With --check
// it counts the pixels inside the model's projected bounding box that differ
// from the clear colour and fails when there are none. With --runtime the
// model goes through the scene runtime instead: its "QHIF" file makes a
// model resource whose renderable draws it in its bind pose.
#include "Camera/qnCamera.h"
#include "Deform/qnMorph.h"
#include "Draw/qnDrawObject.h"
#include "GL/qnGL.h"
#include "Matrix/qnMatrixPalette.h"
#include "Node/qnObjectLoader.h"
#include "System/qnSystemGL.h"
#include "BmpWrite.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkQNSpangleObject.h"
#include "QmkSystem.h"
#include "qnBinFileWriter.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Loads a model file, draws it once into an offscreen framebuffer and saves the pixels as a
// picture, optionally testing where they landed. ReadFile supplies the word-aligned image from
// which main builds the object and its morph targets. Drawing then goes either directly through a
// posed matrix palette or through the scene runtime, both with the same camera view. For the test,
// Extents gives a box around the model's positions, which main projects with that camera and
// compares with the pixels read back.
bool ReadFile(const char* path, std::vector<Uint32>* words, Uint32* size)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<Uint8> bytes;
    Uint8 buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    // At least 8 bytes are needed because main reads two offset words from the start; more than 64
    // MiB is refused.
    if (bytes.size() < 8 || bytes.size() > (64u << 20)) return false;
    // Rounds up to whole words and zeroes the tail: 10 bytes take 3 words, the last two bytes
    // zero, while the reported size stays 10.
    words->assign((bytes.size() + 3) / 4, 0);
    std::memcpy(words->data(), bytes.data(), bytes.size());
    *size = Uint32(bytes.size());
    return true;
}

// Extents of every position the model holds.
void Extents(const QNS_OBJECT* obj, QNS_VECTOR* lo, QNS_VECTOR* hi)
{
    *lo = {FLT_MAX, FLT_MAX, FLT_MAX};
    *hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    // Widens the box by one position. The box starts inverted, at the largest and smallest floats,
    // so the first point sets both corners.
    auto add = [&](const Float* p) {
        lo->x = std::min(lo->x, p[0]), lo->y = std::min(lo->y, p[1]), lo->z = std::min(lo->z, p[2]);
        hi->x = std::max(hi->x, p[0]), hi->y = std::max(hi->y, p[1]), hi->z = std::max(hi->z, p[2]);
    };
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        const QNS_VTXLISTPTR& v = obj->pVtxListPtrList[i];
        if (v.fType & QNF_VTXTYPE_GL) {
            const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(v.pVtxList);
            for (Sint32 k = 0; k < d->nArray; ++k) {
                const QNS_VTXARRAY_GL& a = d->pArray[k];
                // Only positions of three floats are measured, since add reads exactly three;
                // other arrays are passed over.
                if (a.Type != QNF_VTXARRAY_POSITION || a.DataType != GL_FLOAT || a.Size != 3) continue;
                // A stride of 0 means tightly packed in GL, here 3 floats or 12 bytes.
                const Sint32 stride = a.Stride ? a.Stride : 12;
                for (Sint32 n = 0; n < d->nVertex; ++n)
                    add(reinterpret_cast<const Float*>(static_cast<const Uint8*>(a.Pointer) + size_t(stride) * n));
            }
        } else if (v.fType & QNF_VTXTYPE_COMMON_MASK) {
            // This vertex list form has a single interleaved list, where Size is the step from one
            // vertex to the next.
            const auto* d = static_cast<const QNS_VTXLIST_COMMON_DESC*>(v.pVtxList);
            if (d->List0.fType & 0x1)
                for (Sint32 n = 0; n < d->List0.Number; ++n)
                    add(reinterpret_cast<const Float*>(static_cast<const Uint8*>(d->List0.pList) + size_t(d->List0.Size) * n));
        }
    }
    // Room for the posed and morphed shapes.
    lo->x -= 0.5f, lo->y -= 0.5f, lo->z -= 0.5f;
    hi->x += 0.5f, hi->y += 0.5f, hi->z += 0.5f;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qnview MODEL OUT.bmp [--size N] [--check] [--runtime]\n");
        return 2;
    }
    int size = 256;
    bool check = false, runtime = false;
    for (int i = 3; i < argc; ++i) {
        // Unknown options are skipped silently, as is a --size with nothing after it.
        if (!std::strcmp(argv[i], "--check")) check = true;
        else if (!std::strcmp(argv[i], "--runtime")) runtime = true;
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) size = std::atoi(argv[++i]);
    }
    // atoi gives 0 for text that is not a number, so that is refused here too.
    if (size < 16 || size > 4096) {
        std::fprintf(stderr, "qnview: size out of range\n");
        return 2;
    }
    std::vector<Uint32> image;
    Uint32 bytes = 0;
    if (!ReadFile(argv[1], &image, &bytes)) {
        std::fprintf(stderr, "qnview: cannot read %s\n", argv[1]);
        return 1;
    }
    // The file starts with the offset of the object and that of the morph targets; 0 in the second
    // means there are none.
    const Uint32 objOff = image[0], tgtOff = image[1];
    std::vector<Uint64> objBlock, tgtBlock;
    QNS_OBJECT* obj = nullptr;
    QNS_MORPHTARGETLIST* targets = nullptr;
    // Called without a destination, the loader only returns the number of bytes it needs, or 0
    // when it refuses the image. The second call builds the object in a buffer of that size.
    const Uint32 need = qnLoadObjectImage(nullptr, 0, image.data(), bytes, objOff, nullptr);
    if (need == 0) {
        std::fprintf(stderr, "qnview: %s is not a model file\n", argv[1]);
        return 1;
    }
    // 64-bit words keep the block aligned, and the extra word covers the division's remainder. obj
    // points into this block, so it must stay alive and unresized.
    objBlock.assign(need / 8 + 1, 0);
    qnLoadObjectImage(objBlock.data(), need, image.data(), bytes, objOff, &obj);
    if (tgtOff) {
        const Uint32 tn = qnLoadMorphTargetListImage(nullptr, 0, image.data(), bytes, tgtOff, nullptr);
        if (tn == 0) {
            std::fprintf(stderr, "qnview: bad morph targets in %s\n", argv[1]);
            return 1;
        }
        tgtBlock.assign(tn / 8 + 1, 0);
        qnLoadMorphTargetListImage(tgtBlock.data(), tn, image.data(), bytes, tgtOff, &targets);
    }

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "qnview: no X display\n");
        return 1;
    }
    // Without GLX_DOUBLEBUFFER in the list, a single-buffered visual is asked for, which is enough
    // as nothing is ever swapped.
    int attr[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, 0};
    XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attr);
    if (!vi) {
        std::fprintf(stderr, "qnview: no GLX visual\n");
        return 1;
    }
    XSetWindowAttributes swa{};
    // The chosen visual may differ from the root window's, so the window needs a colormap made for
    // it.
    swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
    // The window is never mapped and only serves to make the context current. The picture goes to
    // the framebuffer object, so 16 by 16 pixels do not limit its size.
    Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, 16, 16, 0, vi->depth, InputOutput,
                               vi->visual, CWColormap, &swa);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
    XFree(vi);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx)) {
        std::fprintf(stderr, "qnview: no GL context\n");
        return 1;
    }
    // Needs the context made current above. One renderbuffer holds colour and the other depth,
    // both at the size of the picture.
    GLuint fbo = 0, rb[2] = {};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    glViewport(0, 0, size, size);
    QNS_CONFIG_GL cfg{size, size};
    qnConfigureSystemGL(&cfg);

    // Camera and projection.
    QNS_CAMERA_TARGET_UPVECTOR cam{};
    cam.Fovy = 0x2000;  // 45 degrees
    cam.Aspect = 1.0f, cam.ZNear = 0.1f, cam.ZFar = 100.0f;
    cam.Position = {2.4f, 2.2f, 3.6f};
    cam.Target = {0, 0.6f, 0};
    cam.UpVector = {0, 1, 0};
    const QNS_CAMERAPTR camptr{QNF_CAMERATYPE_TARGET_UPVECTOR, &cam};
    QNS_MATRIX view;
    QNS_MATRIX44 proj;
    qnMakeCameraPointerViewMatrix(&view, &camptr);
    qnMakeCameraPointerPerspectiveMatrix(&proj, &camptr);
    qnSetProjection(&proj, QNE_PROJECTION_TYPE_PERSPECTIVE);

    // Pose: the view as base, the second node (if any) turned a little.
    std::vector<QNS_MATRIX> pal(size_t(obj->nMtxPal > 0 ? obj->nMtxPal : 1));
    std::vector<QNF_NODESTATUS> status(size_t(obj->nNode > 0 ? obj->nNode : 1), 0);
    std::vector<QNS_TRS> trs(size_t(obj->nNode > 0 ? obj->nNode : 1));
    QNS_MATRIX stackBuf[64];
    QNS_MATRIXSTACK stk;
    qnSetUpMatrixStack(&stk, stackBuf, 64);
    // The order matters: the list is first filled from the object, then the second node's rotation
    // is replaced, and only then is the palette computed from it.
    qnCalcTRSList(trs.data(), obj);
    if (obj->nNode > 1) qnMakeRotateAxisQuaternion(&trs[1].Rotation, 0, 0, 1, 0x1000);
    qnCalcMatrixPaletteTRSList(pal.data(), nullptr, obj, trs.data(), &view, &stk, 0);

    // The background test of --check compares against this colour as bytes 51, 51, 102, so the two
    // must change together.
    glClearColor(51.0f / 255.0f, 51.0f / 255.0f, 102.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Declared outside the branch because drawn may point into it until the draw call.
    std::vector<Uint64> morphBlock;
    const QNS_OBJECT* drawn = obj;
    if (targets) {
        // Same two-step pattern as the loaders: a call without an object gives the size, the next
        // one sets the object up.
        const Uint32 mn = qnInitMorphObject(nullptr, obj, targets, QNF_CALCMORPH_ALL_CHANNELS);
        morphBlock.assign(mn / 8 + 1, 0);
        auto* mobj = reinterpret_cast<QNS_MORPHOBJ*>(morphBlock.data());
        qnInitMorphObject(mobj, obj, targets, QNF_CALCMORPH_ALL_CHANNELS);
        // Every target gets weight 0.5, so all of them shape the result at once.
        std::vector<Float> w(size_t(targets->nMorphTarget), 0.5f);
        qnCalcMorphObject(mobj, obj, targets, w.data(), QNF_CALCMORPH_ALL_CHANNELS);
        drawn = mobj;
    }
    if (runtime) {
        // 524288 words of 8 bytes, a 4 MiB work area for the runtime. It outlives the exit call at
        // the end of this branch.
        std::vector<Uint64> work(size_t(4) << 17);
        QmkInitQuillmarkSystem(work.data(), Uint32(work.size() * 8));
        QmMatrix v;
        std::memcpy(v.m, view.m, sizeof v.m);
        QmkEnvGet()->SetCurrentMatrix(&v);
        // The file is built anew from the loaded object and its targets, so this path uses neither
        // the palette nor the morphed object computed above.
        const std::vector<Uint8> file = qnMakeModelBinFile(*obj, nullptr, targets);
        // Room for a 16-byte chunk head and the file, in 64-bit words to keep the chunk aligned.
        std::vector<Uint64> chunkWords((16 + file.size()) / 8 + 1, 0);
        auto* chunk = reinterpret_cast<QmChunk*>(chunkWords.data());
        chunk->tag = 0x46494851u;   // "QHIF"
        chunk->size = Uint32(16 + file.size());
        chunk->headsize = 16;
        // The head is filled in before GetData is asked where the contents go.
        std::memcpy(chunk->GetData(), file.data(), file.size());
        QmkEssenceBase* model = SetUpQNDataInstance(chunk);
        auto* object = new QmkQNSpangleObject();
        // Evaluated left to right: the model must exist and take its data before the object is
        // attached to it.
        if (!model || !model->AttachChunkData(chunk) || !object->AttachResource(model)) {
            std::fprintf(stderr, "qnview: the scene runtime refused the model\n");
            return 1;
        }
        object->ServerDraw(0);
        // The object goes before the model it is attached to, and both go before the runtime shuts
        // down.
        delete object;
        delete model;
        QmkExitQuillmarkSystem();
    } else {
        qnDrawObject(drawn, pal.data(), nullptr, QNF_SUBOBJTYPE_ALL, 0);
    }
    glFinish();

    std::vector<Uint8> rgba(size_t(4 * size * size));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Asked once at the end, this also catches errors left by earlier GL calls. The picture is
    // still written after an error, but the exit code becomes 1.
    const GLenum err = glGetError();
    int rc = 0;
    if (err != GL_NO_ERROR) {
        std::fprintf(stderr, "qnview: GL error 0x%x\n", unsigned(err));
        rc = 1;
    }
    if (!WriteBmp24(argv[2], rgba.data(), size, size, 4, true)) {
        std::fprintf(stderr, "qnview: cannot write %s\n", argv[2]);
        rc = 1;
    }
    // Skipped after a GL or write error, as the run has failed already.
    if (check && rc == 0) {
        // The projected box of the model's extents, in pixels.
        QNS_VECTOR lo, hi;
        Extents(obj, &lo, &hi);
        QNS_MATRIX44 vp;
        qnMultiplyProjectionMatrix(&vp, &proj, &view);
        int x0 = size, y0 = size, x1 = -1, y1 = -1;
        // The three low bits of c choose the corner: 5 takes hi.x, lo.y and hi.z.
        for (int c = 0; c < 8; ++c) {
            const Float p[3] = {(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
            const Float* m = vp.m;
            // The matrix is stored by columns, with the translation in elements 12 to 15. Depth is
            // not computed because only the screen position matters.
            const Float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
            const Float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
            const Float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
            // A corner at or behind the eye plane has no usable projection; dividing by its w
            // would mirror it to the wrong side.
            if (cw <= 0.0f) continue;
            // Maps -1..1 to pixels: at size 256, 0 becomes 128 and 0.5 becomes 192. y counts from
            // the bottom, as do the rows glReadPixels returns.
            const int sx = int((cx / cw * 0.5f + 0.5f) * size), sy = int((cy / cw * 0.5f + 0.5f) * size);
            x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
        }
        // Clips the box to the picture. If every corner was skipped, the box stays inverted and no
        // pixel counts as inside.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, size - 1), y1 = std::min(y1, size - 1);
        long drawnPixels = 0, outside = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Uint8* p = &rgba[size_t(4 * (y * size + x))];
                // One step of tolerance for each channel allows for rounding; alpha is not
                // compared. Model pixels that happen to have the clear colour count as background.
                const bool bg = std::abs(p[0] - 51) <= 1 && std::abs(p[1] - 51) <= 1 && std::abs(p[2] - 102) <= 1;
                if (bg) continue;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1) ++drawnPixels;
                else ++outside;
            }
        std::printf("qnview: %ld drawn pixels inside the projected box (%d,%d)-(%d,%d), %ld outside\n", drawnPixels,
                    x0, y0, x1, y1, outside);
        // Passing takes at least one drawn pixel inside the box and none outside, so a misplaced
        // model fails as well as an invisible one.
        if (drawnPixels == 0 || outside != 0) rc = 1;
    }
    // GL objects are deleted while their context is still current; then the context is released
    // and destroyed, and the window and display follow.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
    glXMakeCurrent(dpy, 0, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
    return rc;
}
