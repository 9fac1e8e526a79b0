// Script objects: sprites, arrays, Math and script functions.
// Sections: [base] [sprite] [sprite methods] [array] [math] [function]
#include "zelScriptObject.h"

#include "zelDefined.h"
#include "zelMovieClip.h"
#include "zelRender.h"
#include "zelSprite.h"
#include "PxNumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zel {

namespace {

// Gives scripts access to clips, arrays, maths functions and script-defined functions. Sprites,
// arrays and Math are looked up by member name, while a function runs its action list through
// Invoke. Objects link themselves into a process-wide list when built and leave it when destroyed,
// so asobject_BreakCycles can empty those that keep each other alive. A sprite object only refers
// to its clip: it registers there, and after Invalidate it answers with empty values. Invoke swaps
// the function's own constants into the shared pool for the run and puts the caller's back
// afterwards.
constexpr float kPi = 3.14159f;   // the degree conversions use this, not pi

// ---- module state: every live script object, for breaking cycles ----
ASObject* s_liveHead;
size_t    s_liveCount;

// A missing argument reads as undefined, so callers need not check the count. The result is a
// reference into args or to the shared constant, not a copy.
const Variable& Arg(const std::vector<Variable>& args, size_t i) { return i < args.size() ? args[i] : VARVAL_UNDEFINED; }

// The comparison is used as true when equal, the reverse of strcmp.
bool Is(const std::string& name, const char* key) { return fast_strcmp(name.data(), int(name.size()), key, int(strlen(key))); }

}  // namespace

// ---- [base] -----------------------------------------------------------------------------------

ASObject::ASObject(int type) : m_type(type)
{
    // New objects go to the front, so linking takes constant time and the list runs from newest to
    // oldest.
    m_liveNext = s_liveHead;
    if (s_liveHead) s_liveHead->m_livePrev = this;
    s_liveHead = this;
    ++s_liveCount;
}

ASObject::~ASObject()
{
    // An object with no predecessor is the head, so the head must move on to its successor.
    if (m_livePrev) m_livePrev->m_liveNext = m_liveNext;
    else s_liveHead = m_liveNext;
    if (m_liveNext) m_liveNext->m_livePrev = m_livePrev;
    --s_liveCount;
}

// The defaults for kinds that override nothing: reads and calls give an empty value and writes are
// dropped.
Variable ASObject::GetMember(const std::string&, MovieClip*) { return Variable(); }
void     ASObject::SetMember(const std::string&, const Variable&, MovieClip*) {}
Variable ASObject::CallMethod(const std::string&, const std::vector<Variable>&, MovieClip*) { return Variable(); }

void asobject_BreakCycles()
{
    // Clearing one object can release others and change the linked list, so the walk takes a
    // snapshot first and then works only from that.
    std::vector<ASObject*> live;
    live.reserve(s_liveCount);
    for (ASObject* o = s_liveHead; o; o = o->m_liveNext) {
        o->AddRef();   // pinned while the others are emptied
        live.push_back(o);
    }
    // If two arrays hold only each other, each has one reference plus the pin. Clearing both
    // leaves just the pins, and the releases below then free them.
    for (ASObject* o : live) o->ClearMembers();
    for (ASObject* o : live) o->Release();
}

size_t asobject_LiveCount() { return s_liveCount; }

// atan2 needs only the ratio and signs of the two terms. A quarter turn (sinv 1, cosv 0) reads as
// about 90.00008 because kPi is slightly below pi.
float posture_GetAngle(const POSTURE& p) { return std::atan2(p.sinv, p.cosv) * 180.0f / kPi; }

// ---- [sprite] -----------------------------------------------------------------------------------

std::map<std::string, stateMethod> ASSprite::sm_Methods;

ASSprite::ASSprite(MovieClip* movieClip) : ASObject(TYPE_SPRITE), m_movieClip(movieClip)
{
    // The method table is shared by all sprite objects and filled when the first one is built.
    SetMethods();
    if (m_movieClip) m_movieClip->RegisterScriptObject(this);
}

