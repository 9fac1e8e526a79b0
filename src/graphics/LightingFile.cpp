// Lighting files: the reader of an image into a LightingParam, the writer of
// a record as text, and saving and overwriting files (debug tools).
// Sections: [reading] [writing] [saving]
#include "LightingFile.h"

#include "KalvretNativeData.h"
#include "LightSettingFile.h"
#include "PxError.h"
#include "PxNumber.h"
#include "SysMain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace Res = Kalvret::NativeData::Resource;

namespace {

// The mask is an array with one unsigned per flag, not a bit field, so flag is an index below
// LIGHTING_MASK_MAX.
void SetFlag(unsigned* mask, int flag) { mask[flag] = 1; }

// Reads n floats or ints in order; false when the text ended first.
bool Read(FileImp& in, float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (in.Get(&v[i]) != 0) return false;
    return true;
}
bool Read(FileImp& in, int* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (in.Get(&v[i]) != 0) return false;
    return true;
}

// Puts the record in the state of a file with no chunks. The -1 values matter most: an id of -1
// marks a slot without a light record and a switch of -1 a light to leave alone, whereas zeros
// would mean light 0 and switched off. Groups not set here, such as fog or bloom, keep what the
// caller's record held.
void SetDefaults(LightingParam* p)
{
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) {
        p->CharaLight[i].id = p->BgLight[i].id = -1;
        p->CharaLightSw[i] = p->BgLightSw[i] = -1;
    }
    p->OffsetFactor = 2.0f;
    p->OffsetUnits = 0.0f;
    p->ShadowBoundingBox = {1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 0, 100.0f, 140.0f};
    p->ShadowNear = 1.0f;
    p->ShadowFar = 1000.0f;
    p->ShadowFov = 60.0f;
    p->ShadowPosition = {0.0f, 0.0f, 0.0f};
    p->ShadowRotation = {0, 0};
    p->ShadowKind = 0;
    p->ShadowClipMode = 0;
}

// A switch chunk: count lines of (slot, switch); slots outside 0..31 are skipped.
void ReadSwitches(FileImp& in, int count, int* sw)
{
    for (int k = 0; k < count; ++k) {
        int v[2];
        // A text that ends early just ends the list. Lines read so far count, and the caller is
        // not told.
        if (!Read(in, v, 2)) return;
        // Stored before moving to the next line, so the last pair counts even when the text stops
        // right after it. If a slot is listed twice, the later line wins.
        if (v[0] >= 0 && v[0] < LIGHTING_SLOT_MAX) sw[v[0]] = v[1];
        if (in.NextLine() != 0) return;
    }
}

// A light-record chunk: false when the text ended inside it.
bool ReadLights(FileImp& in, int version, int count, LIGHT_STAT* lights, unsigned* mask, int parallelFlag,
                int pointFlag)
{
    for (int k = 0; k < count; ++k) {
        LIGHT_STAT l{};
        if (LoadLightStatParam(&in, version, &l) != 0) return false;
        // The record is skipped only after all its values have been read, so the next one starts
        // at the right place in the text.
        if (l.id < 0 || l.id >= LIGHTING_SLOT_MAX) continue;
        lights[l.id] = l;
        // The type decides which flag is raised, so one chunk can raise both. A record of any type
        // other than 2 and 4 is stored but raises none.
        if (l.type == 2) SetFlag(mask, parallelFlag);
        if (l.type == 4) SetFlag(mask, pointFlag);
    }
    return true;
}

// Copies a value into the global variable table. A number at or past the table's size is ignored,
// so parsing also works with a smaller table.
void Publish(PxUint32 no, float value)
{
    if (no < Res::g_GlobalBriVMVarMgr.GetSize()) Res::g_GlobalBriVMVarMgr.SetVar(no, BriVMStackValue(value));
}

}  // namespace

// ---- [reading] ----------------------------------------------------------------------
int LoadLightStatParam(FileImp* in, int, LIGHT_STAT* l)
{
    // A record is 14 values: id, enable and type as ints, then 11 floats for colour, direction,
    // position, near and far. SetLightStat writes the same order, so the two must change together.
    // The record is filled only once all 14 have been read.
    int head[3];
    float f[11];
    if (!Read(*in, head, 3) || !Read(*in, f, 11)) return 1;
    l->id = head[0], l->enable = head[1], l->type = head[2];
    // The text holds no alpha, so it is fixed at 1.
    l->col = ZtColorQNGL(f[0], f[1], f[2], 1.0f);
    l->vec = ZtVectorQNGL(f[3], f[4], f[5]);
    l->pos = ZtVectorQNGL(f[6], f[7], f[8]);
    l->Near = f[9];
    l->Far = f[10];
    return 0;
}

