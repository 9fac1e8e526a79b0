// Movie server, base object and the C interface of the movie system.
#include "sofdec/VlSfdServer.h"
#include "PxError.h"

#include "KitMovie.h"

namespace {

// ---- module state: the one server, null when none exists -------------------------------------
VlSfdServer* s_server;

}  // namespace

// ---- base object ---------------------------------------------------------------------------------
VlSfdBase::VlSfdBase() : vl_ttl(0), vl_id(0xFFFFFFFFu)
{
    SetTag(PX_TAG('S', 'F', 'D', 'B'));
    // Registration happens while the base is being built and also assigns the id; without a
    // server, or with a full table, the object is marked as failed.
    if (!VlSfdSystemAddInstance(this)) SetError();
}

VlSfdBase::~VlSfdBase()
{
    // A value of 0 or more means the object is being deleted before _decreaseTTL found it due.
    if (vl_ttl >= 0) PxErrorPrint("[vlsfd]war: TTL doesn't pass.<%d>", vl_ttl);
    VlSfdSystemRemoveInstance(this);
}

// Does not free the object: it stops playback, then releases the textures, and sets the mark that
// lets the server count down and delete it later.
void VlSfdBase::Destroy()
{
    PlayStop();
    DestroyTexture();
    SetUserStatus(VLSFD_STATUS_DESTROYED);
}

PxBool VlSfdBase::_decreaseTTL()
{
    // A time to live already below 0 is due; the lowest one has nothing below it.
    if (CheckUserStatus(VLSFD_STATUS_DESTROYED) && vl_ttl >= 0) --vl_ttl;
    return vl_ttl < 0 ? PX_TRUE : PX_FALSE;
}

void VlSfdBase::ShowBaseInfo() const
{
    PxLogPrint("\n[vlsfd]-- base.");
    PxLogPrint("\tID  ... %u", vl_id);
    PxLogPrint("\tTTL ... %d", vl_ttl);
    PxLogPrint("--");
}

// ---- server ----------------------------------------------------------------------------------------
VlSfdServer::VlSfdServer(PxFloat32 vhz, PxUint32 cycle) : vl_num_ins(VLSFD_MAX_INSTANCE), vl_ins{}, vl_next_id(0)
{
    SetTag(PX_TAG('S', 'F', 'D', 'S'));
    MwsfdInitPrm prm{};
    prm.vhz = vhz;
    prm.disp_cycle = PxSint32(cycle);
    prm.disp_latency = 2;
    prm.dec_svr = MWSFD_DEC_SVR_IDLE;   // the kit decodes in its idle server
    mwPlyInitSfdFx(&prm);
    mwPlySetTimerCh(1);
    PxLogPrint("\n[vlsfd]-- system.");
    PxLogPrint("\tV-Sync Hz       ... %.3f", double(vhz));
    PxLogPrint("\tV-Sync Cycle    ... %d", PxSint32(cycle));
    PxLogPrint("\trender laytency ... %d", 2);
    PxLogPrint("\ttimer channel   ... %d", mwPlyGetTimerCh());
    PxLogPrint("--");
    // Set last, since VlSfdSystemSetup throws away a server that is not ready.
    SetReady();
}

VlSfdServer::~VlSfdServer()
{
    // An instance its owner never destroyed would never run out of time:
    // it is destroyed here, reported, and drained with the others.
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        VlSfdBase* ins = vl_ins[i];
        if (ins && !ins->CheckError() && !ins->CheckUserStatus(VLSFD_STATUS_DESTROYED)) {
            PxErrorPrint("[vlsfd]war: VlSfdBase has not been destroyed.<id=%u>", ins->GetId());
            ins->Destroy();
        }
    }
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        // Runs Main between countdown steps, as Exec would over several frames. The slot is read
        // again each round because deletion clears it, which ends the loop; instances in error are
        // left for the report below.
        while (vl_ins[i] && !vl_ins[i]->CheckError()) {
            VlSfdBase* ins = vl_ins[i];
            if (ins->_decreaseTTL()) delete ins;
            else ins->Main();
        }
    }
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        if (vl_ins[i]) PxErrorPrint("[vlsfd]err: VlSfdBase has not been deleted.");
    }
    // Comes after the drain, because the instances' Main and destructors run until then and may
    // still need the kit.
    mwPlyFinishSfdFx();
}

