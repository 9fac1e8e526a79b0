// The render system's start-up, shut-down and frame services.
// Sections: [configuration] [start-up and shut-down] [frame] [heaps and work]
//           [context and accessors] [guards]
#include "DvSystem.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvLight.h"
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "DvQmkSortManager.h"
#include "DvPrimitive.h"
#include "DvRenderTarget.h"
#include "DvSystem_local.h"
#include "DvTextureLink.h"
#include "DvTextureSystem.h"
#include "PxError.h"
#include "PxTimer.h"
#include "Prim/qnPrint.h"
#include "ZtPrint.h"
#include "ZtSystem.h"
#include "harw/DvGlxSwap.h"
#include "harw/DvSubTexServer.h"

#include <GL/gl.h>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// One caller-supplied buffer is cut into fixed areas with guard blocks between them, and the
// render system's heaps, per-frame work and print buffers live in those areas. DvSystemInit carves
// the buffer, starts the subsystems in dependency order and sets a ready flag for those that
// DvSystemFinish must later undo in reverse. During a frame, entry work and vertex pool blocks are
// handed out by moving an offset forward, and DvSystemEndFrame takes them all back by setting the
// offsets to zero. The accessors read and write the same module records, so they give meaningful
// values only after DvSystemInit.
constexpr size_t kAlign = 64;
// A guard is as long as the alignment, so the area carved after it still starts on a 64-byte
// boundary.
constexpr size_t kGuardSize = 64;
constexpr char   kGuardBytes[4] = {'D', 'R', 'V', 'N'};
constexpr PxSint32 kMaxUserUniform = 256;

// The work record of the running system: configuration, areas, heaps,
// handles and the back colour.
struct DvSystemWorkQNGL {
    DvSystemConfigure cfg;
    PxUint8*          buf_top;                 // guard 0
    // Guards in carving order. An entry is null until DvSystemInit has carved that guard, and the
    // guard check skips it.
    PxUint8*          buffer_key[kDvGuardNum];
    PxBool            texture_system_ready;
    void*             tex_work;
    PxSint32          tex_size;
    PxHeap*           tex_heap;
    PxBool            object_manager_ready;
    void*             obj_work;
    PxSint32          obj_size;
    PxHeap*           obj_heap;
    // True with a null system_heap when the configured size is zero; allocations then go to the
    // general heap. False means that the heap could not be built.
    PxBool            system_heap_ready;
    void*             system_heap_work;
    PxSint32          system_heap_size;
    PxHeap*           system_heap;
    PxBool            env_system_ready;
    PxBool            light_system_ready;
    PxBool            debug_font_ready;
    PxBool            entry_buffer_ready;
    PxUint8*          entry_work;
    PxSint32          entry_size;
    // Bytes handed out this frame. It stays a multiple of 64 and at most entry_size, which keeps
    // each block aligned.
    PxSint32          entry_use_size;
    void*             stack_work;
    PxSint32          stack_size;
    void*             store_work;
    PxSint32          store_size;
    void*             print_work;
    PxSint32          print_size;
    char*             print_line_work;
    PxSint32          print_line_size;
    PxBool            vtx_pool_buffer_ready;
    PxUint8*          vtx_pool_work;
    PxSint32          vtx_pool_size;
    PxSint32          vtx_pool_use_size;
    PxUint8*          vtx_pool_begin;   // the open block; null when none
    Display*          display;
    unsigned long     window;
    void*             context;
    DvColorReal       BackColor;
};

// Timer counts and the render status, kept apart from the work record. DvSystemEndFrame writes
// cpu_time, and _dvSystemSetRenderTime writes render_time together with the status.
struct DvSystemIntcWorkQNGL {
    PxUint64             start_cpu_time, cpu_time;
    PxUint64             start_render_time, render_time;
    DvSystemRenderStatus render_status;
};

// ---- module state: set by DvSystemInit, cleared by DvSystemFinish ----
DvSystemWorkQNGL     s_work;
DvSystemContext      s_context;
DvSystemIntcWorkQNGL s_intc;
DvSystemStatus       s_status;          // published
DvSystemStatus       s_statusUpdate;
// This lies outside the work record, so DvSystemInit does not reset a count that was set earlier.
PxSint32             s_vsyncWaitCount = 1;

