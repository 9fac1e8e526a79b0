// The emitter runtime: composites (one running effect), emitters and the
// common object update (inheritance matrix, tracks, acceleration), frame
// emitters counting births from an attribute's emission cycle, lifespans,
// emit-out, reset and repeat.
// Sections: [kind tables] [objects] [frame emitters] [emitters] [composites]
#include "npParticle.h"
#include "npParticle_local.h"

#include "PxError.h"
#include "PxMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// ---- module state ----
npU32 s_dropped = 0;         // births refused for an empty subject pool
bool  s_reported = false;    // the shortage was reported; cleared by a birth

// ---- [kind tables] ---------------------------------------------------------------
using CreateFunc = npU32 (*)(const npPARTICLEATTRIBUTE*, npPARTICLEEMITTER*, npPARTICLESUBJECT**);
using UpdateFunc = void (*)(npPARTICLECOMPOSITE*, npPARTICLESUBJECT*, unsigned);
using ReleaseFunc = void (*)(npPARTICLESUBJECT*);
// The three tables share the index that Kind returns, 0 for emitters and 1 for quads, so their
// entries must stay in the same order.
constexpr CreateFunc  kCreate[2] = {&npParticleCreateEmitter, &npParticleCreateQuadSurface};
constexpr UpdateFunc  kUpdate[2] = {&npParticleUpdateEmitter, &npParticleUpdateQuadSurface};
constexpr ReleaseFunc kRelease[2] = {&npParticleReleaseEmitter, &npParticleReleaseQuadSurface};

// Every type other than NP_NODE_QUAD is handled as an emitter.
npU32 Kind(npSTATE type) { return type == NP_NODE_QUAD ? 1 : 0; }

// Count of births refused with one report a shortage.
void DropBirths(npU32 count)
{
    // The total grows on every refusal, but the message is printed once until a successful birth
    // clears s_reported; otherwise an exhausted pool would print on each update.
    s_dropped += count;
    if (!s_reported) {
        PxErrorPrint("npParticle: the subject pool is empty; new particles are dropped");
        s_reported = true;
    }
}

}  // namespace

PxAngle npParticleDegreeToAngle(npFLOAT degrees) { return npparticle::DegreeToAngle(degrees); }

npU32 npParticleDroppedBirths() { return s_dropped; }

// ---- [objects] --------------------------------------------------------------------
void npParticleSetupObject(npPARTICLEOBJECT* o, npPARTICLEEMITTER* parent, const npPARTICLEATTRIBUTE* attr)
{
    o->m_nLocalFrame = 0;
    // Only these two bits are cleared. Other state bits survive, so whoever takes a fresh subject
    // must zero the state first, as the create functions here do.
    o->Node.Object.m_nState &= ~(NP_STATE_FINISHED | NP_STATE_EMITOUT);
    // The links have to be cleared before the push below, which hooks the node into the parent's
    // child list.
    o->Node.m_pParent = o->Node.m_pSibling = o->Node.m_pChild = nullptr;
    o->m_pAttr = attr;
    o->m_nLifespan = attr->m_nLifespan;
    // The random part is truncated and the draw stays below 1, so a lifespan of 60 with a range of
    // 10 gives 60 to 69, never 70. The sum is made in 64 bits and clamped, so extreme file values
    // cannot wrap.
    if (attr->m_nLiferange != 0)
        o->m_nLifespan = npParticleClampS32(int64_t(o->m_nLifespan) +
                                            npParticleTrunc(double(npParticleRandom()) * attr->m_nLiferange));
    PxMatrixUnit(o->m_matOrigin);
    if (parent) {
        const PxMatrix& pw = parent->Object.m_matGlobal;
        // With any inheritance flag the object starts from the parent's whole matrix; without one
        // it takes only the parent's position and keeps unit axes.
        if (attr->Node.Object.m_nState & NP_ATTR_INHERIT_ANY) {
            o->m_matOrigin = pw;
        } else {
            o->m_matOrigin.m[12] = pw.m[12];
            o->m_matOrigin.m[13] = pw.m[13];
            o->m_matOrigin.m[14] = pw.m[14];
        }
        npParticlePushNode(&parent->Object.Node, &o->Node);
    }
    o->m_matGlobal = o->m_matOrigin;
    npParticleSetupTransformFVEC3(&o->m_vecTrans, &attr->Translate);
    npParticleSetupTransformFVEC3(&o->m_vecRot, &attr->Rotate);
    npParticleSetupTransformFVEC3(&o->m_vecScale, &attr->Scale);
    // The tracks run over the lifespan drawn for this object, not the attribute's base value, so
    // two objects of one attribute can have tracks of different length.
    o->m_vecTrans.m_nFrameLength = o->m_vecRot.m_nFrameLength = o->m_vecScale.m_nFrameLength = o->m_nLifespan;
    o->m_vecVel = {0, 0, 0, 0};
    o->m_vecAcc = {0, 0, 0, 0};
}