ASSprite::~ASSprite() { Invalidate(); }

// Safe to repeat: the second call finds a null clip, so destroying an object already invalidated
// does not unregister it twice.
void ASSprite::Invalidate()
{
    if (m_movieClip) m_movieClip->UnregisterScriptObject(this);
    m_movieClip = nullptr;
}

Variable ASSprite::GetMember(const std::string& name, MovieClip*)
{
    MovieClip* c = m_movieClip;
    if (!c) return Variable();
    POSTURE p;
    // Scripts read the clip's own posture combined with that of its layer. SetMember does the
    // reverse and stores only the clip's share.
    posture_Concat(p, c->GetPosture(), c->GetLayerPosture());
    if (Is(name, "_x")) return Variable(p.tx);
    if (Is(name, "_y")) return Variable(p.ty);
    // Scales are percentages for scripts: a factor of 1.5 reads as 150.
    if (Is(name, "_xscale")) return Variable(p.sx * 100.0f);
    if (Is(name, "_yscale")) return Variable(p.sy * 100.0f);
    // Frames count from 0 inside the player and from 1 in scripts; method_goto converts the other
    // way.
    if (Is(name, "_currentframe")) return Variable(s32(c->GetFrame() + 1));
    if (Is(name, "_totalframes")) return Variable(s32(c->GetHeader() ? c->GetHeader()->frameCount : 0));
    if (Is(name, "_visible")) return Variable(VAT_BOOLEAN, c->IsVisible() ? 1 : 0);
    if (Is(name, "_width")) return Variable(float(c->GetPreBox().maxX - c->GetPreBox().minX));
    if (Is(name, "_height")) return Variable(float(c->GetPreBox().maxY - c->GetPreBox().minY));
    if (Is(name, "_rotation")) return Variable(std::atan2(p.sinv, p.cosv) * 180.0f / kPi);
    if (Is(name, "_name")) return Variable(c->GetName());
    // Both values are widened to signed 32 bits first, so a pointer left of the clip gives a
    // negative result.
    if (Is(name, "_xmouse")) return Variable(s32(input_Device().GetCursorX()) - s32(c->GetScreenX()));
    if (Is(name, "_ymouse")) return Variable(s32(input_Device().GetCursorY()) - s32(c->GetScreenY()));
    if (Is(name, "_parent")) {
        if (!c->GetParent()) return Variable();
        // Each read makes a new object for the same clip, so two reads of _parent return different
        // objects that act on one clip.
        return Variable(static_cast<ASObject*>(new ASSprite(c->GetParent())));
    }
    // Names not handled above are the clip's own variables.
    return c->GetVariable(name);
}

void ASSprite::SetMember(const std::string& name, const Variable& value, MovieClip*)
{
    MovieClip* c = m_movieClip;
    if (!c) return;
    const POSTURE& l = c->GetLayerPosture();
    // A reference, so the assignments below change the clip directly.
    POSTURE& own = c->GetPosture();
    // Takes out the layer's share: with the layer at 30, setting _x to 100 stores 70. Scales
    // divide instead, so 150 on a layer scaled by 2 stores 0.75.
    if (Is(name, "_x")) own.tx = value.ToRealValue() - l.tx;
    else if (Is(name, "_y")) own.ty = value.ToRealValue() - l.ty;
    else if (Is(name, "_xscale")) own.sx = value.ToRealValue() / (l.sx * 100.0f);
    else if (Is(name, "_yscale")) own.sy = value.ToRealValue() / (l.sy * 100.0f);
    else if (Is(name, "_visible")) c->SetVisible(value.ToIntegerValue() != 0);
    else if (Is(name, "_rotation")) {
        // With the layer turned by 30 degrees, a value of 90 stores 60. Using kPi both here and in
        // posture_GetAngle lets the two conversions cancel when the value is read back.
        const float angle = (value.ToRealValue() - posture_GetAngle(l)) * kPi / 180.0f;
        own.sinv = std::sin(angle);
        own.cosv = std::cos(angle);
    } else if (Is(name, "_quality")) {
    } else if (Is(name, "_alpha")) {
        // Starts from the current transform so the colour terms and the alpha addend survive.
        // Percent becomes 256ths: 50 gives 128.
        COLOR cx = c->GetCXForm();
        // The term is 16 bits: a larger alpha stops at its end rather than
        // wrapping round to a transparent or negative one.
        cx.a0 = PxSatCast<s16>(value.ToRealValue() * 256.0f / 100.0f);
        c->SetCXForm(cx);
    } else {
        // Unknown names become clip variables. _quality has its empty branch above so that it is
        // ignored instead of stored.
        c->SetVariable(name, value);
    }
}