// Walks the chunks in whatever order the file has them, fills p and raises a flag for each group
// found. Flags are set here and not cleared, so bInport must arrive zeroed. A Lerp of 0 or more
// from the caller wins over the file; a negative one is replaced by the file's Lerp chunk, or
// returned unchanged when there is none.
int LoadLightingFile(const char* buf, int Lerp, unsigned* bInport, LightingParam* p)
{
    // Comes before the null test, so the caller gets the defaults even without an image.
    SetDefaults(p);
    if (!buf) return Lerp;
    FileImp in(buf);
    char name[FILEIMP_TOKEN_MAX];
    int ver = 0, num = 0;
    bool more = true;
    // A chunk cut short ends the walk, either through more or through a break. Groups completed
    // before it keep their flags and are still published below. A chunk with an unknown name
    // matches no branch, and the search for the next header simply goes on.
    while (more && in.GetChankHeader(name, &ver, &num) == 0) {
        const std::string n = name;
        // Reads floats straight into the record and raises the flag only when all have arrived.
        // For a count above 1, v is the first of several fields that must lie next to each other
        // in file order, such as the seven from r1 to pow2. Text ending midway leaves the first
        // fields changed but the flag clear.
        auto one = [&](float* v, int count, int flag) {
            if (!Read(in, v, count)) return false;
            SetFlag(bInport, flag);
            return true;
        };
        if (n == "Lerp") {
            // Skipped when the caller gave a time, and p->Lerp then stays as it was. Once a chunk
            // has supplied 0 or more, a second Lerp chunk is ignored too.
            if (Lerp < 0) {
                int v;
                if (!Read(in, &v, 1)) break;
                Lerp = p->Lerp = v;
            }
        } else if (n == "Location") {
            int v[3];
            if (!Read(in, v, 3)) break;
            // The location raises no flag, because WriteLightingParam saves it in every file.
            p->Location = {v[0], v[1], v[2]};
        } else if (n == "OffsetFactor") {
            more = one(&p->OffsetFactor, 1, LIT_OFFSET_FACTOR);
        } else if (n == "OffsetUnits") {
            more = one(&p->OffsetUnits, 1, LIT_OFFSET_UNITS);
        } else if (n == "ShadowBoundingBox") {
            float f[6], g[2];
            int d;
            // Read into locals first, so a chunk that is cut short leaves the default box whole.
            // The braces then fill the struct by position, which ties the file's order to the
            // order of the fields.
            if (!Read(in, f, 6) || !Read(in, &d, 1) || !Read(in, g, 2)) break;
            p->ShadowBoundingBox = {f[0], f[1], f[2], f[3], f[4], f[5], d, g[0], g[1]};
            SetFlag(bInport, LIT_SHADOW_BOX);
        } else if (n == "ShadowNear") {
            more = one(&p->ShadowNear, 1, LIT_SHADOW_NEAR);
        } else if (n == "ShadowFar") {
            more = one(&p->ShadowFar, 1, LIT_SHADOW_FAR);
        } else if (n == "ShadowFov") {
            more = one(&p->ShadowFov, 1, LIT_SHADOW_FOV);
        } else if (n == "ShadowPosition") {
            float f[3];
            if (!Read(in, f, 3)) break;
            p->ShadowPosition = {f[0], f[1], f[2]};
            SetFlag(bInport, LIT_SHADOW_POSITION);
        } else if (n == "ShadowRotation") {
            int v[2];
            if (!Read(in, v, 2)) break;
            p->ShadowRotation = {v[0], v[1]};
            SetFlag(bInport, LIT_SHADOW_ROTATION);
        } else if (n == "ShadowKind" || n == "ShadowClipMode") {
            int v;
            if (!Read(in, &v, 1)) break;
            (n == "ShadowKind" ? p->ShadowKind : p->ShadowClipMode) = v;
            SetFlag(bInport, n == "ShadowKind" ? LIT_SHADOW_KIND : LIT_SHADOW_CLIP_MODE);
        } else if (n == "CircleShadow") {
            more = one(&p->CircleShadowDensity, 1, LIT_CIRCLE_SHADOW);
        } else if (n == "SelfShadow ON/OFF") {
            int v[4];
            if (!Read(in, v, 4)) break;
            p->SelfShadowOnOff = {v[0], v[1], v[2], v[3]};
            SetFlag(bInport, LIT_SELF_SHADOW_ONOFF);
        } else if (n == "SelfShadow Color") {
            more = one(&p->SelfShadowColor.r, 3, LIT_SELF_SHADOW_COLOR);
        } else if (n == "Bloom") {
            more = one(&p->Bloom.threshold, 3, LIT_BLOOM);
        } else if (n == "Bright") {
            more = one(&p->Bright, 1, LIT_BRIGHT);
        } else if (n == "Contrast") {
            more = one(&p->Contrast, 1, LIT_CONTRAST);
        } else if (n == "Saturation") {
            more = one(&p->Saturation, 1, LIT_SATURATION);
        } else if (n == "ColorFilter") {
            more = one(&p->ColorFilter.r, 3, LIT_COLOR_FILTER);
        } else if (n == "Fog") {
            int e;
            float f[7];
            if (!Read(in, &e, 1) || !Read(in, f, 7)) break;
            p->Fog = {e, f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
            SetFlag(bInport, LIT_FOG);
        } else if (n == "Add Fog") {
            int e[2];
            float f[9];
            if (!Read(in, e, 2) || !Read(in, f, 9)) break;
            // The first int is the record's enable switch; the second belongs to the fog
            // parameters, as WriteLightingParam lays them out.
            p->AddFogEnable = e[0];
            p->AddFogParamater = {e[1], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
            SetFlag(bInport, LIT_ADD_FOG);
        } else if (n == "Chara Ambient") {
            more = one(&p->CharaAmbient.r, 3, LIT_CHARA_AMBIENT);
        } else if (n == "Bg Ambient") {
            more = one(&p->BgAmbient.r, 3, LIT_BG_AMBIENT);
        } else if (n == "Chara Light Sw" || n == "Chara Light") {
            // Two chunk names lead here, though WriteScene is only given the one ending in Sw. The
            // flag is raised even for an empty or cut list, since slots without a line stay at -1
            // and change nothing.
            ReadSwitches(in, num, p->CharaLightSw);
            SetFlag(bInport, LIT_CHARA_SW);
        } else if (n == "Bg Light Sw" || n == "Bg Light") {
            ReadSwitches(in, num, p->BgLightSw);
            SetFlag(bInport, LIT_BG_SW);
        } else if (n == "Chara Light Param") {
            // ReadLights raises the flags itself, according to the types it meets, so it is given
            // both.
            more = ReadLights(in, ver, num, p->CharaLight, bInport, LIT_CHARA_PARALLEL, LIT_CHARA_POINT);
        } else if (n == "Bg Light Param") {
            more = ReadLights(in, ver, num, p->BgLight, bInport, LIT_BG_PARALLEL, LIT_BG_POINT);
        } else if (n == "Light Uniform") {
            more = one(&p->LightUniform.r1, 7, LIT_LIGHT_UNIFORM);
        } else if (n == "Light Scattering Type") {
            int v[2];
            if (!Read(in, v, 2)) break;
            p->LightScatteringType = {v[0], v[1]};
            SetFlag(bInport, LIT_SCATTERING);
        } else if (n == "Light Scattering Time") {
            int v[4];
            if (!Read(in, v, 4)) break;
            p->LightScatteringTime = {v[0], v[1], v[2], v[3]};
            SetFlag(bInport, LIT_SCATTERING);
        } else if (n == "Light Scattering Param") {
            more = one(p->LightScatteringParam, 14, LIT_SCATTERING);
        }
    }
    // Every parse also copies colours to global variables, even when nothing is applied
    // afterwards, as in OverWriteLightingFile. The numbers run in threes for r, g and b: 40
    // background ambient, 43 character ambient, 46 and 49 light 0 of background and character, 52
    // and 55 light 1 of the same two.
    if (bInport[LIT_BG_AMBIENT]) {
        Publish(40, p->BgAmbient.r), Publish(41, p->BgAmbient.g), Publish(42, p->BgAmbient.b);
    }
    if (bInport[LIT_CHARA_AMBIENT]) {
        Publish(43, p->CharaAmbient.r), Publish(44, p->CharaAmbient.g), Publish(45, p->CharaAmbient.b);
    }
    if (bInport[LIT_CHARA_PARALLEL]) {
        // The flag covers the whole scene, not one slot: a parallel record in any slot publishes
        // the colours of slots 0 and 1 as they stand in the record.
        Publish(49, p->CharaLight[0].col.r), Publish(50, p->CharaLight[0].col.g), Publish(51, p->CharaLight[0].col.b);
        Publish(55, p->CharaLight[1].col.r), Publish(56, p->CharaLight[1].col.g), Publish(57, p->CharaLight[1].col.b);
    }
    if (bInport[LIT_BG_PARALLEL]) {
        Publish(46, p->BgLight[0].col.r), Publish(47, p->BgLight[0].col.g), Publish(48, p->BgLight[0].col.b);
        Publish(52, p->BgLight[1].col.r), Publish(53, p->BgLight[1].col.g), Publish(54, p->BgLight[1].col.b);
    }
    return Lerp;
}

// Parses a stored image and applies it at once. The result is the blend time that was used;
// without an image nothing is applied and Lerp comes back unchanged.
int LoadLightingFile(int StageId, int SceneId, int Lerp)
{
    const char* image = g_pLightSettingFile ? g_pLightSettingFile->GetImage(StageId, SceneId) : nullptr;
    if (!image) return Lerp;
    unsigned mask[LIGHTING_MASK_MAX] = {};
    auto* param = new LightingParam{};
    const int frames = LoadLightingFile(image, Lerp, mask, param);
    ApplyLightingParam(mask, param, frames);
    delete param;
    return frames;
}

// Stops at the first Location chunk, so the rest of the text is not parsed. The outputs are
// written only after all three numbers were read; callers have to preset them, as Load and
// SetImage do.
void LoadLightingFileLocation(const char* buf, int* OlvId, int* route, int* frame)
{
    if (!buf) return;
    FileImp in(buf);
    char name[FILEIMP_TOKEN_MAX];
    int ver = 0, num = 0;
    while (in.GetChankHeader(name, &ver, &num) == 0) {
        // The values of other chunks are not consumed here; GetChankHeader is relied on to get
        // past them to the next header.
        if (std::strcmp(name, "Location") != 0) continue;
        int v[3];
        if (!Read(in, v, 3)) return;
        *OlvId = v[0], *route = v[1], *frame = v[2];
        return;
    }
}

void LoadLightingFileLocation(int StageNo, int SceneNo, int* OlvId, int* route, int* frame)
{
    if (!g_pLightSettingFile) {
        *OlvId = *route = *frame = 0;
        return;
    }
    LoadLightingFileLocation(g_pLightSettingFile->GetImage(StageNo, SceneNo), OlvId, route, frame);
}

// ---- [writing] ----------------------------------------------------------------------
void LightExp::SetLightStat([[maybe_unused]] int version, const LIGHT_STAT* l)
{
    // Only layout 0 is written. The maybe_unused mark covers builds in which the assert compiles
    // to nothing.
    PX_ASSERT(version == 0);
    for (int v : {l->id, l->enable, l->type}) SetSint(v), SetComma();
    const float f[11] = {l->col.r, l->col.g, l->col.b, l->vec.x, l->vec.y, l->vec.z,
                         l->pos.x, l->pos.y, l->pos.z, l->Near,  l->Far};
    for (float v : f) SetFloat(v), SetComma();
    SetReturn();
}

void LightExp::SetRgb(float r, float g, float b)
{
    for (float v : {r, g, b}) SetFloat(v), SetComma();
    SetReturn();
}

namespace {
// Truncated toward zero, saturated to the int range (NaN gives 0): a record
// may hold any float.
int TruncatedInt(float v) { return PxSatCast<int>(v); }

void Floats(LightExp* out, std::initializer_list<float> v)
{
    for (float x : v) out->SetFloat(x), out->SetComma();
    out->SetReturn();
}
void Ints(LightExp* out, std::initializer_list<int> v)
{
    for (int x : v) out->SetSint(x), out->SetComma();
    out->SetReturn();
}

void WriteScene(LightExp* out, const unsigned* m, const char* sw, const char* param, const int* sws,
                const LIGHT_STAT* lights, int swFlag, int parFlag, int pointFlag)
{
    if (m[swFlag]) {
        // The count goes into the tag ahead of the lines, and the reader loops exactly that often,
        // so counting and writing must use the same test. With switches in slots 0 and 3 and -1
        // elsewhere, the tag says 2 and two lines follow.
        int count = 0;
        for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) count += sws[i] != -1;
        out->SetTag(sw, 0, count);
        for (int i = 0; i < LIGHTING_SLOT_MAX; ++i)
            if (sws[i] != -1) Ints(out, {i, sws[i]});
    }
    // Shared by the counting and the writing pass so that they cannot disagree. Types 2 and 4 need
    // their group flag; a record of another type is written whenever its id is not -1.
    auto written = [&](const LIGHT_STAT& l) {
        if (l.id == -1) return false;
        if (l.type == 2 && !m[parFlag]) return false;
        if (l.type == 4 && !m[pointFlag]) return false;
        return true;
    };
    int count = 0;
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) count += written(lights[i]);
    // No record means no chunk at all, unlike the switch chunk above, which is written even with a
    // count of 0.
    if (count == 0) return;
    out->SetTag(param, 0, count);
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i)
        if (written(lights[i])) out->SetLightStat(0, &lights[i]);
}
}  // namespace

