// Surround particle parameter files (.spd) and the debug editor: the record's
// text writer and reader, applying a record to the field, and the "Surround"
// menu with its sixteen save and load slots.
// Sections: [text] [files] [applying] [editor]
#include "surroundParticlesRender.h"

#include "DebugMenuFacade.h"
#include "GL/qnGL.h"
#include "LightMgr.h"
#include "PxError.h"
#include "configure.h"
#include "PxFile.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>

namespace {

// Ends in a slash because GetEditFileName appends the slot number directly. SetupDebugMenu lists
// its textures from the same directory.
const char* const kDir = "../fs/effect/particle/";

struct VecKey {
    const char* key;
    PxVector SPR_SERIALIZED_DATA::*field;
};

// %g keeps six significant digits, so 0.1f is written as 0.1 and 1234.567 as 1234.57. A value with
// more digits comes back from a file slightly rounded.
std::string FloatText(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
}

}  // namespace

// ---- [text] -----------------------------------------------------------------------------
std::string SprWriteText(const SPR_SERIALIZED_DATA& p)
{
    // The reader takes section 0 without looking at its name. The keys below must match those in
    // SprReadText, because a key it does not find falls back to a default there without an error.
    std::string t = "[All]\n";
    auto line = [&t](const char* key, const std::string& value) { t += std::string(key) + " = " + value + "\n"; };
    // A vector becomes three lines: an offset of (0, 30, 0) gives p.offset.x = 0, p.offset.y = 30
    // and p.offset.z = 0. The fourth component is not written; the reader sets it to 1.
    auto vec = [&](const char* key, const PxVector& v) {
        line((std::string(key) + ".x").c_str(), FloatText(v.x));
        line((std::string(key) + ".y").c_str(), FloatText(v.y));
        line((std::string(key) + ".z").c_str(), FloatText(v.z));
    };
    vec("p.offset", p.offset);
    vec("p.scale", p.scale);
    line("p.timeScale", FloatText(p.timeScale));
    line("p.aTimeScale", FloatText(p.aTimeScale));
    line("p.nearClip", FloatText(p.nearClip));
    // Blend factors and the equation go out as decimal GL numbers, so GL_SRC_ALPHA (0x302) appears
    // as 770.
    line("p.blendsrc", std::to_string(p.blendsrc));
    line("p.blenddest", std::to_string(p.blenddest));
    line("p.blendop", std::to_string(p.blendop));
    line("p.numInstance", std::to_string(p.numInstance));
    vec("p.boxSize", p.boxSize);
    vec("p.velMax", p.velMax);
    vec("p.velMin", p.velMin);
    vec("p.sclInitMax", p.sclInitMax);
    vec("p.sclInitMin", p.sclInitMin);
    vec("p.sclAmpMax", p.sclAmpMax);
    vec("p.sclAmpMin", p.sclAmpMin);
    line("p.rotSclMax", FloatText(p.rotSclMax));
    line("p.rotSclMin", FloatText(p.rotSclMin));
    line("p.scrBlend", std::to_string(p.scrBlend));
    line("p.scrDiv", std::to_string(p.scrDiv));
    // Works on a copy with a forced terminator, so a name that fills the whole field cannot run on
    // into the bytes after it.
    char tex[128];
    std::memcpy(tex, p.texture, sizeof tex);
    tex[127] = '\0';
    line("p.texture", tex);
    line("p.alphaThreshold", FloatText(p.alphaThreshold));
    return t;
}