Variable ASSprite::CallMethod(const std::string& name, const std::vector<Variable>& args, MovieClip* clip)
{
    MovieClip* c = m_movieClip;
    if (!c) return Variable();
    // Built-in methods are tried first, so a clip variable of the same name cannot replace one in
    // a call.
    const auto it = sm_Methods.find(name);
    if (it != sm_Methods.end()) return it->second(c, clip, args);
    const Variable f = c->GetVariable(name);
    // The function runs on this sprite's clip, not on the clip that made the call.
    return f.IsFunction() ? f.CallFunction(c, args) : Variable();
}

// ---- [sprite methods] -----------------------------------------------------------------------------

namespace {

Variable method_goto(MovieClip* This, MovieClip*, const std::vector<Variable>& args)
{
    const Variable& frame = Arg(args, 0);
    // A string is taken as a label even if it looks like a number. Numbers count from 1, so 5 goes
    // to index 4, and 0 or less goes to index 0; the 64-bit subtraction keeps the lowest integer
    // from wrapping.
    if (frame.IsString()) This->GoToLabel(frame.ToStringValue());
    else This->GoToFrame(int(std::max<s64>(0, s64(frame.ToIntegerValue()) - 1)), false);
    return Variable();
}

Variable method_gotoAndPlay(MovieClip* This, MovieClip* from, const std::vector<Variable>& args)
{
    // The jump comes first so that the play state set below is the final one, whatever the jump
    // did to it.
    method_goto(This, from, args);
    This->SetPlay(true);
    return Variable();
}

Variable method_gotoAndStop(MovieClip* This, MovieClip* from, const std::vector<Variable>& args)
{
    method_goto(This, from, args);
    This->SetPlay(false);
    return Variable();
}

Variable method_attachMovie(MovieClip* This, MovieClip*, const std::vector<Variable>& args)
{
    const ZEL* header = This->GetHeader();
    if (!header) return Variable();
    // The name is looked up among the exports of the source this clip came from. The arguments are
    // export name, instance name and depth.
    DefinedObject* object = zel_FindExportedObject(This->GetSequence()->shared->srcName, Arg(args, 0).ToStringValue());
    if (!object) return Variable();
    // Shifts signed script depths into the unsigned range while keeping their order: -32768
    // becomes 0, 0 becomes 32768 and 32767 becomes 65535.
    const u16 depth = u16(u32(Arg(args, 2).ToIntegerValue()) + 32768u);
    auto* sprite = dynamic_cast<SpriteDisplayObject*>(This->AddAttachedDisplay(object, depth, Arg(args, 1).ToStringValue()));
    // Only a sprite has a script object to return; an export of another kind gives an empty value.
    return sprite ? Variable(sprite->GetSpriteObject()) : Variable();
}

Variable method_removeMovieClip(MovieClip* This, MovieClip*, const std::vector<Variable>&)
{
    // The parent holds the attached list, so a root clip has nothing to be removed from and the
    // call does nothing. The clip may be gone after this, so it is not touched again.
    if (MovieClip* parent = This->GetParent()) parent->RemoveAttachedDisplay(This);
    return Variable();
}

Variable method_GetBytesTotal(MovieClip* This, MovieClip*, const std::vector<Variable>&)
{
    return Variable(s32(This->GetHeader() ? This->GetHeader()->fileSize : 0));
}

Variable method_Stop(MovieClip* This, MovieClip*, const std::vector<Variable>&)
{
    This->SetPlay(false);
    return Variable();
}

Variable method_Play(MovieClip* This, MovieClip*, const std::vector<Variable>&)
{
    This->SetPlay(true);
    return Variable();
}

}  // namespace