// Writes the text that LoadLightingFile reads back, so chunk names and value order must match the
// branches there. Lerp and Location are always written, the other groups only when flagged in m.
// The time is passed in so that SaveLightingParam can use the same one in the backup's name.
void WriteLightingParam(LightExp* out, const unsigned* m, const LightingParam* p, const LightingTime& t)
{
    char line[64];
    std::snprintf(line, sizeof(line), "// date:%d %d/%d\n", t.year, t.month, t.day);
    out->SetStr(line);
    std::snprintf(line, sizeof(line), "// time:%2d:%02d:%02d\n", t.hour, t.minute, t.second);
    out->SetStr(line);
    out->SetTag("Lerp", 0, 1);
    Ints(out, {p->Lerp});
    out->SetTag("Location", 0, 1);
    Ints(out, {p->Location.OlvId, p->Location.route, p->Location.frame});
    // Writes the header and tells the caller whether the values should follow, so that both appear
    // together or not at all.
    auto tag = [&](int flag, const char* name) {
        if (m[flag]) out->SetTag(name, 0, 1);
        return m[flag] != 0;
    };
    if (tag(LIT_OFFSET_FACTOR, "OffsetFactor")) Floats(out, {p->OffsetFactor});
    if (tag(LIT_OFFSET_UNITS, "OffsetUnits")) Floats(out, {p->OffsetUnits});
    if (tag(LIT_SHADOW_BOX, "ShadowBoundingBox")) {
        const auto& b = p->ShadowBoundingBox;
        // This sequence is the file layout, which the reader takes back by position: six floats,
        // the debug int, then size and offset.
        for (float v : {b.Top, b.Bottom, b.Left, b.Right, b.Back, b.Front}) out->SetFloat(v), out->SetComma();
        out->SetSint(b.DebugDisp), out->SetComma();
        Floats(out, {b.Size, b.Offset});
    }
    if (tag(LIT_SHADOW_NEAR, "ShadowNear")) Floats(out, {p->ShadowNear});
    if (tag(LIT_SHADOW_FAR, "ShadowFar")) Floats(out, {p->ShadowFar});
    // The field of view loses its fraction on saving: 59.9 is written as 59 and comes back as
    // 59.0.
    if (tag(LIT_SHADOW_FOV, "ShadowFov")) Ints(out, {TruncatedInt(p->ShadowFov)});
    if (tag(LIT_SHADOW_POSITION, "ShadowPosition"))
        Floats(out, {p->ShadowPosition.PosX, p->ShadowPosition.PosY, p->ShadowPosition.PosZ});
    if (tag(LIT_SHADOW_ROTATION, "ShadowRotation"))
        Floats(out, {float(p->ShadowRotation.RotX), float(p->ShadowRotation.RotY)});
    if (tag(LIT_SHADOW_KIND, "ShadowKind")) Ints(out, {p->ShadowKind});
    if (tag(LIT_SHADOW_CLIP_MODE, "ShadowClipMode")) Ints(out, {p->ShadowClipMode});
    if (tag(LIT_CIRCLE_SHADOW, "CircleShadow")) Floats(out, {p->CircleShadowDensity});
    if (tag(LIT_SELF_SHADOW_ONOFF, "SelfShadow ON/OFF")) {
        const auto& s = p->SelfShadowOnOff;
        Ints(out, {s.CastChara, s.CastBg, s.ReceiveChara, s.ReceiveBg});
    }
    if (tag(LIT_SELF_SHADOW_COLOR, "SelfShadow Color"))
        out->SetRgb(p->SelfShadowColor.r, p->SelfShadowColor.g, p->SelfShadowColor.b);
    if (tag(LIT_BLOOM, "Bloom")) Floats(out, {p->Bloom.threshold, p->Bloom.width, p->Bloom.power});
    if (tag(LIT_BRIGHT, "Bright")) Floats(out, {p->Bright});
    if (tag(LIT_CONTRAST, "Contrast")) Floats(out, {p->Contrast});
    if (tag(LIT_SATURATION, "Saturation")) Floats(out, {p->Saturation});
    if (tag(LIT_COLOR_FILTER, "ColorFilter")) out->SetRgb(p->ColorFilter.r, p->ColorFilter.g, p->ColorFilter.b);
    if (tag(LIT_FOG, "Fog")) {
        const auto& f = p->Fog;
        out->SetSint(f.Enable), out->SetComma();
        Floats(out, {f.r, f.g, f.b, f.Near, f.Far, f.Min, f.Max});
    }
    if (tag(LIT_ADD_FOG, "Add Fog")) {
        const auto& a = p->AddFogParamater;
        out->SetSint(p->AddFogEnable), out->SetComma();
        out->SetSint(a.bYFog), out->SetComma();
        Floats(out, {a.FogStart, a.FogChange, a.FogEnd, a.StartRate, a.ChangeRate, a.EndRate, a.FogColorR,
                     a.FogColorG, a.FogColorB});
    }
    if (tag(LIT_CHARA_AMBIENT, "Chara Ambient")) out->SetRgb(p->CharaAmbient.r, p->CharaAmbient.g, p->CharaAmbient.b);
    WriteScene(out, m, "Chara Light Sw", "Chara Light Param", p->CharaLightSw, p->CharaLight, LIT_CHARA_SW,
               LIT_CHARA_PARALLEL, LIT_CHARA_POINT);
    if (tag(LIT_BG_AMBIENT, "Bg Ambient")) out->SetRgb(p->BgAmbient.r, p->BgAmbient.g, p->BgAmbient.b);
    WriteScene(out, m, "Bg Light Sw", "Bg Light Param", p->BgLightSw, p->BgLight, LIT_BG_SW, LIT_BG_PARALLEL,
               LIT_BG_POINT);
    if (tag(LIT_LIGHT_UNIFORM, "Light Uniform")) {
        const auto& u = p->LightUniform;
        Floats(out, {u.r1, u.g1, u.b1, u.r2, u.g2, u.b2, u.pow2});
    }
    // The reader raises this one flag for any of the three chunks, so all three are written
    // together.
    if (m[LIT_SCATTERING]) {
        out->SetTag("Light Scattering Type", 0, 1);
        Ints(out, {p->LightScatteringType.TypeGround, p->LightScatteringType.TypeSky});
        out->SetTag("Light Scattering Time", 0, 1);
        const auto& t2 = p->LightScatteringTime;
        Ints(out, {t2.Month, t2.Day, t2.Hour, t2.Minute});
        out->SetTag("Light Scattering Param", 0, 1);
        // Writes the whole array, while the reader asks for 14 values, so the array length and
        // that count belong together.
        for (float v : p->LightScatteringParam) out->SetFloat(v), out->SetComma();
        out->SetReturn();
    }
    // Must stay the last step, because it closes the text that SaveLightingParam exports and hands
    // to SetImage.
    out->SetNull();
}