void VlSfdServer::Exec()
{
    if (!_usable()) return;
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        VlSfdBase* ins = vl_ins[i];
        if (!ins) continue;
        // The countdown comes before the error test, so a destroyed instance in error is still
        // deleted. Clearing a slot moves no other entry, which keeps the loop index valid.
        if (ins->_decreaseTTL()) delete ins;   // its destructor clears the slot
        else if (!ins->CheckError()) ins->Main();
    }
}

PxBool VlSfdServer::AddInstance(VlSfdBase* instance)
{
    if (!_usable() || !instance) return PX_FALSE;
    // The whole table is searched for a duplicate first, since a free slot may lie ahead of the
    // existing entry; a repeat keeps its id and counts as success.
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        if (vl_ins[i] == instance) {
            PxErrorPrint("[vlsfd]war: registered twice.");
            return PX_TRUE;
        }
    }
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        if (vl_ins[i]) continue;
        vl_ins[i] = instance;
        // Slots are reused but ids count upward, so the id of a deleted instance does not match
        // its successor's until the 32-bit counter wraps.
        instance->SetId(vl_next_id++);
        return PX_TRUE;
    }
    PxErrorPrint("[vlsfd]err: cannot registe.");
    return PX_FALSE;
}

PxBool VlSfdServer::RemoveInstance(VlSfdBase* instance)
{
    if (!_usable() || !instance) return PX_FALSE;
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        if (vl_ins[i] == instance) {
            // Only forgets the pointer; deleting the object is up to the caller.
            vl_ins[i] = nullptr;
            return PX_TRUE;
        }
    }
    return PX_FALSE;
}

PxBool VlSfdServer::IsExistInstance(PxUint32 id) const
{
    if (!_usable()) return PX_FALSE;
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        if (vl_ins[i] && vl_ins[i]->GetId() == id) return PX_TRUE;
    }
    return PX_FALSE;
}

PxBool VlSfdServer::IsExistInstance() const
{
    if (!_usable()) return PX_FALSE;
    for (PxUint32 i = 0; i < vl_num_ins; ++i) {
        if (vl_ins[i]) return PX_TRUE;
    }
    return PX_FALSE;
}

// ---- C interface --------------------------------------------------------------------------------------
PxBool VlSfdSystemSetup(PxFloat32 vhz, PxUint32 cycle)
{
    // A second setup is refused and leaves the running server as it is.
    if (s_server) return PX_FALSE;
    s_server = new VlSfdServer(vhz, cycle);
    if (s_server->CheckError() || !s_server->CheckReady()) {
        delete s_server;
        s_server = nullptr;
        return PX_FALSE;
    }
    return PX_TRUE;
}

void VlSfdSystemFinish()
{
    if (!s_server) return;
    delete s_server;   // instances it drains still find it
    s_server = nullptr;
}

void VlSfdSystemServer()
{
    if (s_server) s_server->Exec();
}

// Without a server this returns false, which the base constructor turns into an error state.
PxBool VlSfdSystemAddInstance(VlSfdBase* instance) { return s_server ? s_server->AddInstance(instance) : PX_FALSE; }

void VlSfdSystemRemoveInstance(VlSfdBase* instance)
{
    if (s_server) s_server->RemoveInstance(instance);
}

PxBool VlSfdIsExistInstance(PxUint32 id) { return s_server ? s_server->IsExistInstance(id) : PX_FALSE; }
PxBool VlSfdIsExistInstance() { return s_server ? s_server->IsExistInstance() : PX_FALSE; }