// A fixed track counts its own time here: a caller may update an object on
// its own, without its age.
void npParticleUpdateObject(npPARTICLEOBJECT* o, unsigned step)
{
    npparticle::UpdateObject<npparticle::Count::Own>(o, step);
}

// ---- [frame emitters] ---------------------------------------------------------------
void npParticleSetupConstantEmit(npPARTICLEFRAMEEMIT* fe)
{
    // Here m_nRate is not the attribute's rate but the number of births already given in the
    // current period, and m_nInterval is the wait still to pass. An interval of 0 holds nothing
    // back once a step of 1 or more arrives.
    const npPARTICLEFRAMECYCLE& cyc = fe->m_pAttr->Cycle;
    auto& c = fe->Style.Constant;
    c.m_nCycle = cyc.m_nCycle;
    c.m_nRate = 0;
    c.m_nInterval = 0;
    if (cyc.Style.Constant.m_bDelay) {
        c.m_nInterval = cyc.Style.Constant.m_nInterval;
        if (cyc.Style.Constant.m_nRange != 0)
            c.m_nInterval = npParticleClampS32(int64_t(c.m_nInterval) +
                                               npParticleTrunc(double(npParticleRandom()) * cyc.Style.Constant.m_nRange));
    }
    fe->m_nLocalFrame = 0;
}

void npParticleSetupSequenceEmit(npPARTICLEFRAMEEMIT* fe)
{
    fe->Style.Sequence.m_nCycle = fe->m_pAttr->Cycle.m_nCycle;
    // A step of -1 tells the counting function to load the first key's wait on its first call.
    fe->Style.Sequence.m_nStep = -1;
    fe->m_nLocalFrame = 0;
}

// Returns the head of the list, which changes when fe was first, so the caller must store it. fe
// is only unlinked, not released, and a node that is not in the list leaves it unchanged.
npPARTICLEFRAMEEMIT* npParticleRemoveFrameEmit(npPARTICLEFRAMEEMIT* list, npPARTICLEFRAMEEMIT* fe)
{
    npPARTICLEFRAMEEMIT** link = &list;
    while (*link && *link != fe) link = &(*link)->m_pNext;
    if (*link) *link = fe->m_pNext;
    return list;
}

namespace {
npU32 Clamp(int64_t n) { return n <= 0 ? 0 : n > 0x7FFFFFFF ? 0x7FFFFFFFu : npU32(n); }
}  // namespace