// Builds the result in a local record and copies it to p only at the end. A false return therefore
// leaves p as it was, which CmdLoad relies on when it applies the record whatever the outcome.
bool SprReadText(const std::string& text, SPR_SERIALIZED_DATA& p)
{
    configure c;
    if (!c.loadText(text) || c.getSectionCount() == 0) return false;
    const configure::section& s = c.getSection(0);
    SPR_SERIALIZED_DATA r{};
    // A missing component reads as 0, so a file without p.scale gets a scale of 0 and not the 1
    // that SprEditorDefaults uses. The fourth component is set to 1 in every case.
    auto vec = [&s](const char* key, PxVector& v) {
        const std::string k(key);
        v = PxVector(s.find<float>(k + ".x", 0.0f), s.find<float>(k + ".y", 0.0f), s.find<float>(k + ".z", 0.0f), 1);
    };
    // Checked before the rest is read. A negative count passes here and is raised to 0 later by
    // Setup.
    r.numInstance = s.find<int>("p.numInstance", 0);
    // A count beyond what a field can hold would ask for gigabytes of vertices.
    if (r.numInstance > SPR_INSTANCE_MAX) {
        PxErrorPrint("surroundParticle: p.numInstance %d is out of range (at most %d)", r.numInstance,
                     SPR_INSTANCE_MAX);
        return false;
    }
    vec("p.boxSize", r.boxSize);
    vec("p.velMin", r.velMin);
    vec("p.velMax", r.velMax);
    vec("p.sclInitMin", r.sclInitMin);
    vec("p.sclInitMax", r.sclInitMax);
    vec("p.sclAmpMin", r.sclAmpMin);
    vec("p.sclAmpMax", r.sclAmpMax);
    r.rotSclMin = s.find<float>("p.rotSclMin", 0.0f);
    r.rotSclMax = s.find<float>("p.rotSclMax", 0.0f);
    // Without the key the off-screen pass runs at full screen size. Values below 1 are accepted
    // here and raised to 1 by SetupRenderBuffer.
    r.scrDiv = s.find<int>("p.scrDiv", 1);
    // The name is the whole rest of its line; longer names are cut to 127 characters.
    const std::string& tex = s.find("p.texture");
    // The name goes through "%s" and not in as the format itself, so a percent sign in a file name
    // stays plain text.
    std::snprintf(r.texture, sizeof r.texture, "%s", tex.c_str());
    vec("p.scale", r.scale);
    r.nearClip = s.find<float>("p.nearClip", 0.0f);
    r.timeScale = s.find<float>("p.timeScale", 0.0f);
    r.aTimeScale = s.find<float>("p.aTimeScale", 0.0f);
    // The fallback 1 is GL_ONE, so a file that names neither factor adds the particles onto what
    // is already there.
    r.blendsrc = s.find<unsigned int>("p.blendsrc", 1u);
    r.blenddest = s.find<unsigned int>("p.blenddest", 1u);
    r.blendop = s.find<unsigned int>("p.blendop", 1u);
    vec("p.offset", r.offset);
    // 3 is the value the menu calls RATIO and the one the constructor starts with.
    r.scrBlend = s.find<unsigned int>("p.scrBlend", 3u);
    r.alphaThreshold = s.find<float>("p.alphaThreshold", 0.0f);
    p = r;
    return true;
}

void SprEditorDefaults(SPR_SERIALIZED_DATA& p, const char* firstTexture)
{
    // Starts from a fresh record so that nothing of the previous one survives in a field not set
    // below.
    p = SPR_SERIALIZED_DATA{};
    p.numInstance = 1000;
    // Setup centres the box on the origin, so 50 spreads the start positions from -25 to 25 on
    // each axis.
    p.boxSize = PxVector(50, 50, 50, 1);
    // The two vectors are the ends of a range from which a velocity is drawn per particle. Here y
    // lies between -6 and -3, so the particles move down.
    p.velMin = PxVector(-1, -6, -2, 1);
    p.velMax = PxVector(0, -3, 0, 1);
    // Equal ends leave no spread: the particles all get scale 1, and with the zero amplitudes
    // below that scale does not change.
    p.sclInitMin = p.sclInitMax = PxVector(1, 1, 1, 1);
    p.sclAmpMin = p.sclAmpMax = PxVector(0, 0, 0, 1);
    p.scrDiv = 1;
    p.scale = PxVector(1, 1, 1, 1);
    p.offset = PxVector(0, 0, 0, 1);
    if (firstTexture) std::snprintf(p.texture, sizeof p.texture, "%s", firstTexture);
}

// ---- [files] ------------------------------------------------------------------------------
void surroundParticlesRender::SaveParamToFile(const char* path, const SPR_SERIALIZED_DATA& p)
{
    // A path that cannot be opened ends the save without a message, and the caller gets no result
    // to test.
    FILE* f = PxFileCreateRegular(path);
    if (!f) return;
    const std::string t = SprWriteText(p);
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
}