// Rounds up to the next multiple of 64: 1 gives 64, 64 stays 64 and 65 gives 128. Zero and
// negative sizes give 0, which makes an empty area.
PxSint32 Round64(PxSint32 size) { return size > 0 ? PxSint32((size_t(size) + kAlign - 1) & ~(kAlign - 1)) : 0; }

// The areas in carving order, their configured sizes rounded.
struct Layout {
    PxSint32 stack, systemHeap, object, texture, entry, store, print, printLine, vtxPool;
};

// Both DvSystemCalcBufferSize and DvSystemInit take their sizes from here, so the reported total
// and the carving agree. A new area has to be added here, to that sum, to the carving and to
// _dvSystemGetArea.
Layout LayoutOf(const DvSystemConfigure* cfg)
{
    // The configured print size is not a byte count for the area; the library converts it, and the
    // result is then rounded like the others.
    const PxSint32 print = PxSint32(qnGetPrintBufferSize(cfg->print_buffer_size));
    return {Round64(cfg->stack_buffer_size), Round64(cfg->system_heap_size),  Round64(cfg->object_buffer_size),
            Round64(cfg->texture_buffer_size), Round64(cfg->entry_buffer_size), Round64(cfg->store_buffer_size),
            Round64(print),                  Round64(cfg->print_line_buffer_size), Round64(cfg->vtx_pool_size)};
}

void FillGuard(PxUint8* guard)
{
    // Sixteen copies of the four bytes fill the block, so the pattern stands at offset 0 and at
    // offset 60, the two places that the guard check reads.
    for (size_t i = 0; i < kGuardSize; i += 4) std::memcpy(guard + i, kGuardBytes, 4);
}

#if PX_DEBUG
// The vertex pool's misuse: the message, then a stop.
[[noreturn]] void VtxPoolStop(const char* message)
{
    PxPrint("%s", message);
    PxPrint("Assertion failed.\n");
    // The loop keeps the function from returning when a debugger continues after the signal, as
    // [[noreturn]] demands.
    for (;;) std::raise(SIGTRAP);
}
#endif

void LogLayout(size_t total)
{
    // The sizes are read from the work record, so this must run after the areas have been carved.
    const DvSystemWorkQNGL& w = s_work;
    PxLogPrint("DvSystemInit: %zu bytes: stack %d, system heap %d, object %d, texture %d, entry %d, store %d, "
               "print %d, print line %d, vertex pool %d",
               total, w.stack_size, w.system_heap_size, w.obj_size, w.tex_size, w.entry_size, w.store_size,
               w.print_size, w.print_line_size, w.vtx_pool_size);
}

}  // namespace

// ---- [configuration] ------------------------------------------------------------

void DvSystemConfigureDefaults(DvSystemConfigure* cfg, PxUint32 width, PxUint32 height)
{
    *cfg = DvSystemConfigure{};
    cfg->frame_per_second = 59.94f;
    cfg->frame_change_count = 1;
    cfg->screen_width = width;
    cfg->screen_height = height;
    cfg->virtual_width = 640;
    cfg->virtual_height = 480;
    cfg->frame_buffer_mode = DV_FRAME_BUFFER_MODE_FRAME;
    cfg->window_mode = 1;
    cfg->device_mode = DV_DEVICE_MODE_HARDWARE;
    // An empty stack area still gets the spacer and the guard behind it.
    cfg->stack_buffer_size = 0;
    cfg->object_buffer_size = 1 << 20;
    // The shifts give bytes: 16 << 20 is 16,777,216, and the 16 << 10 of the vertex pool is
    // 16,384. Both are multiples of 64 already, so rounding leaves them as they are.
    cfg->texture_buffer_size = 16 << 20;
    cfg->texture_manage_num = 4096;
    cfg->entry_buffer_size = 1 << 20;
    cfg->store_buffer_size = 2 << 20;
    cfg->system_heap_size = 1 << 20;
    cfg->print_buffer_size = 1024;
    cfg->print_line_buffer_size = 256;
    cfg->vtx_pool_size = 16 << 10;
}