// R particles spread evenly over each period of L units (spread mode), or
// emitted over one period that is followed by a delay (period mode).
npU32 npParticleCountConstantEmitObject(npPARTICLEFRAMEEMIT* fe, unsigned step)
{
    const npPARTICLEFRAMECYCLE& cyc = fe->m_pAttr->Cycle;
    auto& c = fe->Style.Constant;
    const int64_t R = cyc.m_nRate, L = cyc.m_nLength, D = cyc.Style.Constant.m_nInterval,
                  X = cyc.Style.Constant.m_nRange;
    // The finished mark is how the owning emitter learns to drop this frame emitter. The test also
    // keeps a length of 0 away from the divisions below.
    if (c.m_nCycle == 0 || R == 0 || L == 0) {
        fe->Style.Object.m_nState |= NP_STATE_FINISHED;
        return 0;
    }
    // With a wait of 5 and steps of 1, five calls return 0 and the sixth goes on. The step that
    // ends the wait then counts in full; -1 marks that no wait is pending.
    if (c.m_nInterval >= 0) {
        c.m_nInterval = npParticleClampS32(int64_t(c.m_nInterval) - step);
        if (c.m_nInterval >= 0) return 0;
        c.m_nInterval = -1;
    }
    int64_t t = int64_t(step) + fe->m_nLocalFrame;
    int64_t result;
    const bool spread = !cyc.Style.Constant.m_bEach || (D == 0 && X == 0);
    // q is the number of births due since the period began, and the births already given are
    // subtracted from it. With R = 3, L = 300, local frame 290, 3 births given and a step of 50, t
    // = 340 and q = (1020 + 200) / 300 = 4, so one is born. One period has passed, so the count
    // carried over is 4 - 3 = 1 and the local frame becomes 40.
    if (spread) {
        const int64_t p = t / L;
        const int64_t q = (t * R + L - 100) / L;
        result = q - c.m_nRate;
        // A cycle of -1 repeats without end. A finite one loses each completed period, and the
        // finished mark is set by the call after it reaches 0, so the births of this call are
        // still returned.
        if (c.m_nCycle == -1) {
            c.m_nRate = npParticleClampS32(q - R * p);
        } else {
            c.m_nRate = npParticleClampS32(q - R * std::min<int64_t>(p, int64_t(c.m_nCycle) - 1));
            c.m_nCycle = npParticleClampS32(std::max<int64_t>(0, int64_t(c.m_nCycle) - p));
        }
        fe->m_nLocalFrame = npParticleClampS32(t - L * p);
    } else {
        if (t < L) {
            fe->m_nLocalFrame = npS32(t);
        } else {
            if (X != 0) c.m_nInterval = npParticleClampS32(D + npParticleTrunc(double(npParticleRandom()) * X));
            // Time beyond the period's end is dropped: a long step gives only what this period
            // still owes, and the next one starts from 0.
            t = L;
            fe->m_nLocalFrame = 0;
            if (c.m_nCycle != -1) c.m_nCycle = c.m_nCycle > 0 ? c.m_nCycle - 1 : 0;
        }
        const int64_t q = (t * R + L - 100) / L;
        result = q - c.m_nRate;
        // A local frame of 0 means the period has just closed, so its birth count must not be
        // carried into the next one.
        c.m_nRate = fe->m_nLocalFrame == 0 ? 0 : npParticleClampS32(q);
    }
    return Clamp(result);
}

// Keys of a count and a wait; a key fires once its wait has passed.
npU32 npParticleCountSequenceEmitObject(npPARTICLEFRAMEEMIT* fe, unsigned step)
{
    const npPARTICLESEQCYCLE& seq = fe->m_pAttr->Cycle.Style.Sequence;
    auto& s = fe->Style.Sequence;
    const npS32 keys = npS32(seq.m_nKeys);
    if (s.m_nCycle == 0 || keys == 0 || !seq.m_pKeyFrames) {
        fe->Style.Object.m_nState |= NP_STATE_FINISHED;
        return 0;
    }
    // Covers both the start value of -1 and an index outside the keys.
    if (s.m_nStep < 0 || s.m_nStep >= keys) {
        fe->m_nLocalFrame = seq.m_pKeyFrames[0].Unit.m_nFrame;
        s.m_nStep = 0;
    }
    // The local frame counts down here, unlike in the constant style: it is the wait left before
    // the current key, and a value of 0 or below fires it.
    fe->m_nLocalFrame = npParticleClampS32(int64_t(fe->m_nLocalFrame) - step);
    if (fe->m_nLocalFrame > 0) return 0;
    int64_t result = 0;
    // The running total is capped far above what Clamp lets through, so the additions cannot
    // overflow.
    const auto add = [&result](int64_t n) { result = std::min<int64_t>(result + n, int64_t(1) << 40); };
    const auto capped = [](int64_t n) { return std::min<int64_t>(n, int64_t(1) << 24); };   // result saturates anyway
    int  wraps = 0;
    bool last = false;   // a repetition of no time: stop once its first key's wait is added
    for (;;) {
        add(seq.m_pKeyFrames[s.m_nStep].Style.m_vecUValue.x);
        if (++s.m_nStep >= keys) {
            s.m_nStep = 0;
            // The last repetition returns at once; the next call finds a cycle of 0 and sets the
            // finished mark.
            if (s.m_nCycle != -1 && --s.m_nCycle <= 0) {
                s.m_nCycle = 0;
                return Clamp(result);
            }
            // Back at key 0 with time still owed: every whole repetition the
            // debt covers fires at once. A repetition of no time (waits
            // summing to 0 or less) fires once an update instead of for ever.
            if (wraps++ > 0) {
                // Once the jump below has been made, less than one whole repetition is owed if the
                // waits sum to more than 0. A second wrap therefore means waits summing to 0 or
                // less, which would loop for ever.
                last = true;
            } else {
                // Waits may be negative, so top holds the largest running sum: a repetition fires
                // whole only if the debt reaches that far. Take waits 10 and 20 with counts 2 and
                // 3, endless, and a first step of 100. The first pass gives 5 and leaves a debt of
                // 70, so owed = 40 and n = 40 / 30 + 1 = 2 repetitions add 10. The debt of 10 left
                // fires key 0 once more, making 17.
                int64_t wait = 0, top = INT64_MIN, count = 0;
                for (npS32 k = 0; k < keys; ++k) {
                    wait += seq.m_pKeyFrames[k].Unit.m_nFrame;
                    top = std::max(top, wait);
                    count += seq.m_pKeyFrames[k].Style.m_vecUValue.x;
                }
                const int64_t owed = -int64_t(fe->m_nLocalFrame) - top;   // a whole repetition fires while >= 0
                if (wait > 0 && owed >= 0) {
                    const int64_t n = owed / wait + 1;
                    // A finite cycle cannot give more repetitions than it has left.
                    if (s.m_nCycle != -1 && n >= s.m_nCycle) {
                        add(capped(s.m_nCycle) * count);
                        s.m_nCycle = 0;
                        return Clamp(result);
                    }
                    add(capped(n) * count);
                    if (s.m_nCycle != -1) s.m_nCycle = npS32(s.m_nCycle - n);
                    fe->m_nLocalFrame = npParticleClampS32(int64_t(fe->m_nLocalFrame) + n * wait);
                }
            }
        }
        // The next wait is added to the overshoot, not set in its place, so late updates do not
        // delay the following keys.
        fe->m_nLocalFrame = npParticleClampS32(int64_t(fe->m_nLocalFrame) + seq.m_pKeyFrames[s.m_nStep].Unit.m_nFrame);
        if (fe->m_nLocalFrame > 0 || last) break;
    }
    return Clamp(result);
}