bool surroundParticlesRender::LoadParamFromFile(const char* path, SPR_SERIALIZED_DATA& p)
{
    // On any false return p keeps its old contents, since only a successful SprReadText writes to
    // it.
    FILE* f = PxFileOpenRegular(path);
    if (!f) return false;
    // Parameter files are a few hundred bytes; anything past 64 KiB is not
    // one and is refused whole (read only as far, its later keys would be lost).
    constexpr size_t kLimit = 65536;
    std::string text;
    char buf[4096];
    // The size is tested before each read, so the loop stops at most one 4096-byte block past the
    // limit. Sixteen full blocks make exactly 65536, which is still accepted if the next read
    // finds the end; one more byte makes 65537 and the file is refused.
    for (size_t n; text.size() <= kLimit && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text.size() <= kLimit && SprReadText(text, p);
}

std::string surroundParticlesRender::GetEditFileName(int slot)
{
    // Slot 3 gives "../fs/effect/particle/3.spd". The directory's 22 characters, at most 11 for
    // the number and 4 for the ending fit well within the 96 bytes.
    char b[96];
    std::snprintf(b, sizeof b, "%s%d.spd", kDir, slot);
    return b;
}

// ---- [applying] ------------------------------------------------------------------------------
void surroundParticlesRender::CreateFromParam(const SPR_SERIALIZED_DATA& p)
{
    // The costly step: it draws new random values and uploads the whole vertex buffer, so applying
    // a record also reshuffles the particles.
    Setup(p.numInstance, p.boxSize, p.velMin, p.velMax, p.sclInitMin, p.sclInitMax, p.sclAmpMin, p.sclAmpMax,
          p.rotSclMin, p.rotSclMax);
    SetupRenderBuffer(p.scrDiv);
    // Copied and terminated for the same reason as in SprWriteText. An empty name makes SetTexture
    // drop the current texture.
    char tex[128];
    std::memcpy(tex, p.texture, sizeof tex);
    tex[127] = '\0';
    SetTexture(tex);
    SetScale(p.scale);
    SetTimeScale(p.timeScale);
    SetAnimationTimeScale(p.aTimeScale);
    // p may be m_editData itself, as when CmdApply calls. SetNearClip writes its argument back
    // into m_editData.nearClip, which then stores the same value again.
    SetNearClip(p.nearClip);
    SetBlend(p.blendsrc, p.blenddest, p.blendop);
    SetOffset(p.offset);
    SetScreenBlend(p.scrBlend);
}

void surroundParticlesRender::CreateFromFile(const char* path)
{
    // Loaded into a local record, so a file that fails to load leaves both the running field and
    // m_editData alone.
    SPR_SERIALIZED_DATA p;
    if (!LoadParamFromFile(path, p)) return;
    CreateFromParam(p);
    // In the debug configuration Draw copies m_editData into the field through DebugUpdate.
    // Without this line the file's scale, blend and offset would be replaced by the old record's
    // at the next drawn frame.
    m_editData = p;
}

void surroundParticlesRender::DebugUpdate()
{
    // Passes on only what can change without rebuilding anything. The count, box, velocities,
    // start scales and angles are baked into the vertex buffer and wait for CmdApply; the texture
    // and screen divisor have commands of their own.
    const SPR_SERIALIZED_DATA& p = m_editData;
    SetScale(p.scale);
    SetTimeScale(p.timeScale);
    SetAnimationTimeScale(p.aTimeScale);
    SetNearClip(p.nearClip);
    SetBlend(p.blendsrc, p.blenddest, p.blendop);
    SetOffset(p.offset);
    SetScreenBlend(p.scrBlend);
    // Zero switches the alpha test off in _Draw.
    m_alphaTest = p.alphaThreshold;
}

// ---- [editor] ---------------------------------------------------------------------------------
#if PX_DEBUG
namespace {

// The slot and texture commands carry their number or name in the menu's argument.
struct SprCommandArg {
    // The slot number for CmdSave and CmdLoad, but the screen divisor for CmdScreenDiv.
    int         slot;
    std::string texture;
};
// Owns the arguments. It holds pointers because the menu is given their addresses, which must stay
// put while the vector grows.
std::vector<SprCommandArg*> s_args;

SprCommandArg* Arg(int slot, const std::string& tex = std::string())
{
    s_args.push_back(new SprCommandArg{slot, tex});
    return s_args.back();
}

// Uniform and attribute locations belong to one linked program, so LoadShader has to look them up
// again along with the new program.
void CmdReload(void*)
{
    if (!g_sprRender) return;
    if (g_sprRender->m_Shader) glDeleteObjectARB(GLhandleARB(g_sprRender->m_Shader));
    g_sprRender->m_Shader = 0;
    g_sprRender->LoadShader();
}
// Brings edits of the count, box and ranges into the vertex buffer, which DebugUpdate leaves out.
void CmdApply(void*)
{
    if (g_sprRender) g_sprRender->CreateFromParam(g_sprRender->m_editData);
}
// Sets the texture at once and also records the name, so that a later Apply or Save uses the same
// one.
void CmdTexture(void* a)
{
    if (!g_sprRender) return;
    const std::string& name = static_cast<SprCommandArg*>(a)->texture;
    g_sprRender->SetTexture(name.c_str());
    std::snprintf(g_sprRender->m_editData.texture, sizeof g_sprRender->m_editData.texture, "%s", name.c_str());
}
void CmdScreenDiv(void* a)
{
    if (!g_sprRender) return;
    g_sprRender->m_editData.scrDiv = static_cast<SprCommandArg*>(a)->slot;
    g_sprRender->SetupRenderBuffer(g_sprRender->m_editData.scrDiv);
}
// Writes the edited record and not the running field, so values that are adjusted but not yet
// applied are saved too.
void CmdSave(void* a)
{
    if (g_sprRender)
        surroundParticlesRender::SaveParamToFile(
            surroundParticlesRender::GetEditFileName(static_cast<SprCommandArg*>(a)->slot).c_str(),
            g_sprRender->m_editData);
}
// The load result is not tested: if the slot has no usable file, the record is unchanged and the
// field is simply rebuilt from it.
void CmdLoad(void* a)
{
    if (!g_sprRender) return;
    surroundParticlesRender::LoadParamFromFile(
        surroundParticlesRender::GetEditFileName(static_cast<SprCommandArg*>(a)->slot).c_str(), g_sprRender->m_editData);
    g_sprRender->CreateFromParam(g_sprRender->m_editData);
}

}  // namespace

// The items go first, since they hold pointers to the arguments freed below. The destructor calls
// this while the object whose fields the items point into still exists.
void SprDebugMenuRemove()
{
    if (const LightMgrDebugMenu* m = LightMgr_GetDebugMenu(); m && m->remove) m->remove("Surround");
    for (SprCommandArg* a : s_args) delete a;
    s_args.clear();
}
#endif

// The menu items keep addresses inside this object, namely m_debugVisible and fields of
// m_editData, so they must be removed before it goes.
void surroundParticlesRender::SetupDebugMenu()
{
#if PX_DEBUG
    m_textureList.clear();
    // A directory that cannot be opened leaves the list empty, and the record then starts without
    // a texture name.
    if (DIR* d = opendir(kDir)) {
        while (const dirent* e = readdir(d))
            if (fnmatch("*.dds", e->d_name, 0) == 0) m_textureList.push_back(e->d_name);
        closedir(d);
    }
    // Done before the menu is looked up, because DebugUpdate reads m_editData even when there is
    // no menu. The list is in the directory's own order, so the first texture is not necessarily
    // the first by name.
    SprEditorDefaults(m_editData, m_textureList.empty() ? nullptr : m_textureList[0].c_str());
    m_debugVisible = 0;
    const LightMgrDebugMenu* m = LightMgr_GetDebugMenu();
    if (!m) return;
    SPR_SERIALIZED_DATA& p = m_editData;
    // In the menus' order: "Surround"'s own items, then its sub-menus.
    if (m->addToggle) m->addToggle("Surround", "Visible", &m_debugVisible);
    if (m->addAdjustF) {
        m->addAdjustF("Surround", "OffsetX", &p.offset.x, 5, -1000, 1000, "%5.1f");
        m->addAdjustF("Surround", "OffsetY", &p.offset.y, 5, -1000, 1000, "%5.1f");
        m->addAdjustF("Surround", "OffsetZ", &p.offset.z, 5, -1000, 1000, "%5.1f");
        m->addAdjustF("Surround", "ScaleX", &p.scale.x, 1, -50, 50, "%5.1f");
        m->addAdjustF("Surround", "ScaleY", &p.scale.y, 1, -50, 50, "%5.1f");
        m->addAdjustF("Surround", "TimeScale", &p.timeScale, 0.1f, 0, 10, "%1.4f");
        m->addAdjustF("Surround", "ATimeScale", &p.aTimeScale, 0.1f, 0, 10, "%1.4f");
        m->addAdjustF("Surround", "NearClip", &p.nearClip, 0.05f, 0, 1, "%1.4f");
        m->addAdjustF("Surround", "AlphaThreshold", &p.alphaThreshold, 0.01f, 0, 1, "%1.4f");
    }
    if (m->addCommand) m->addCommand("Surround", "Reload", CmdReload, nullptr);
    if (m->addSet) {
        // addSet takes a signed pointer while the field is unsigned. The two types share size and
        // representation, and the values stored are small and positive. The four items write to
        // the same field, so choosing one replaces another.
        auto* scr = reinterpret_cast<PxSint32*>(&p.scrBlend);
        m->addSet("Surround|Combine", "RATIO", scr, 3);
        m->addSet("Surround|Combine", "ADD", scr, 4);
        m->addSet("Surround|Combine", "SUB", scr, 5);
        m->addSet("Surround|Combine", "INV", scr, 7);
    }
    if (m->addCommand)
        for (const std::string& t : m_textureList) m->addCommand("Surround|Texture", t.c_str(), CmdTexture, Arg(0, t));
    if (m->addSet) {
        static const struct { const char* name; PxSint32 v; } kFactors[] = {
            {"GL_ZERO", 0x0},           {"GL_ONE", 0x1},           {"GL_SRC_COLOR", 0x300},
            {"GL_ONE_MINUS_SRC_COLOR", 0x301}, {"GL_SRC_ALPHA", 0x302}, {"GL_ONE_MINUS_SRC_ALPHA", 0x303},
            {"GL_DST_ALPHA", 0x304},    {"GL_ONE_MINUS_DST_ALPHA", 0x305}, {"GL_DST_COLOR", 0x306},
            {"GL_ONE_MINUS_DST_COLOR", 0x307}, {"GL_SRC_ALPHA_SATURATE", 0x308}};
        // Each factor is offered for both source and destination, with the number that is later
        // handed to glBlendFunc.
        for (const auto& f : kFactors) {
            m->addSet("Surround|SrcBlend", f.name, reinterpret_cast<PxSint32*>(&p.blendsrc), f.v);
            m->addSet("Surround|DestBlend", f.name, reinterpret_cast<PxSint32*>(&p.blenddest), f.v);
        }
        m->addSet("Surround|BlendFunc", "GL_FUNC_ADD", reinterpret_cast<PxSint32*>(&p.blendop), 32774);
        m->addSet("Surround|BlendFunc", "GL_FUNC_SUBTRACT", reinterpret_cast<PxSint32*>(&p.blendop), 32778);
        m->addSet("Surround|BlendFunc", "GL_FUNC_REVERSE_SUBTRACT", reinterpret_cast<PxSint32*>(&p.blendop), 32779);
    }
    // The divisor travels in the argument's slot field. On a 1280 by 720 screen, 4 gives a 320 by
    // 180 pass.
    if (m->addCommand)
        for (int div : {1, 2, 4}) m->addCommand("Surround|ScreenDiv", std::to_string(div).c_str(), CmdScreenDiv, Arg(div));
    const char* in = "Surround|Instantiate";
    if (m->addCommand) m->addCommand(in, "Apply", CmdApply, nullptr);
    // The count is an integer, so it goes through this helper and not addAdjustF, which takes the
    // address of a float. The upper bound is the limit that SprReadText and Setup also apply.
    DebugMenuAddAdjustAsFixedDecimal(in, "Quads", &p.numInstance, 0, 10.0f, 0.0f, float(SPR_INSTANCE_MAX), "%6.0f");
    if (m->addAdjustF) {
        m->addAdjustF(in, "Width", &p.boxSize.x, 5, 0, 1000, "%5.1f");
        m->addAdjustF(in, "Height", &p.boxSize.y, 5, 0, 1000, "%5.1f");
        m->addAdjustF(in, "Depth", &p.boxSize.z, 5, 0, 1000, "%5.1f");
        // The Morph pair edits the scale amplitudes, which Setup adds to the start scale to get
        // the second scale of a particle.
        struct { const char* name; PxVector* v; } vecs[] = {{"Vel-Max", &p.velMax},       {"Vel-Min", &p.velMin},
                                                          {"Scale-Max", &p.sclInitMax}, {"Scale-Min", &p.sclInitMin},
                                                          {"Morph-Max", &p.sclAmpMax},  {"Morph-Min", &p.sclAmpMin}};
        for (auto& v : vecs) {
            const std::string n(v.name);
            m->addAdjustF(in, (n + " X").c_str(), &v.v->x, 0.1f, -50, 50, "%3.2f");
            m->addAdjustF(in, (n + " Y").c_str(), &v.v->y, 0.1f, -50, 50, "%3.2f");
            m->addAdjustF(in, (n + " Z").c_str(), &v.v->z, 0.1f, -50, 50, "%3.2f");
        }
        m->addAdjustF(in, "Angle-Max", &p.rotSclMax, 0.05f, -3.1415f, 3.1415f, "%2.4f");
        m->addAdjustF(in, "Angle-Min", &p.rotSclMin, 0.05f, -3.1415f, 3.1415f, "%2.4f");
    }
    if (m->addCommand) {
        // Save and Load get an argument each for the same slot number, and both stay in s_args
        // until the menu is removed.
        for (int i = 0; i < 16; ++i) m->addCommand("Surround|Save", ("slot " + std::to_string(i)).c_str(), CmdSave, Arg(i));
        for (int i = 0; i < 16; ++i) m->addCommand("Surround|Load", ("slot " + std::to_string(i)).c_str(), CmdLoad, Arg(i));
    }
#endif
}