void ASSprite::SetMethods()
{
    // Later sprite objects find the table filled and leave at once.
    if (!sm_Methods.empty()) return;
    sm_Methods["gotoAndPlay"] = method_gotoAndPlay;
    sm_Methods["gotoAndStop"] = method_gotoAndStop;
    sm_Methods["attachMovie"] = method_attachMovie;
    sm_Methods["removeMovieClip"] = method_removeMovieClip;
    sm_Methods["getBytesTotal"] = method_GetBytesTotal;
    sm_Methods["getBytesLoaded"] = method_GetBytesTotal;   // a file is always loaded whole
    sm_Methods["stop"] = method_Stop;
    sm_Methods["play"] = method_Play;
}

// ---- [array] --------------------------------------------------------------------------------------

Variable ASArray::GetMember(const std::string& name, MovieClip*)
{
    if (Is(name, "length")) return Variable(s32(m_array.size()));
    // The cast lets one comparison reject both ends: "-1" becomes 4294967295, which is past any
    // real length, and reads as empty.
    const u32 index = u32(zel_atoi(name.c_str()));
    return index < m_array.size() ? m_array[index] : Variable();
}

void ASArray::SetMember(const std::string& name, const Variable& value, MovieClip*)
{
    const u32 index = u32(zel_atoi(name.c_str()));
    if (index < m_array.size()) value.Duplicate(m_array[index]);   // an array never grows
}

// Arrays offer no methods, so any call on one gives an empty value.
Variable ASArray::CallMethod(const std::string&, const std::vector<Variable>&, MovieClip*) { return Variable(); }

void ASArray::ClearMembers()
{
    // Values are overwritten rather than erased: the references go, but the length stays the same.
    for (Variable& v : m_array) v = Variable();
}

// ---- [math] ---------------------------------------------------------------------------------------