npU32 npParticleCountFrameEmitObject(npPARTICLEFRAMEEMIT* fe, unsigned step)
{
    return fe->Style.Object.m_nType == NP_CYCLE_SEQUENCE ? npParticleCountSequenceEmitObject(fe, step)
                                                         : npParticleCountConstantEmitObject(fe, step);
}

// ---- [emitters] ---------------------------------------------------------------------
npU32 npParticleSetupEmitter(npPARTICLEEMITTER* e, npPARTICLEEMITTER* parent, const npPARTICLEEMITCYCLE* attr)
{
    npParticleSetupObject(&e->Object, parent, attr);
    // The old list is dropped without being released, so an emitter that is set up again must go
    // through npParticleEmitOutObject first, as the reset does.
    e->m_pFirst = nullptr;
    // Each child of the attribute gets its own frame emitter, linked in front, so the list runs in
    // reverse order of the children. When one cannot be had, those made so far stay linked and go
    // when the emitter is released.
    for (const npPARTICLENODE* child = attr->Node.m_pChild; child; child = child->m_pSibling) {
        npPARTICLEFRAMEEMIT* fe = nullptr;
        if (npParticleCreateFrameEmit(reinterpret_cast<const npPARTICLEATTRIBUTE*>(child), &fe) != NP_OK)
            return NP_ERR_EMPTY;
        fe->m_pNext = e->m_pFirst;
        e->m_pFirst = fe;
    }
    return NP_OK;
}

npU32 npParticleCreateEmitter(const npPARTICLEATTRIBUTE* attr, npPARTICLEEMITTER* parent, npPARTICLESUBJECT** out)
{
    npPARTICLESUBJECT* s = nullptr;
    if (npParticleCreateSubject(&s) != NP_OK) return NP_ERR_EMPTY;
    s->Object.Node.Object.m_nType = NP_NODE_EMITTER;
    // A subject from the pool may still hold its last user's state, and the set-up clears only two
    // of its bits.
    s->Object.Node.Object.m_nState = 0;
    npParticleSetupEmitter(&s->Emitter, parent, attr);   // a child emitter keeps the frame emitters it got
    *out = s;
    return NP_OK;
}

