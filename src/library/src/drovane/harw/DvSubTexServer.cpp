// The sub-texture server: queued 2D levels allocated, then filled a few rows
// a server step. Sections: [server] [process-wide]
#include "harw/DvSubTexServer.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "System/qnSystemGL.h"
#include "ZtPrint.h"
#include "harw/DvQnTexture.h"

#include <algorithm>
#include <csignal>

namespace {

// Spreads texture uploads over many server steps so that no single step carries a whole image. The
// kp4Tex functions pass queued levels to the one server object, which works through its list from
// the front. A level's first step only allocates its image; later steps copy rows until the texel
// budget is spent, moving the request's line and image pointer along. The finished request is then
// dropped and the next one gets what is left of the budget. kp4TexInit must come first and
// kp4TexExit last, and each source image must outlive its request.
CSubTexServer* s_server = nullptr;   // the process' one server

#if PX_DEBUG
[[noreturn]] void AssertStop()
{
    PxPrint("Assertion failed.\n");
    // Raised in a loop because a debugger or a signal handler can let execution go on after the
    // trap, and this function must not return.
    for (;;) std::raise(SIGTRAP);
}
#define DV_SUBTEX_CHECK(expr) \
    do {                      \
        if (!(expr)) AssertStop(); \
    } while (0)
#else
// The expression is not evaluated here, so a check must not contain work the program depends on.
#define DV_SUBTEX_CHECK(expr) ((void)0)
#endif

// Bytes of rows x width texels of a block-compressed level: 4 x 4 blocks, the
// last ones of a side off the grid partly outside the level.
PxSint32 CompressedBytes(PxSint32 width, PxSint32 rows, PxSint32 bits)
{
    // A block has 16 texels, so it takes 16 * bits / 8 = bits * 2 bytes. Example: 5 x 4 texels at
    // 4 bits are 2 x 1 blocks of 8 bytes, 16 in all.
    return std::max(1, (width + 3) / 4) * std::max(1, (rows + 3) / 4) * bits * 2;
}

}  // namespace

// ---- [server] ---------------------------------------------------------------

CSubTexServer::CSubTexServer() : m_IsActive(QNE_FALSE), m_Step(32), m_CurrentStep(0) {}

void CSubTexServer::Request(const SRequest& request) { m_Request.push_back(request); }

void CSubTexServer::Delete(PxUint32 texname)
{
    // Also drops a request that is half filled. One left behind would bind the name again and go
    // on reading its image.
    m_Request.remove_if([texname](const SRequest& r) { return r.texname == texname; });
}

void CSubTexServer::Flush()
{
    while (!m_Request.empty()) Exec();
}

// At least 1, because with a budget of 0 Exec would never enter its loop and Flush would never
// end.
void CSubTexServer::SetStep(PxSint32 texels) { m_Step = texels < 1 ? 1 : texels; }

void CSubTexServer::Exec()
{
    m_CurrentStep = m_Step;
    while (m_CurrentStep > 0) SubExec();
}

