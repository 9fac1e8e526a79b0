// Movie clips: building, initialisation, the per-frame advance with its jump
// queue and frame actions, display objects of the slots, attached objects,
// reset and release; and the posture and matrix conversions.
// Sections: [postures] [build] [frames] [variables] [display objects] [attached] [reset and release]
#include "zelMovieClip.h"

#include "zelAction.h"
#include "zelBuild.h"
#include "zelDefined.h"
#include "zelRender.h"
#include "zelScriptObject.h"

#include <algorithm>
#include <cmath>

namespace zel {

// ---- [postures] -------------------------------------------------------------------------------

namespace {

// Turns a tag stream into a running clip and steps it frame by frame. Building binds a Sequence,
// sets up the script variables, queues frame 0 and fills the display slots. Play then takes frames
// from the jump queue, runs their actions, which may queue further frames, and draws the result. A
// root clip releases its sequence in Free; a child borrows one through BuildChild. Objects
// attached at run time are kept by depth, and their entries outlive a removal while that set is
// being drawn.
fix32 Fix(float v) { return zel_FloatToInt(v); }

}  // namespace

void posture_ToMatrix(const POSTURE& p, MATRIX& m)
{
    // Scale and rotation go to 16.16 fixed point and translation to twentieths: sx 2 with cosv 1
    // hands 131072 to Fix, and tx 3 hands it 60.
    m._11 = Fix(p.sx * p.cosv * 65536.0f);
    m._21 = Fix(p.sx * p.sinv * 65536.0f);
    m._12 = Fix(-p.sinv * p.sy * 65536.0f);
    m._22 = Fix(p.sy * p.cosv * 65536.0f);
    m._13 = Fix(p.tx * 20.0f);
    m._23 = Fix(p.ty * 20.0f);
}

float matGetSx(const MATRIX& m)
{
    // The x scale is the length of the first column, so rotation drops out: entries worth 3.0 and
    // 4.0 give 5. The result is never negative.
    const float a = float(m._11) / 65536.0f, b = float(m._21) / 65536.0f;
    return std::sqrt(a * a + b * b);
}

float matGetSy(const MATRIX& m)
{
    const float a = float(m._12) / 65536.0f, b = float(m._22) / 65536.0f;
    return std::sqrt(a * a + b * b);
}

void matrix_ToPosture(const MATRIX& m, POSTURE& p)
{
    p.tx = float(m._13) / 20.0f;
    p.ty = float(m._23) / 20.0f;
    p.sx = matGetSx(m);
    p.sy = matGetSy(m);
    // The angle comes from the first column alone. With a zero x scale there is nothing to divide
    // by, and p keeps the sine and cosine it came in with, so p must be initialised beforehand.
    if (p.sx != 0) {
        p.sinv = float(m._21) / (p.sx * 65536.0f);
        p.cosv = float(m._11) / (p.sx * 65536.0f);
    }
}

void posture_Concat(POSTURE& ab, const POSTURE& a, const POSTURE& b)
{
    // Adding angles through atan2 gives a sine and cosine of unit length again: 30 and 60 degrees
    // make sinv 1, cosv 0. The translations below simply add, neither scaled nor rotated by the
    // other posture.
    const float angle = std::atan2(a.sinv, a.cosv) + std::atan2(b.sinv, b.cosv);
    POSTURE r;
    r.tx = a.tx + b.tx;
    r.ty = a.ty + b.ty;
    r.sx = a.sx * b.sx;
    r.sy = a.sy * b.sy;
    r.sinv = std::sin(angle);
    r.cosv = std::cos(angle);
    ab = r;
}

void matrix_concat(MATRIX& ab, const MATRIX& a, const MATRIX& b)
{
    // Sums wrap in 64 bits (extreme terms from a file may overflow them), then
    // shift arithmetically and keep the low 32 bits.
    auto term = [](fix32 x, fix32 y) { return u64(s64(x)) * u64(s64(y)); };
    // A product of two 16.16 values carries 32 fraction bits, so 16 are dropped: 0x18000 * 0x20000
    // (1.5 * 2.0) is 0x300000000, which becomes 0x30000 (3.0).
    auto low = [](u64 sum) { return fix32(u32(u64(s64(sum) >> 16))); };
    MATRIX r;
    r._11 = low(term(a._11, b._11) + term(a._12, b._21));
    r._12 = low(term(a._11, b._12) + term(a._12, b._22));
    // a's own translation is raised by 65536 to match the products before the shift. With _11 at
    // 2.0, _12 at 0, b._13 = 60 and a._13 = 40 the result is 160, still in twentieths.
    r._13 = low(term(a._11, b._13) + term(a._12, b._23) + term(a._13, 65536));
    r._21 = low(term(a._21, b._11) + term(a._22, b._21));
    r._22 = low(term(a._21, b._12) + term(a._22, b._22));
    r._23 = low(term(a._21, b._13) + term(a._22, b._23) + term(a._23, 65536));
    ab = r;
}

// ---- [build] ----------------------------------------------------------------------------------

bool MovieClip::Build(FILE* file, const std::string& identifer)
{
    // The reader can be local because BuildRoot keeps no pointer to it. The file is not closed
    // here; that stays with the caller.
    FileReader reader(file);
    return BuildRoot(&reader, identifer);
}

bool MovieClip::Build(const void* ptr, unsigned long size, const std::string& identifer)
{
    MemoryReader reader(ptr, size);
    return BuildRoot(&reader, identifer);
}

bool MovieClip::BuildRoot(Reader* reader, const std::string& identifer)
{
    // A clip is built once; Free clears m_sequence, after which it can be built again.
    if (m_sequence) return false;
    ZEL header;
    // On failure the header comes back zeroed with no tags, so the steps below still run and give
    // a clip without content before false is returned.
    const int read = zel_Read2(reader, &header);
    Sequence* seq = seq_Create(nullptr);
    m_parent = nullptr;
    m_sequence = seq;
    m_ownsFile = true;
    seq->shared->zel = header;
    seq->shared->srcName = identifer;
    seq_Build(seq, header.firstTag);
    Init();
    // The tags are needed only up to here. The copy of the header kept in the sequence must lose
    // its pointer too, or GetHeader would hand out freed memory.
    tag_FreeAll(header.firstTag);
    seq->shared->zel.firstTag = nullptr;
    // A stream whose header is wrong leaves an empty clip and reports it.
    return read == 0;
}

bool MovieClip::BuildChild(MovieClip* parent, const Sequence* seq)
{
    // The parent must be set before Init, since InitVariable takes _root and _parent from it.
    // m_ownsFile stays false, so Free leaves the borrowed sequence alone.
    m_parent = parent;
    m_sequence = seq;
    Init();
    return true;
}

void MovieClip::Init()
{
    InitVariable();
    // This clears the whole flag word, so it has to come before SetPlay and SetVisible.
    InitFlags();
    SetPlay(true);
    SetVisible(true);
    GoToFirstFrame();
    CreateSequenceDisplayObject();
}

void MovieClip::InitVariable()
{
    m_localvar.clear();
    const Variable self(static_cast<ASObject*>(new ASSprite(this)));
    SetVariable("this", self);
    if (m_parent) {
        // Relies on the root having set its own variables already; Init ensures this by calling
        // InitVariable before it creates display objects.
        SetVariable("_root", GetRoot()->GetVariable("_root"));
        SetVariable("_parent", m_parent->GetVariable("this"));
    } else {
        SetVariable("_root", self);
    }
}

// ---- [frames] ---------------------------------------------------------------------------------

int MovieClip::FrameCount() const { return m_sequence ? int(m_sequence->frameList.size()) : 0; }

void MovieClip::Play()
{
    // A pending jump replaces the normal step: at frame 4 with 9 queued, this call enters 9 and
    // not 5. A stopped clip still serves its queue and is drawn.
    if (IsPlay() && m_jumpFrames.empty()) AddJumpFrame(m_frame + 1);
    DoFrameActions();
    DrawDisplayList();
}

void MovieClip::DoFrameActions()
{
    // The queue is tested afresh on each pass, so a jump queued by a frame action is entered
    // within the same call.
    while (!m_jumpFrames.empty()) {
        const int frame = FetchJumpFrame();
        if (frame == -1) break;   // a queued -1 ends this call's entering
        SetFrame(frame);
        const Frame* current = GetCurrentFrame();
        if (!current) continue;
        for (ActionTAG* list : current->actionList) action_Do(list, this, nullptr);
    }
}

void MovieClip::AddJumpFrame(int frame)
{
    // Only the front entry is compared: with 3, 5 queued, another 3 is dropped while another 5 is
    // appended.
    if (!m_jumpFrames.empty() && m_jumpFrames.front() == frame) return;
    m_jumpFrames.push_back(frame);
}

int MovieClip::FetchJumpFrame()
{
    if (m_jumpFrames.empty()) return -1;
    const int frame = m_jumpFrames.front();
    m_jumpFrames.pop_front();
    return frame;
}

void MovieClip::GoToFrame(int frame, bool relative)
{
    // The offset counts from the frame being shown, not from queued ones. Unsigned addition avoids
    // signed overflow, and SetFrame clamps the target when it is entered.
    AddJumpFrame(relative ? int(u32(m_frame) + u32(frame)) : frame);
}

void MovieClip::GoToLabel(const std::string& label)
{
    if (!m_sequence) return;
    const int frame = seq_GetLabelFrame(m_sequence, label);
    if (frame >= 0) AddJumpFrame(frame);
}

// The upper limit is one past the last index and marks the ended state. With 3 frames, m_frame may
// be 3: IsEnded is then true and GetCurrentFrame falls back to index 2.
void MovieClip::SetFrame(int frame) { m_frame = std::clamp(frame, 0, FrameCount()); }

const Frame* MovieClip::GetCurrentFrame() const
{
    const int count = FrameCount();
    if (count == 0) return nullptr;
    return &m_sequence->frameList[size_t(m_frame < count ? m_frame : count - 1)];
}

void MovieClip::SetPlay(bool play) { m_flags = play ? u16(m_flags | FLAG_PLAY) : u16(m_flags & ~FLAG_PLAY); }
void MovieClip::SetVisible(bool visible) { m_flags = visible ? u16(m_flags | FLAG_VISIBLE) : u16(m_flags & ~FLAG_VISIBLE); }

MovieClip* MovieClip::GetRoot()
{
    MovieClip* clip = this;
    while (clip->m_parent) clip = clip->m_parent;
    return clip;
}

int MovieClip::Nesting() const
{
    int n = 0;
    for (const MovieClip* clip = m_parent; clip; clip = clip->m_parent) ++n;
    return n;
}

const ZEL* MovieClip::GetHeader() const { return m_sequence ? &m_sequence->shared->zel : nullptr; }

MATRIX MovieClip::GetPostureMatrix() const
{
    MATRIX m;
    posture_ToMatrix(m_posture, m);
    return m;
}

void MovieClip::Render(RenderContext* ctx)
{
    if (ctx && ctx->layer) SetLayerMatrixPosture(ctx->layer->matrix);
    RenderMain(ctx);
}

// Drawing and advancing are one step, so rendering a playing clip twice moves its timeline twice.
void MovieClip::RenderMain(RenderContext*) { Play(); }

// ---- [variables] ------------------------------------------------------------------------------

Variable MovieClip::CallMethod(const std::string& name, const std::vector<Variable>& args)
{
    const Variable self = GetVariable("this");
    if (!self.IsObject() || !self.GetObject()) return Variable();
    return self.GetObject()->CallMethod(name, args, this);
}

void MovieClip::RegisterScriptObject(ASSprite* sprite) { m_scriptObjects.push_back(sprite); }

void MovieClip::UnregisterScriptObject(ASSprite* sprite)
{
    // The last entry fills the gap, so the list keeps no order. A sprite that is not listed is
    // ignored.
    const auto it = std::find(m_scriptObjects.begin(), m_scriptObjects.end(), sprite);
    if (it != m_scriptObjects.end()) {
        *it = m_scriptObjects.back();
        m_scriptObjects.pop_back();
    }
}

// ---- [display objects] ---------------------------------------------------------------------------

DisplayObject* MovieClip::GetDisplayObject(const Layer* layer)
{
    if (layer->display < 0 || size_t(layer->display) >= m_displayList.size()) return nullptr;
    // Layers in different frames may name the same slot; they share one object, and the first
    // layer to reach it supplies the definition, name and clip action.
    if (!m_displayList[size_t(layer->display)]) {
        DefinedObject* object = seq_GetObject(m_sequence, u16(layer->object));
        DisplayObject* display = zel_CreateDisplayObject(object, this, layer->name, layer->clipAction);
        m_displayList[size_t(layer->display)] = display;
    }
    return m_displayList[size_t(layer->display)];
}

void MovieClip::CreateFrameDisplayObject(const Frame& frame)
{
    for (const Layer* layer : frame.layerList) GetDisplayObject(layer);
}

void MovieClip::CreateSequenceDisplayObject()
{
    if (!m_sequence) return;
    // Sizing comes first because GetDisplayObject refuses an index outside the list.
    if (m_displayList.size() < size_t(m_sequence->displayCount)) m_displayList.resize(size_t(m_sequence->displayCount), nullptr);
    for (const Frame& frame : m_sequence->frameList) CreateFrameDisplayObject(frame);
}

void MovieClip::ResetDisplayList()
{
    for (DisplayObject* object : m_displayList) {
        if (object) object->Reset();
    }
}

void MovieClip::DestroyDisplayList()
{
    std::vector<DisplayObject*> list;
    // The member is emptied before the deletions, so code reached from them finds no list of
    // half-deleted objects.
    list.swap(m_displayList);
    for (DisplayObject* object : list) zel_DeleteDisplayObject(object);
}

// ---- [attached] -----------------------------------------------------------------------------------

DisplayObject* MovieClip::FindAttachedObject(u16 depth) const
{
    const auto it = m_attached.find(AttachObject{depth, nullptr});
    return it == m_attached.end() ? nullptr : it->display;
}

DisplayObject* MovieClip::AddAttachedDisplay(DefinedObject* object, u16 depth, const std::string& name)
{
    auto it = m_attached.find(AttachObject{depth, nullptr});
    // The same definition at an occupied depth is reset in place, so pointers to that display
    // object stay valid. A different one replaces the old object.
    if (it != m_attached.end() && it->display && it->display->GetObject() == object) {
        it->display->Reset();
        return it->display;
    }
    if (it == m_attached.end()) it = m_attached.insert(AttachObject{depth, nullptr}).first;
    DisplayObject* old = it->display;
    it->display = nullptr;
    zel_DeleteDisplayObject(old);
    DisplayObject* display = zel_CreateDisplayObject(object, this, name, nullptr);
    it->display = display;
    // Must follow the assignment, since an entry with a null display is what gets erased. If
    // creation gave null, the entry disappears here.
    PurgeAttached();
    return display;
}

void MovieClip::RemoveAttachedDisplay(DisplayObject* object)
{
    if (!object) return;
    for (const AttachObject& entry : m_attached) {
        // Matched by address: an object not attached to this clip is neither deleted nor touched.
        if (entry.display != object) continue;
        entry.display = nullptr;
        zel_DeleteDisplayObject(object);
        PurgeAttached();
        // Leaves at once, because the purge may have erased the entry the loop stands on.
        return;
    }
}

// Entries emptied while the set was walked are erased once it is not.
void MovieClip::PurgeAttached()
{
    // Erasing now could invalidate the iterator of the walk in progress, so emptied entries stay
    // in place with a null display.
    if (m_walkingAttached > 0) return;
    for (auto it = m_attached.begin(); it != m_attached.end();) {
        if (it->display) ++it;
        else it = m_attached.erase(it);
    }
}

void MovieClip::FreeAttached()
{
    if (m_walkingAttached == 0) {
        attached_FreeAll(m_attached);
        return;
    }
    for (const AttachObject& entry : m_attached) {
        DisplayObject* object = entry.display;
        entry.display = nullptr;
        zel_DeleteDisplayObject(object);
    }
}

// ---- [reset and release] -------------------------------------------------------------------------

void MovieClip::Reset()
{
    InitVariable();
    InitFlags();
    SetVisible(true);
    SetPlay(true);
    ClearJumpFrames();
    // m_frame keeps its old value until the next Play enters frame 0. Clearing the queue first
    // makes sure no earlier jump is served before it.
    AddJumpFrame(0);
    m_cxform = c_cxFormInit;
    m_posture = c_postureInit;
    FreeAttached();
    ResetDisplayList();
}

void MovieClip::Free()
{
    m_localvar.clear();
    // Script objects still held elsewhere answer undefined from now on.
    for (ASSprite* sprite : m_scriptObjects) sprite->Detach();
    m_scriptObjects.clear();
    DestroyDisplayList();
    FreeAttached();
    // The sequence goes last, after the display objects made from its definitions. Nulling the
    // pointer below lets the destructor call Free again after an explicit one.
    if (m_ownsFile && m_sequence) seq_FreeRoot(m_sequence);
    m_sequence = nullptr;
    m_ownsFile = false;
}

MovieClip::~MovieClip() { Free(); }

}  // namespace zel
