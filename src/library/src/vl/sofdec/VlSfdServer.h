// The movie library's spine: one process-wide server that sets up the
// kit's movie layer, keeps up to 16 live movie instances, steps each once
// per frame and deletes an instance some turns after its owner let go of it
// (so the kit and the GPU are done with its buffers and textures).
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

constexpr PxUint32 VLSFD_MAX_INSTANCE = 16;
constexpr PxUint16 VLSFD_STATUS_DESTROYED = 0x8000;   // user bit: marked by Destroy, never cleared

class VlSfdBase : public PxBase {
public:
    VlSfdBase();            // registers with the server; Error when refused
    ~VlSfdBase() override;  // warns when deleted before its time to live ran out
    VlSfdBase(const VlSfdBase&) = delete;
    VlSfdBase& operator=(const VlSfdBase&) = delete;

    // Stops playback, releases the textures and hands the object to the server.
    virtual void Destroy();
    virtual void DestroyTexture() = 0;
    virtual void Main() = 0;
    virtual void PlayStop() = 0;

    void     SetTTL(PxSint32 ttl) { vl_ttl = ttl; }
    PxSint32 GetTTL() const { return vl_ttl; }
    PxBool   _decreaseTTL();   // 1 when the time to live has run out
    void     SetId(PxUint32 id) { vl_id = id; }
    PxUint32 GetId() const { return vl_id; }
    void     ShowBaseInfo() const;

private:
    PxSint32 vl_ttl;   // server turns left after Destroy
    PxUint32 vl_id;    // 0xFFFFFFFF until registered
};

class VlSfdServer : public PxBase {
public:
    VlSfdServer(PxFloat32 vhz, PxUint32 cycle);
    ~VlSfdServer() override;   // drains marked instances, then finishes the kit's movie layer
    VlSfdServer(const VlSfdServer&) = delete;
    VlSfdServer& operator=(const VlSfdServer&) = delete;

    void   Exec();
    PxBool AddInstance(VlSfdBase* instance);
    PxBool RemoveInstance(VlSfdBase* instance);
    PxBool IsExistInstance(PxUint32 id) const;
    PxBool IsExistInstance() const;

private:
    PxBool _usable() const { return !CheckError() && CheckReady(); }

    PxUint32   vl_num_ins;
    VlSfdBase* vl_ins[VLSFD_MAX_INSTANCE];
    PxUint32   vl_next_id;
};

PxBool VlSfdSystemSetup(PxFloat32 vhz, PxUint32 cycle);
void   VlSfdSystemFinish();
void   VlSfdSystemServer();
PxBool VlSfdSystemAddInstance(VlSfdBase* instance);
void   VlSfdSystemRemoveInstance(VlSfdBase* instance);
PxBool VlSfdIsExistInstance(PxUint32 id);
PxBool VlSfdIsExistInstance();