// The caller allocates this many bytes before DvSystemInit. The one guard size beyond kDvGuardNum
// pays for the spacer behind the stack area. The total counts from a 64-byte boundary and has no
// bytes for aligning the buffer's start, so the buffer should begin on such a boundary.
size_t DvSystemCalcBufferSize(const DvSystemConfigure* cfg)
{
    const Layout l = LayoutOf(cfg);
    return size_t(l.stack) + size_t(l.systemHeap) + size_t(l.object) + size_t(l.texture) + size_t(l.entry) +
           size_t(l.store) + size_t(l.print) + size_t(l.printLine) + size_t(l.vtxPool) +
           (1 + kDvGuardNum) * kGuardSize;
}

// ---- [start-up and shut-down] -----------------------------------------------------

PxBool DvSystemInit(Display* display, unsigned long window, void* context, const DvSystemConfigure* cfg,
                    void* buffer, void*, size_t)
{
    // The buffer stays the caller's: the areas point into it, so it must outlive the system, and
    // DvSystemFinish does not free it.
    if (!cfg || !buffer) return PX_FALSE;
    // 1. Notification, the work record and the handler pool.
    _dvInitNotify();
    // Clearing the record first sets the ready flags to false, so after an early return they name
    // just the parts that were started.
    s_work = DvSystemWorkQNGL{};
    s_work.cfg = *cfg;
    _dvSystemCallbackOpen();
    // 2. The math layer.
    if (!ZtInitSystem()) return PX_FALSE;
    // 3. Handles, then the areas and their guards.
    s_work.display = display;
    s_work.window = window;
    s_work.context = context;
    const Layout l = LayoutOf(cfg);
    // Moves up to the next 64-byte boundary: an address ending in 0x10 moves on to 0x40, and an
    // aligned one stays. Since sizes and guards are multiples of 64, all later areas are aligned
    // too.
    auto* p = reinterpret_cast<PxUint8*>((uintptr_t(buffer) + kAlign - 1) & ~uintptr_t(kAlign - 1));
    PxSint32 guard = 0;
    // Returns the current position and then steps past it. A size of 0 returns the position
    // without moving, so an empty area shares its address with whatever follows.
    auto carve = [&p](PxSint32 size) {
        PxUint8* at = p;
        p += size;
        return at;
    };
    // Each call uses the next slot of buffer_key, so the number of calls below must not exceed
    // kDvGuardNum.
    auto fence = [&]() {
        PxUint8* at = carve(kGuardSize);
        FillGuard(at);
        s_work.buffer_key[guard++] = at;
    };
    s_work.stack_work = carve(l.stack);
    s_work.stack_size = l.stack;
    // Neither filled nor recorded, so the guard check does not look at it.
    carve(kGuardSize);   // spacer
    fence();
    s_work.buf_top = s_work.buffer_key[0];
    s_work.system_heap_work = carve(l.systemHeap);
    s_work.system_heap_size = l.systemHeap;
    fence();
    s_work.obj_work = carve(l.object);
    s_work.obj_size = l.object;
    fence();
    s_work.tex_work = carve(l.texture);
    s_work.tex_size = l.texture;
    fence();
    // A second guard in a row: the texture and entry areas lie 128 bytes apart, and each guard has
    // its own slot.
    fence();
    s_work.entry_work = carve(l.entry);
    s_work.entry_size = l.entry;
    fence();
    s_work.store_work = carve(l.store);
    s_work.store_size = l.store;
    fence();
    s_work.print_work = carve(l.print);
    s_work.print_size = l.print;
    fence();
    s_work.print_line_work = reinterpret_cast<char*>(carve(l.printLine));
    s_work.print_line_size = l.printLine;
    fence();
    s_work.vtx_pool_work = carve(l.vtxPool);
    s_work.vtx_pool_size = l.vtxPool;
    LogLayout(DvSystemCalcBufferSize(cfg));

    // 4. The context, the status records and the timing counts.
    s_context = DvSystemContext{};
    s_context.frame_per_second = cfg->frame_per_second;
    s_context.frame_change_count = cfg->frame_change_count;
    s_context.screen_width = PxFloat32(cfg->screen_width);
    s_context.screen_height = PxFloat32(cfg->screen_height);
    s_context.screen_offset_x = PxFloat32(cfg->screen_offset_x);
    s_context.screen_offset_y = PxFloat32(cfg->screen_offset_y);
    s_context.backbuffer_width = cfg->backbuffer_width;
    s_context.backbuffer_height = cfg->backbuffer_height;
    s_context.frame_buffer_mode = cfg->frame_buffer_mode;
    s_context.window_mode = cfg->window_mode ? PX_TRUE : PX_FALSE;
    s_context.enable_fog = PX_FALSE;
    // Larger requests are cut to the limit without a notice: 300 becomes 256, while 100 stays 100.
    s_context.shader_useruniform_num =
        cfg->shader_useruniform_num > PxUint32(kMaxUserUniform) ? PxUint32(kMaxUserUniform) : cfg->shader_useruniform_num;
    s_status = DvSystemStatus{};
    s_statusUpdate = DvSystemStatus{};
    const PxUint64 now = PxTimerSystemGetCount();
    // All four counts start at the same moment, so a time difference taken before the first frame
    // is zero.
    s_intc = {now, now, now, now, DV_SYSTEM_RENDER_STATUS_OUT};

    // 5. The system heap.
    bool systemHeapOk = true;
    if (s_work.system_heap_size <= 0) {
        s_work.system_heap_ready = PX_TRUE;
    } else {
        // The PxHeap object itself comes from new; only the memory it manages is the area. A null
        // GetTop is taken as a failed build.
        auto* heap = new (std::nothrow) PxHeap(s_work.system_heap_work, PxUint32(s_work.system_heap_size), kAlign);
        if (heap && heap->GetTop()) {
            s_work.system_heap = heap;
            s_work.system_heap_ready = PX_TRUE;
        } else {
            delete heap;
            DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_SYSTEM_INIT_SYSTEM_HEAP);
            // Start-up goes on after this, so that texture and object failures are reported in the
            // same run. The flag turns the final result to PX_FALSE.
            systemHeapOk = false;
        }
    }

    // 6. Entry work and vertex pool.
    s_work.entry_use_size = 0;
    s_work.entry_buffer_ready = PX_TRUE;
    s_work.vtx_pool_use_size = 0;
    s_work.vtx_pool_begin = nullptr;
    s_work.vtx_pool_buffer_ready = PX_TRUE;

    // 7. The texture system over the texture area, then its transfer server.
    bool textureOk = false;
    _dvTextureSystemOpenLibrary();
    PxHeap* texHeap = nullptr;
    if (s_work.tex_size > 0) {
        // The heap belongs to this function until the texture system has accepted it; only then
        // does the work record take it over for DvSystemFinish to delete.
        texHeap = new (std::nothrow) PxHeap(s_work.tex_work, PxUint32(s_work.tex_size), kAlign);
        if (texHeap && !texHeap->GetTop()) {
            delete texHeap;
            texHeap = nullptr;
        }
    }
    // An empty area passes a null heap on to the texture system. A configured area whose heap
    // could not be built stops at the first test, so the texture system is not initialised with
    // null by mistake.
    if ((s_work.tex_size <= 0 || texHeap) && _dvTextureSystemInitQNGL(texHeap, PxSint32(cfg->texture_manage_num))) {
        s_work.tex_heap = texHeap;
        s_work.texture_system_ready = PX_TRUE;
        textureOk = true;
        _dvTextureLinkOpen();
    } else {
        delete texHeap;
        _dvTextureSystemCloseLibrary();
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_SYSTEM_INIT_TEXTURE);
    }
    // The transfer server is started whether or not the texture system came up, which is why
    // DvSystemFinish asks for the server itself instead of testing texture_system_ready.
    DvTextureTransSystemServerInit();

    // 8. The object manager.
    bool objectOk = false;
    _dvObjectManagerOpenLibrary();
    PxHeap* objHeap = nullptr;
    if (s_work.obj_size > 0) {
        objHeap = new (std::nothrow) PxHeap(s_work.obj_work, PxUint32(s_work.obj_size), kAlign);
        if (objHeap && !objHeap->GetTop()) {
            delete objHeap;
            objHeap = nullptr;
        }
    }
    // The same rule as for textures: null is passed on only when no object area was configured.
    if ((s_work.obj_size <= 0 || objHeap) && _dvObjectManagerInit(objHeap)) {
        s_work.obj_heap = objHeap;
        s_work.object_manager_ready = PX_TRUE;
        objectOk = true;
    } else {
        delete objHeap;
        _dvObjectManagerCloseLibrary();
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_SYSTEM_INIT_OBJMANAGER);
    }

    // The scene runtime starts here with the scene-runtime kernel.
    // 9. Environments, lights, the primitive layer, debug print.
    _dvQmkSortManagerOpen();
    // From here on a failure returns at once, unlike the heap, texture and object steps. The parts
    // already started keep their flags, and the print buffers at the end are not set.
    if (!_dvEnvSystemOpenLibrary()) {
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_SYSTEM_INIT_ENV);
        return PX_FALSE;
    }
    s_work.env_system_ready = PX_TRUE;
    PxLogPrint("DvSystemInit: environment system opened");
    if (!_dvLightSystemOpenLibrary()) {
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_SYSTEM_INIT_LIGHT);
        return PX_FALSE;
    }
    s_work.light_system_ready = PX_TRUE;
    PxLogPrint("DvSystemInit: light system opened");
    _dvPrimitiveLowOpenLibrary();
    if (!_dvDPrintOpenLibrary()) {
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_SYSTEM_INIT_DPRINT);
        return PX_FALSE;
    }
    s_work.debug_font_ready = PX_TRUE;

    // 10. Back colour, status, print buffers.
    DvSystemSetBackColor(DvColorReal(0.1f, 0.1f, 0.3f, 1.0f));
    s_statusUpdate.num_entry_work = PxUint32(s_work.entry_size);
    // The print layer keeps working in these two areas of the caller's buffer. It gets the rounded
    // byte sizes and, last, the configured print size they were derived from.
    _ZtPrintSetBuffer(s_work.print_work, s_work.print_line_work, s_work.print_size, s_work.print_line_size,
                      cfg->print_buffer_size);
    return systemHeapOk && textureOk && objectOk ? PX_TRUE : PX_FALSE;
}