namespace {

float Num(const std::vector<Variable>& args, size_t i) { return Arg(args, i).ToRealValue(); }

// Each maths function passed in yields a separate instance with the signature the method table
// needs, computed in double.
template <double (*F)(double)> Variable Unary(const std::vector<Variable>& args) { return Variable(F(double(Num(args, 0)))); }

Variable math_abs(const std::vector<Variable>& args) { return Variable(zel_FloatToInt(std::fabs(Num(args, 0)))); }
// Adding a half before the conversion takes 2.5 to 3.0 and so to 3.
Variable math_round(const std::vector<Variable>& args) { return Variable(zel_FloatToInt(Num(args, 0) + 0.5f)); }
Variable math_random(const std::vector<Variable>&) { return Variable(float(rand()) / 2147483648.0f); }
// The vertical part comes first, as in the C function.
Variable math_atan2(const std::vector<Variable>& args) { return Variable(std::atan2(double(Num(args, 0)), double(Num(args, 1)))); }
Variable math_pow(const std::vector<Variable>& args) { return Variable(std::pow(double(Num(args, 0)), double(Num(args, 1)))); }
// fmin and fmax skip a NaN when the other argument is a number.
Variable math_min(const std::vector<Variable>& args) { return Variable(zel_FloatToInt(std::fmin(Num(args, 0), Num(args, 1)))); }
Variable math_max(const std::vector<Variable>& args) { return Variable(zel_FloatToInt(std::fmax(Num(args, 0), Num(args, 1)))); }

// The standard names are overloaded, so each gets a wrapper with a single signature that can be
// named as a template argument.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }

float PiBelow()
{
    const u32 bits = 0x40490FDAu;   // one unit in the last place below the float nearest to pi
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

ASMath::ASMath() : ASObject(TYPE_MATH) { SetMethods(); }

void ASMath::SetMethods()
{
    const struct {
        const char* name;
        CFunction   function;
    } table[] = {
        {"abs", math_abs},         {"sin", Unary<Sin>},     {"cos", Unary<Cos>},     {"tan", Unary<Tan>},
        {"acos", Unary<Acos>},     {"asin", Unary<Asin>},   {"atan", Unary<Atan>},   {"exp", Unary<Exp>},
        {"log", Unary<Log>},       {"sqrt", Unary<Sqrt>},   {"ceil", Unary<Ceil>},   {"floor", Unary<Floor>},
        {"round", math_round},     {"random", math_random}, {"atan2", math_atan2},   {"min", math_min},
        {"max", math_max},         {"pow", math_pow},
    };
    // Functions are stored as ordinary values beside PI, so a script can read Math.sin as a member
    // as well as call it.
    for (const auto& row : table) vl_Set(m_Math, row.name, Variable(row.function));
    vl_Set(m_Math, "PI", Variable(PiBelow()));
}

Variable ASMath::GetMember(const std::string& name, MovieClip*) { return vl_Get(m_Math, name); }

Variable ASMath::CallMethod(const std::string& name, const std::vector<Variable>& args, MovieClip* clip)
{
    const Variable* f = vl_Find(m_Math, name);
    // The function receives the caller's clip, since Math has none of its own.
    return f ? f->CallFunction(clip, args) : Variable();
}

// ---- [function] -----------------------------------------------------------------------------------

ASFunction::ASFunction(const std::vector<std::string>& params, ActionTAG* beginTag)
    : ASObject(TYPE_FUNCTION), m_paramsName(params), m_constantTbl(Variable::GetStringConstant()), m_startAction(beginTag)
{
    // Parameters exist from the start, so their names are found among the locals even when no
    // argument was passed.
    for (const std::string& param : m_paramsName) vl_Set(m_localVars, param, VARVAL_UNDEFINED);
}

// The function owns its action list and frees it here.
ASFunction::~ASFunction() { zel_ActionFree(m_startAction); }

Variable ASFunction::Invoke(MovieClip* state, const std::vector<Variable>& args)
{
    AddRef();   // the body may drop the last value holding this function
    // Extra arguments are dropped. A parameter without an argument is not touched by the loop,
    // because the locals belong to the object rather than to one call.
    const size_t n = std::min(args.size(), m_paramsName.size());
    for (size_t i = 0; i < n; ++i) {
        auto it = m_localVars.find(std::string_view(m_paramsName[i]));
        // The constructor added every parameter, so a missing one has been removed since and is
        // put back.
        if (it == m_localVars.end()) it = m_localVars.emplace(m_paramsName[i], Variable()).first;
        it->second = args[i];   // plain assignment: a pool constant stays a pool reference
    }
    std::vector<std::string>& pool = Variable::GetStringConstant();
    // Charged before the copy and in proportion to it: 10 constants and 2 arguments charge 12.
    action_Charge(m_constantTbl.size() + n);
    // A copy goes into the pool, so changes the body makes there never reach m_constantTbl. After
    // the swap, saved holds the caller's pool.
    std::vector<std::string> saved(m_constantTbl);
    saved.swap(pool);
    Variable result = action_Do(m_startAction, state, &m_localVars);
    // Restores the caller's constants. Nested calls unwind correctly because each keeps the pool
    // it replaced in its own local.
    saved.swap(pool);
    // This may destroy the function, so only the local result is used afterwards.
    Release();
    return result;
}

}  // namespace zel