// ---- [saving] -----------------------------------------------------------------------
namespace {
// While this is empty, WriteRoot builds the default from the module directory on each call.
std::string s_writeRoot;

std::string WriteRoot()
{
    if (!s_writeRoot.empty()) return s_writeRoot;
    // No separator is inserted, so the module directory has to end in one for the path to come out
    // right.
    return std::string(GetModuleDir()) + "../fs/";
}
}  // namespace

// Null or an empty string brings the default root back. A missing final slash is added because
// file names are appended directly: "/tmp/out" becomes "/tmp/out/".
void LightingFile_SetWriteRoot(const char* root)
{
    s_writeRoot = root ? root : "";
    if (!s_writeRoot.empty() && s_writeRoot.back() != '/') s_writeRoot += '/';
}

void GetCurTime(int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // The C library counts years from 1900 and months from 0, hence the additions below: a raw 100
    // and 0 become 2000 and 1. The _r form fills the local struct instead of a shared one.
    localtime_r(&now, &t);
    *year = t.tm_year + 1900, *month = t.tm_mon + 1, *day = t.tm_mday;
    *hour = t.tm_hour, *minute = t.tm_min, *second = t.tm_sec;
}

// A stage or scene outside the table names no file: nothing is written.
void SaveLightingParam(int StageNo, int SceneNo, unsigned* bexport, LightingParam* pParam)
{
    if (StageNo < 0 || StageNo >= LIGHTING_STAGE_MAX || SceneNo < 0 || SceneNo >= LIGHTING_SCENE_MAX) return;
    LightingTime t;
    // Taken once, so the date inside the text and the one in the backup's name agree.
    GetCurTime(&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    LightExp out;
    WriteLightingParam(&out, bexport, pParam, t);
    const std::string root = WriteRoot();
    char name[128];
    ::mkdir((root + "lighting").c_str(), 0755);
    // This must stay the name CreateLightingFileImage builds, or the saved scene is not found at
    // the next load.
    std::snprintf(name, sizeof(name), "lighting/%d_%02d.lit", StageNo, SceneNo);
    out.Export((root + name).c_str());
    ::mkdir((root + "lighting_backup").c_str(), 0755);
    // The name carries the time down to the second, so saves made in different seconds keep
    // separate backups, while the main file above is replaced.
    std::snprintf(name, sizeof(name), "lighting_backup/%d_%02d_%02d%02d%02d_%02d%02d%02d.lit", StageNo, SceneNo,
                  t.year - 2000, t.month, t.day, t.hour, t.minute, t.second);
    out.Export((root + name).c_str());
    // The stored image and its location are renewed too, so Main works with the saved scene
    // without loading it again.
    if (g_pLightSettingFile)
        g_pLightSettingFile->SetImage(StageNo, SceneNo, out.GetBuf(), int(out.GetBufSize()));
}

// Saves the live state as a new scene, with blend time and location taken from the arguments. Only
// groups flagged in bexport are captured and written, apart from those two.
void SaveLightingFile(int StageNo, int SceneNo, int Lerp, int OlvId, int Route, int Frame, unsigned* bexport)
{
    auto* param = new LightingParam{};
    // GatherLightingParam fills the switches only for flagged scenes, so the rest must start at
    // -1. The light ids need no such preset, since GatherSlots sets every one.
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) param->CharaLightSw[i] = param->BgLightSw[i] = -1;
    param->Lerp = Lerp;
    param->Location = {OlvId, Route, Frame};
    GatherLightingParam(bexport, param);
    SaveLightingParam(StageNo, SceneNo, bexport, param);
    delete param;
}