// Takes the system down in the reverse of the starting order. The flags skip parts that did not
// start and are cleared as each part closes.
PxBool DvSystemFinish()
{
    if (s_work.debug_font_ready) {
        _dvDPrintCloseLibrary();
        s_work.debug_font_ready = PX_FALSE;
    }
    _dvPrimitiveLowCloseLibrary();
    if (s_work.light_system_ready) {
        _dvLightSystemCloseLibrary();
        s_work.light_system_ready = PX_FALSE;
    }
    if (s_work.env_system_ready) {
        _dvEnvSystemCloseLibrary();
        s_work.env_system_ready = PX_FALSE;
    }
    _dvQmkSortManagerClose();
    // The scene runtime stops here with the scene-runtime kernel.
    if (s_work.object_manager_ready) {
        // The manager must finish while its heap still exists, because the heap object is deleted
        // on the next line. The texture system below follows the same order.
        _dvObjectManagerFinish();
        delete s_work.obj_heap;
        s_work.obj_heap = nullptr;
        _dvObjectManagerCloseLibrary();
        s_work.object_manager_ready = PX_FALSE;
    }
    if (_kp4TexGetServer()) DvTextureTransSystemServerFinish();
    if (s_work.texture_system_ready) {
        _dvTextureLinkClose();
        _dvTextureSystemFinishQNGL();
        delete s_work.tex_heap;
        s_work.tex_heap = nullptr;
        _dvTextureSystemCloseLibrary();
        s_work.texture_system_ready = PX_FALSE;
    }
    s_work.vtx_pool_buffer_ready = PX_FALSE;
    s_work.entry_buffer_ready = PX_FALSE;
    if (s_work.system_heap_ready) {
        // Blocks from DvSystemHeapAlloc have to be given back before this point. Afterwards
        // system_heap is null, and DvSystemHeapFree would pass them to the general heap, which did
        // not allocate them.
        delete s_work.system_heap;
        s_work.system_heap = nullptr;
        s_work.system_heap_ready = PX_FALSE;
    }
    ZtFinishSystem();
    _dvSystemCallbackClose();
    _dvFinishNotify();
    return PX_TRUE;
}