// Ends further births only; particles already born live on.
void npParticleEmitOutObject(npPARTICLEEMITTER* e)
{
    while (npPARTICLEFRAMEEMIT* fe = e->m_pFirst) {
        e->m_pFirst = fe->m_pNext;
        npParticleReleaseFrameEmit(fe);
    }
}

void npParticleClearChildObject(npPARTICLEEMITTER* e)
{
    while (npPARTICLENODE* child = e->Object.Node.m_pChild) {
        kRelease[Kind(child->Object.m_nType)](reinterpret_cast<npPARTICLESUBJECT*>(child));
        // Guarantees progress: if the release left the child at the head, it is unlinked here, or
        // the loop would meet it again.
        if (e->Object.Node.m_pChild == child) npParticlePopNode(child);
    }
}

// Releases the whole subtree, since clearing the children calls back into this function for nested
// emitters.
void npParticleReleaseEmitter(npPARTICLESUBJECT* s)
{
    npParticleEmitOutObject(&s->Emitter);
    npParticleClearChildObject(&s->Emitter);
    npParticleReleaseSubject(s);
}

// One step runs in a fixed order: age, own matrix, births, then children. Births need the matrix
// of this step because a new object copies its origin from it. The function only marks its subject
// finished; releasing it is left to the parent's loop or, for the root, to the composite.
void npParticleUpdateEmitter(npPARTICLECOMPOSITE* c, npPARTICLESUBJECT* subject, unsigned step)
{
    npPARTICLEEMITTER* e = &subject->Emitter;
    npPARTICLEOBJECT* o = &e->Object;
    o->m_nLocalFrame = npParticleClampS32(int64_t(o->m_nLocalFrame) + step);
    // The age must exceed the lifespan: with 60, the emitter still updates at age 60 and finishes
    // at 61 in unit steps. Only attributes marked mortal end this way.
    if ((o->m_pAttr->Node.Object.m_nState & NP_ATTR_MORTAL) && o->m_nLocalFrame > o->m_nLifespan) {
        o->Node.Object.m_nState |= NP_STATE_FINISHED;
        return;
    }
    npparticle::UpdateObject<npparticle::Count::Age>(o, step);

    // Local transform: scale, then Z, X, Y rotation, then translation.
    const npFVECTOR& t = o->m_vecTrans.m_vecFValue;
    const npFVECTOR& r = o->m_vecRot.m_vecFValue;
    const npFVECTOR& sc = o->m_vecScale.m_vecFValue;
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixTranslateXYZ(m, t.x, t.y, t.z);
    PxMatrixRotateZXY(m, npParticleDegreeToAngle(r.x), npParticleDegreeToAngle(r.y), npParticleDegreeToAngle(r.z));
    PxMatrixScaleXYZ(m, sc.x, sc.y, sc.z);
    PxMatrixMul(o->m_matGlobal, m);
    // The offset is added after the multiplication, so the local rotation and scale neither turn
    // nor stretch it.
    o->m_matGlobal.m[12] += o->m_vecAcc.x;
    o->m_matGlobal.m[13] += o->m_vecAcc.y;
    o->m_matGlobal.m[14] += o->m_vecAcc.z;

    // The root's state is tested, not the emitter's own, so one mark on the composite stops births
    // in every emitter of the tree as it is updated.
    if (c->Root.Object.Node.Object.m_nState & NP_STATE_EMITOUT) {
        npParticleEmitOutObject(e);
    } else {
        npPARTICLEFRAMEEMIT* fe = e->m_pFirst;
        while (fe) {
            // Read ahead, because fe may be released at the end of this pass.
            npPARTICLEFRAMEEMIT* next = fe->m_pNext;
            const npU32 count = npParticleCountFrameEmitObject(fe, step);
            const CreateFunc create = kCreate[Kind(fe->m_pAttr->Node.Object.m_nType)];
            for (npU32 i = 0; i < count; ++i) {
                npPARTICLESUBJECT* child = nullptr;
                if (create(fe->m_pAttr, e, &child) != NP_OK) {
                    // If the third of 5 births fails, i is 2 and 3 births are counted as dropped.
                    DropBirths(count - i);   // the rest of this step's count is lost
                    break;
                }
                s_reported = false;
            }
            if (fe->Style.Object.m_nState & NP_STATE_FINISHED) {
                e->m_pFirst = npParticleRemoveFrameEmit(e->m_pFirst, fe);
                npParticleReleaseFrameEmit(fe);
            }
            fe = next;
        }
    }

    // Newest first: what was just born moves with the whole step.
    npPARTICLENODE* child = o->Node.m_pChild;
    while (child) {
        // Neighbouring quads are handed over together; the loop goes on from the node that comes
        // back.
        if (child->Object.m_nType == NP_NODE_QUAD) {
            child = npparticle::UpdateQuadRun(c, child, step);
            continue;
        }
        // Taken before the update, since a finished child is released below and its links can no
        // longer be relied on.
        npPARTICLENODE* next = child->m_pSibling;
        auto* cs = reinterpret_cast<npPARTICLESUBJECT*>(child);
        const npU32 kind = Kind(child->Object.m_nType);
        kUpdate[kind](c, cs, step);
        if (child->Object.m_nState & NP_STATE_FINISHED) kRelease[kind](cs);
        child = next;
    }
    // An emitter with nothing alive and nothing left to emit is finished even if it is not mortal.
    // A parent emitter sees the mark right after this call and releases it in the same step.
    if (!o->Node.m_pChild && !e->m_pFirst) o->Node.Object.m_nState |= NP_STATE_FINISHED;
}