// Saves live values over an existing scene and keeps from the file the groups that were not asked
// for, along with its Lerp and Location. Without a stored image there is nothing to merge with and
// nothing is written. The caller's bexport is changed.
void OverWriteLightingFile(int StageNo, int SceneNo, unsigned* bexport)
{
    const char* image = g_pLightSettingFile ? g_pLightSettingFile->GetImage(StageNo, SceneNo) : nullptr;
    if (!image) return;
    auto* param = new LightingParam{};
    unsigned read[LIGHTING_MASK_MAX] = {};
    // The parse has to come before the capture, since it resets much of the record to defaults.
    // The -1 makes it take over the file's Lerp; with 0 or more that chunk would be skipped and
    // the saved time lost.
    LoadLightingFile(image, -1, read, param);
    GatherLightingParam(bexport, param);
    // Merged only after the capture, so groups found just in the file are written but not
    // refreshed. If the file has Bloom and the caller asks for Fog, fog is taken live, bloom comes
    // from the file, and both are saved.
    for (int i = 0; i < LIGHTING_MASK_MAX; ++i)
        if (read[i]) bexport[i] = 1;
    // This replaces the stored slot and frees the old text, so image must not be used from here
    // on.
    SaveLightingParam(StageNo, SceneNo, bexport, param);
    delete param;
}