// ---- [frame] --------------------------------------------------------------------

PxBool DvSystemBeginFrame()
{
    _dvDPrintBeginFrame();
    return PX_TRUE;
}

// The order matters: whatever still uses entry work is finished first, then the work is reclaimed,
// and late deletion follows once the environments have been cleaned up.
PxBool DvSystemEndFrame()
{
    // 1. The active pbuffer.
    DvSetPBufferDeactive();
    // 2. Debug print.
    _dvDPrintEndFrame();
    // 3. Every render environment, and a primitive batch left open, whose
    // records go with the entry work below.
    _dvEnvSystemCleanupAll();
    _dvPrimitiveEndFrame();
    // 4, 5. Entry work and vertex pool.
    s_work.entry_use_size = 0;
    // Only the offsets go back to zero; the bytes stay as they were. Pointers from this frame must
    // be dropped, since the next frame hands out the same memory.
    s_work.vtx_pool_use_size = 0;
    // 6. Late deletion.
    _dvObjectManagerServer();
    // 7.
    if (_kp4TexGetServer()) DvTextureTransSystemServerExecute();
    // 8.
    s_intc.cpu_time = PxTimerSystemGetCount();
    return PX_TRUE;
}

// ---- [heaps and work] -----------------------------------------------------------

PxHeap* DvSystemHeapGet() { return s_work.system_heap; }