void CSubTexServer::SubExec()
{
    // Zeroing the budget is what ends Exec's loop when the queue runs dry before the texels do.
    if (m_Request.empty()) {
        m_CurrentStep = 0;
        return;
    }
    SRequest& r = m_Request.front();
    // A cube face can be an upload target but not a binding target, so the six consecutive face
    // values bind the cube map itself.
    glBindTexture(r.target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && r.target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z
                      ? GL_TEXTURE_CUBE_MAP
                      : r.target,
                  r.texname);
    if (r.line < 0) {
        glTexImage2D(r.target, r.level, GLint(r.iformat), r.width, r.height, 0, r.eformat, r.etype, nullptr);
        r.line = 0;
        // Allocating a level takes the whole step: one level or rows a frame.
        m_CurrentStep = 0;
        return;
    }
    const PxSint32 width = std::max(1, r.width);
    // In 64 bits: the largest budget over a one-texel column is past the int range.
    PxSint32 rows = PxSint32(std::min<PxSint64>(PxSint64(m_CurrentStep) / width + 1, r.height - r.line));
    // The division rounds down and one row is added, so even a row wider than the budget makes
    // progress. Example: budget 32 and width 64 give 1 row, width 8 gives 5 rows.
    PxSint64 size;
    if (r.is_compressed) {
        // Whole block rows keep the data in step with the rows: at least one
        // block row a call, never past the level's end.
        rows = std::min((rows + 3) & ~3, r.height - r.line);
        size = CompressedBytes(r.width, rows, r.pixelsize);
        glCompressedTexSubImage2D(r.target, r.level, 0, r.line, r.width, rows, r.iformat, GLsizei(size), r.img);
    } else {
        size = PxSint64(rows) * r.width * r.pixelsize;   // the level's rows lie packed, one after another
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        // With an alignment of 4, GL would take a 9-byte row as 12 bytes and skew the image. The
        // former value is put back for other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);   // packed rows
        glTexSubImage2D(r.target, r.level, 0, r.line, r.width, rows, r.eformat, r.etype, r.img);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    m_CurrentStep = PxSint32(std::max<PxSint64>(PxSint64(m_CurrentStep) - PxSint64(rows) * width, 0));
    glBegin(GL_POLYGON);
    glEnd();
    r.img = static_cast<const PxUint8*>(r.img) + size;
    r.line += rows;
    if (r.line >= r.height) {
        // Worked out before pop_front, which destroys the request that r refers to.
        const PxUint32 target = r.target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && r.target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z
                                    ? GL_TEXTURE_CUBE_MAP
                                    : r.target;
        m_Request.pop_front();
        if (qngGLCaps.texParam8DEC) glTexParameteri(target, 0x8DEC, DvQnGetTexMapDefaultVolatileTexture() ? 1 : 0);
    }
}

// A name that was never queued counts as ready too.
QNE_BOOL CSubTexServer::IsReady(PxUint32 texname) const
{
    for (const SRequest& r : m_Request) {
        if (r.texname == texname) return QNE_FALSE;
    }
    return QNE_TRUE;
}

void CSubTexServer::DebugDisp(PxSint32 x, PxSint32 y) const
{
#if PX_DEBUG
    ZtPrint(x, y + 8, "m_IsActive(%d)", int(m_IsActive));
    ZtPrint(x, y + 16, "m_Request.size(%d):", int(m_Request.size()));
#else
    (void)x;
    (void)y;
#endif
}

// ---- [process-wide] ---------------------------------------------------------

void kp4TexInit()
{
    DV_SUBTEX_CHECK(s_server == nullptr);
    // A second call keeps the existing server together with its queue.
    if (!s_server) s_server = new CSubTexServer;
}

void kp4TexExit()
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    // Requests still waiting are discarded, not uploaded; call kp4TexFlush first if they matter.
    delete s_server;
    s_server = nullptr;
}

void kp4TexExec()
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    s_server->Exec();
}

void kp4TexSetActive(QNE_BOOL active)
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    // Only records the flag: neither queuing nor Exec looks at it, so requests already waiting are
    // still worked off.
    s_server->SetActive(active);
}

QNE_BOOL kp4TexIsActive()
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    return s_server->IsActive();
}

void kp4TexSetStep(PxSint32 texels)
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    s_server->SetStep(texels);
}

QNE_BOOL kp4TexIsReady(PxUint32 texname)
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    return s_server->IsReady(texname);
}

void kp4TexTexImage2D(PxUint32 texname, PxUint32 target, PxSint32 level, PxUint32 iformat, PxSint32 width,
                      PxSint32 height, PxSint32, PxUint32 eformat, PxUint32 etype, PxSint32 pixelsize, const void* img)
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    // The values follow the field order of SRequest, so reordering that struct breaks this call.
    // The border argument is ignored; SubExec allocates with border 0.
    s_server->Request({QNE_FALSE, texname, target, level, width, height, iformat, eformat, etype, pixelsize, img, -1});
}

void kp4TexCompressedTexImage2D(PxUint32 texname, PxUint32 target, PxSint32 level, PxUint32 iformat,
                                PxSint32 width, PxSint32 height, PxSint32, PxSint32 pixelsize, const void* img)
{
    DV_SUBTEX_CHECK(s_server != nullptr);
    // The format and type describe no real data here: SubExec allocates through glTexImage2D,
    // which wants a valid pair even with a null image.
    s_server->Request({QNE_TRUE, texname, target, level, width, height, iformat, GL_BGRA,
                       GL_UNSIGNED_INT_8_8_8_8_REV, pixelsize, img, -1});
}

void kp4TexDelete(PxUint32 texname)
{
    if (s_server) s_server->Delete(texname);
}

void kp4TexDebugDisp(PxSint32 x, PxSint32 y)
{
    if (s_server) s_server->DebugDisp(x, y);
}

void kp4TexFlush()
{
    if (s_server) s_server->Flush();
}

CSubTexServer* _kp4TexGetServer() { return s_server; }