// ---- [composites] ------------------------------------------------------------------------
npU32 npParticleCreateComposite(const npPARTICLEEMITCYCLE* root, npPARTICLECOMPOSITE** out)
{
    npPARTICLESUBJECT* s = nullptr;
    if (npParticleCreateSubject(&s) != NP_OK) return NP_ERR_EMPTY;
    npPARTICLECOMPOSITE* c = &s->Composite;
    c->m_vecScale = {1, 1, 1, 1};
    c->m_vecTrans = {0, 0, 0, 0};
    c->Root.Object.Node.Object.m_nState = 0;
    c->Root.Object.Node.Object.m_nType = NP_NODE_EMITTER;
    c->m_nStack = 0;
    *out = c;
    // The composite is handed out before this call, so on an error the caller still holds it and
    // has to release it.
    const npU32 result = npParticleSetupEmitter(&c->Root, nullptr, root);
    PxMatrixUnit(c->Root.Object.m_matGlobal);
    return result;
}

void npParticleUpdateComposite(npPARTICLECOMPOSITE* c, unsigned step)
{
    // Done before the early return, so a finished composite or a step of 0 keeps nothing stacked
    // by the previous update.
    c->m_nStack = 0;
    // A reference, because the update below changes the state and the later tests must see the new
    // bits.
    npSTATE& state = c->Root.Object.Node.Object.m_nState;
    if ((state & NP_STATE_FINISHED) || step == 0) return;
    npParticleUpdateEmitter(c, reinterpret_cast<npPARTICLESUBJECT*>(c), step);
    if (!(state & NP_STATE_FINISHED)) return;
    // A mortal root can finish while frame emitters and children remain, so both are released
    // here. The composite itself stays with its owner.
    npParticleEmitOutObject(&c->Root);
    npParticleClearChildObject(&c->Root);
    // A composite told to emit out does not start again, even with the repeat bit set.
    if ((state & NP_STATE_REPEAT) && !(state & NP_STATE_EMITOUT)) npParticleResetComposite(c);
}

void npParticleResetComposite(npPARTICLECOMPOSITE* c)
{
    npParticleEmitOutObject(&c->Root);
    npParticleClearChildObject(&c->Root);
    // Saved because the set-up writes a unit matrix to a root, which has no parent; the copy is
    // put back afterwards.
    const PxMatrix world = c->Root.Object.m_matGlobal;
    npSTATE& state = c->Root.Object.Node.Object.m_nState;
    // Only the repeat bit outlives a reset, so an earlier emit-out or finished mark does not stop
    // the new run.
    state &= NP_STATE_REPEAT;
    npParticleSetupEmitter(&c->Root, nullptr, c->Root.Object.m_pAttr);
    c->Root.Object.m_matGlobal = world;
    c->m_nStack = 0;
}

void npParticleReleaseComposite(npPARTICLECOMPOSITE* c)
{
    if (!c) return;
    npParticleEmitOutObject(&c->Root);
    npParticleClearChildObject(&c->Root);
    // The composite occupies a block of the subject pool, so it goes back there, after its frame
    // emitters and children have been returned.
    npParticleReleaseSubject(reinterpret_cast<npPARTICLESUBJECT*>(c));
}