// Uses the system heap when there is one and the general heap otherwise. A full system heap does
// not fall back to the general one: the failure is notified and null is returned.
void* DvSystemHeapAlloc(size_t size)
{
    void* block = s_work.system_heap ? s_work.system_heap->Alloc(size) : PxHeapAlloc(size);
    if (!block) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_SYSTEM_HEAP_ALLOCATION);
    return block;
}

void DvSystemHeapFree(void* block)
{
    if (!block) return;
    // The heap is chosen by the state now, not by where the block came from, so allocation and
    // release must happen under the same system heap setting.
    if (s_work.system_heap) s_work.system_heap->Free(block);
    else PxHeapFree(block);
}

// Without a system heap the result is PX_FALSE and the status record is left untouched.
PxBool DvSystemHeapGetStatus(PxHeapStatus* status)
{
    if (!s_work.system_heap) return PX_FALSE;
    return s_work.system_heap->GetStatus(status);
}

// Hands out a 64-byte aligned block that lasts until DvSystemEndFrame and is not cleared. A
// request for 100 bytes takes 128. A request for 0 takes nothing, so its pointer equals that of
// the next block.
void* DvSystemGetEntryWork(size_t size)
{
    const size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
    // A size within 63 bytes of the largest size_t wraps to a small number when rounded; the
    // comparison with the original size catches that before the room is tested.
    if (!s_work.entry_buffer_ready || rounded < size ||
        rounded + size_t(s_work.entry_use_size) > size_t(s_work.entry_size)) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_SYSTEM_ENTRY_WORK_ALLOCATION);
        return nullptr;
    }
    void* block = s_work.entry_work + s_work.entry_use_size;
    s_work.entry_use_size += PxSint32(rounded);
    return block;
}

PxSint32 DvSystemGetEntryFreeSize() { return s_work.entry_size - s_work.entry_use_size; }
PxSint32 DvSystemGetEntryTotalSize() { return s_work.entry_size; }

// Opens the one block that may be open at a time and returns where to write. Nothing is reserved
// yet: the pool's offset moves in DvSystemVtxPoolEnd. A size of 0 means the length is not known in
// advance and skips the room test here.
void* DvSystemVtxPoolBegin(size_t size)
{
#if PX_DEBUG
    if (s_work.vtx_pool_begin) VtxPoolStop("***FATAL***  DvQnVertexPool::Reset() Inside begin block. end first.\n");
    if (size != 0 && size_t(s_work.vtx_pool_use_size) + size > size_t(s_work.vtx_pool_size))
        VtxPoolStop("***FATAL***  DvSystemVtxPoolBegin() Buffer Overflow!\n");
#else
    // Outside debug builds a block that does not fit returns null, so the caller has to test the
    // pointer; debug builds stop instead.
    if (size != 0 && size_t(s_work.vtx_pool_use_size) + size > size_t(s_work.vtx_pool_size)) return nullptr;
#endif
    s_work.vtx_pool_begin = s_work.vtx_pool_work + s_work.vtx_pool_use_size;
    return s_work.vtx_pool_begin;
}

