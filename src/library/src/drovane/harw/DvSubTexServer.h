// The sub-texture server: while active, the DDS uploader queues one request
// per 2D or cube-face level instead of calling GL, and each server step
// first allocates a level's image and then fills it a few rows at a time
// within a texel budget. The game never switches it on: its queue stays
// empty and every upload goes straight to GL, yet it is created, stepped
// every frame and asked on every texture clean-up.
#pragma once
#include "Math/qnTypes.h"
#include "PxTypes.h"

#include <list>

class CSubTexServer {
public:
    struct SRequest {
        QNE_BOOL    is_compressed;
        PxUint32    texname, target;
        PxSint32    level;
        PxSint32    width, height;   // texels
        PxUint32    iformat, eformat, etype;
        PxSint32    pixelsize;       // bytes per pixel; bits per texel when compressed
        const void* img;             // next rows; the caller's image lives until done
        PxSint32    line;            // next row; -1 until the level is allocated
    };

    CSubTexServer();
    CSubTexServer(const CSubTexServer&) = delete;
    CSubTexServer& operator=(const CSubTexServer&) = delete;

    void     Request(const SRequest& request);   // appended at the tail
    void     Delete(PxUint32 texname);           // every request of the name
    void     Flush();                            // steps until the queue is empty
    void     SetStep(PxSint32 texels);           // below 1: 1
    PxSint32 GetStep() const { return m_Step; }
    void     Exec();                             // one step: the budget spent
    QNE_BOOL IsReady(PxUint32 texname) const;    // no request of the name
    void     SetActive(QNE_BOOL active) { m_IsActive = active; }
    QNE_BOOL IsActive() const { return m_IsActive; }
    void     DebugDisp(PxSint32 x, PxSint32 y) const;
    const std::list<SRequest>& Requests() const { return m_Request; }

private:
    void SubExec();

    QNE_BOOL            m_IsActive;
    std::list<SRequest> m_Request;   // first in, first out
    PxSint32            m_Step;      // texels a step; 32 at start
    PxSint32            m_CurrentStep;
};

// The process' one server. Debug configuration: every call but Delete,
// DebugDisp and Flush stops with "Assertion failed.\n" when the server does
// not exist (kp4TexInit: when it does); release: the caller guarantees it.
void     kp4TexInit();
void     kp4TexExit();
void     kp4TexExec();
void     kp4TexSetActive(QNE_BOOL active);
QNE_BOOL kp4TexIsActive();
void     kp4TexSetStep(PxSint32 texels);
QNE_BOOL kp4TexIsReady(PxUint32 texname);
void     kp4TexTexImage2D(PxUint32 texname, PxUint32 target, PxSint32 level, PxUint32 iformat, PxSint32 width,
                          PxSint32 height, PxSint32 border, PxUint32 eformat, PxUint32 etype, PxSint32 pixelsize,
                          const void* img);
void     kp4TexCompressedTexImage2D(PxUint32 texname, PxUint32 target, PxSint32 level, PxUint32 iformat,
                                    PxSint32 width, PxSint32 height, PxSint32 border, PxSint32 pixelsize,
                                    const void* img);
void     kp4TexDelete(PxUint32 texname);   // nothing without a server
void     kp4TexDebugDisp(PxSint32 x, PxSint32 y);
void     kp4TexFlush();
CSubTexServer* _kp4TexGetServer();   // null when none