// Takes the address just behind the last byte written and books the distance from the block's
// start. An end at or before the start counts as nothing written.
void DvSystemVtxPoolEnd(void* end)
{
    PxUint8* const start = s_work.vtx_pool_work + s_work.vtx_pool_use_size;
    // With no open block the distance is measured from the pool's current offset, so the debug
    // overflow test still has a length to work with before the missing Begin is reported.
    const ptrdiff_t written = static_cast<PxUint8*>(end) - (s_work.vtx_pool_begin ? s_work.vtx_pool_begin : start);
    const size_t length = written > 0 ? size_t(written) : 0;
#if PX_DEBUG
    if (size_t(s_work.vtx_pool_use_size) + length > size_t(s_work.vtx_pool_size))
        VtxPoolStop("***FATAL***  DvSystemVtxPoolEnd() Buffer Overflow!\n");
    if (!s_work.vtx_pool_begin) VtxPoolStop("***FATAL***  DvSystemVtxPoolBegin() Not begin\n");
#else
    if (!s_work.vtx_pool_begin) return;
#endif
    s_work.vtx_pool_begin = nullptr;
    // Writing 100 bytes moves the offset by 128. The offset and the pool size are both multiples
    // of 64, so a length that fits still fits after rounding.
    s_work.vtx_pool_use_size += PxSint32((length + kAlign - 1) & ~(kAlign - 1));
}

PxSint32 DvSystemGetVtxPoolFreeSize() { return s_work.vtx_pool_size - s_work.vtx_pool_use_size; }
PxSint32 DvSystemGetVtxPoolTotalSize() { return s_work.vtx_pool_size; }

// ---- [context and accessors] ------------------------------------------------------

void DvSystemSetBackColor(const DvColorReal& col) { DvSystemSetBackColorRGBA(DvColorReal(col.r, col.g, col.b, 1.0f)); }

void DvSystemSetBackColorRGBA(const DvColorReal& col)
{
    // The colour is stored before GL is asked, so DvSystemGetBackColor gives the same answer with
    // or without a context. With one, it must be current on the calling thread.
    s_work.BackColor = col;
    // Without a GL context (tests) the colour is only stored.
    if (s_work.context) glClearColor(col.r, col.g, col.b, col.a);
}

DvColorReal DvSystemGetBackColor() { return s_work.BackColor; }

void DvSystemSetVSyncWaitCount(PxSint32 count)
{
    // Stored in both cases, so the getter returns the requested count even where no swap interval
    // was set.
    s_vsyncWaitCount = count;
    // Where the display has no swap control (Xvfb) the count is only kept:
    // the platform clock paces the frames.
    if (s_work.display && s_work.context) _dvGlxSetSwapInterval(s_work.display, count);
}

PxSint32 DvSystemGetVSyncWaitCount() { return s_vsyncWaitCount; }

const DvSystemStatus* DvSystemGetStatus() { return &s_status; }
void DvSystemClearStatus() { s_statusUpdate.peak_entry_work = 0; }
DvSystemRenderStatus DvSystemGetRenderStatus() { return s_intc.render_status; }

PxFloat32 DvSystemGetFramePerSecond() { return s_context.frame_per_second; }
void DvSystemSetFramePerSecond(PxFloat32 fps) { s_context.frame_per_second = fps; }
PxUint32 DvSystemGetFrameChangeCount() { return s_context.frame_change_count; }
void DvSystemSetFrameChangeCount(PxUint32 count) { s_context.frame_change_count = count; }
PxFloat32 DvSystemGetFrameSpeedRate() { return s_context.frame_speed_rate; }
void DvSystemSetFrameSpeedRate(PxFloat32 rate) { s_context.frame_speed_rate = rate; }
PxFloat32 DvSystemGetDisplayWidth() { return s_context.screen_width; }
// Changes the stored size only. Screens made afterwards start with it, while existing DvScreen
// objects keep their rectangles and centre.
void DvSystemSetDisplayWidth(PxFloat32 width) { s_context.screen_width = width; }
PxFloat32 DvSystemGetDisplayHeight() { return s_context.screen_height; }
void DvSystemSetDisplayHeight(PxFloat32 height) { s_context.screen_height = height; }
DvFrameBufferMode DvSystemGetFrameBufferMode() { return s_context.frame_buffer_mode; }
void DvSystemSetFrameBufferMode(DvFrameBufferMode mode) { s_context.frame_buffer_mode = mode; }
PxUint32 DvSystemGetShaderUserUniformNum() { return s_context.shader_useruniform_num; }

// The result is the mode now in force, not success: asking for full screen returns PX_FALSE.
PxBool DvSystemChangeScreen(PxBool window)
{
    s_context.window_mode = window ? PX_TRUE : PX_FALSE;
    return s_context.window_mode;
}

PxBool DvSystemSwitchScreen() { return DvSystemChangeScreen(!s_context.window_mode); }

Display* DvSystemGetDisplayHandle() { return s_work.display; }
unsigned long DvSystemGetWindowHandle() { return s_work.window; }
void* DvSystemGetWindowContext() { return s_work.context; }
DvSystemContext* _dvSystemGetContext() { return &s_context; }
PxBool _dvSystemNextPath() { return PX_FALSE; }

void _dvSystemSetRenderTime(PxUint64 count)
{
    s_intc.render_time = count;
    s_intc.render_status = DV_SYSTEM_RENDER_STATUS_OUT;
}

// Sizes are the rounded ones. An empty area has size 0 but, after start-up, still a non-null
// address, so test the size and not the pointer.
DvSystemArea _dvSystemGetArea(DvSystemAreaId id)
{
    switch (id) {
    case DV_SYSTEM_AREA_STACK: return {s_work.stack_work, s_work.stack_size};
    case DV_SYSTEM_AREA_SYSTEM_HEAP: return {s_work.system_heap_work, s_work.system_heap_size};
    case DV_SYSTEM_AREA_OBJECT: return {s_work.obj_work, s_work.obj_size};
    case DV_SYSTEM_AREA_TEXTURE: return {s_work.tex_work, s_work.tex_size};
    case DV_SYSTEM_AREA_ENTRY: return {s_work.entry_work, s_work.entry_size};
    case DV_SYSTEM_AREA_STORE: return {s_work.store_work, s_work.store_size};
    case DV_SYSTEM_AREA_PRINT: return {s_work.print_work, s_work.print_size};
    case DV_SYSTEM_AREA_PRINT_LINE: return {s_work.print_line_work, s_work.print_line_size};
    case DV_SYSTEM_AREA_VTX_POOL: return {s_work.vtx_pool_work, s_work.vtx_pool_size};
    default: return {nullptr, 0};
    }
}

// ---- [guards] -------------------------------------------------------------------

PxBool _dvSystemCheckBufferGuard()
{
    // PX_TRUE means damage. A write past the end of an area reaches the first four bytes of the
    // guard behind it, and a write before an area's start reaches the last four of the guard in
    // front. The bytes between are not compared, and a damaged guard is not refilled, so later
    // calls report it again.
    for (PxUint8* guard : s_work.buffer_key) {
        if (!guard) continue;
        if (std::memcmp(guard, kGuardBytes, 4) != 0 || std::memcmp(guard + 60, kGuardBytes, 4) != 0) {
            DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_SYSTEM_BUFFER_CRUSH);
            return PX_TRUE;
        }
    }
    return PX_FALSE;
}

PxBool _dvSystemCheckEntryOverrun()
{
    // DvSystemGetEntryWork refuses blocks that do not fit, so the offset can reach the size but
    // not pass it; an exactly full area therefore counts as an overrun. Call this before
    // DvSystemEndFrame, which sets the offset to zero.
    if (s_work.entry_use_size >= s_work.entry_size) {
        DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_SYSTEM_ENTRY_BUFFER_OVERRUN);
        return PX_TRUE;
    }
    return PX_FALSE;
}
