// Loaders of the object parameter records: one reader a file, one typed
// lookup a field (arrays a lookup an element), every field written.
#include "Object/IniFileDecl.h"

#include "KalvretAssert.h"
#include "SysMain.h"
#include "configure.h"

#include <cstdio>
#include <map>
#include <string>

namespace IniFileDecl {

#define INIFILE_DEFINE_GLOBAL(kind, FIELDS) IniFile_##kind g_IniFile_##kind;
INIFILE_KINDS(INIFILE_DEFINE_GLOBAL)
#undef INIFILE_DEFINE_GLOBAL

namespace {

struct FileLoad {
    bool         found = false;
    unsigned int count = 0;
};
std::map<std::string, FileLoad> s_fileLoads;   // by kind

// The "Params" section of "../fs/ObjInit/<kind>.oni" beside the program, or
// the reader's empty section when the file is missing, has no such section
// or is broken (every lookup then answers its default).
class ParamsReader {
public:
    explicit ParamsReader(const char* kind) : m_kind(kind)
    {
        const std::string path = std::string(GetModuleDir()) + "../fs/ObjInit/" + kind + ".oni";
        FileLoad& load = s_fileLoads[kind];
        load.found = m_file.loadFile(path.c_str());
        ++load.count;
        m_params = &m_file.findSection("Params");
    }

    PxFloat32 Get(const char* key, PxFloat32 def) const { return Read<float>(key, def, def + 1.0f); }
    PxSint32 Get(const char* key, PxSint32 def) const { return Read<int>(key, def, def ^ 1); }
    // Unsigned fields are 32 bits wide and read as such: "-1" gives
    // 0xFFFFFFFF, and a number past 32 bits keeps the default instead of
    // wrapping, as the 32-bit reader does.
    PxUint32 Get(const char* key, PxUint32 def) const { return Read<unsigned int>(key, def, def ^ 1u); }

    template <class T>
    T Get(const char* key, int index, T def) const
    {
        char element[96];
        std::snprintf(element, sizeof element, "%s{%d}", key, index);
        return Get(element, def);
    }

private:
    // A value that cannot be read keeps the default and is named in the log:
    // read with two different defaults, it gives back each of them.
    template <class T>
    T Read(const char* key, T def, T other) const
    {
        const T value = m_params->find<T>(key, def);
        if (value == def && m_params->find<T>(key, other) == other) {
            const std::string& raw = m_params->find(key);
            if (!raw.empty())
                KALVRET_LOG("%s.oni : %s = \"%s\" cannot be read, the default is kept", m_kind, key, raw.c_str());
        }
        return value;
    }

    const char*               m_kind;
    configure                 m_file;
    const configure::section* m_params;
};

}  // namespace

#define INIFILE_LOAD(type, key, def) key = r.Get(#key, type(def));
#define INIFILE_LOAD_ARRAY(type, key, n, def) \
    for (int i = 0; i < (n); ++i) key[i] = r.Get(#key, i, type(def));
#define INIFILE_DEFINE_LOADER(kind, FIELDS)     \
    void IniFile_##kind::LoadIniFile()          \
    {                                           \
        const ParamsReader r(#kind);            \
        FIELDS(INIFILE_LOAD, INIFILE_LOAD_ARRAY) \
        AfterLoad(*this);                       \
    }

// What a reader takes modulo must not be 0: a range of 0 or less is one step.
static void AfterLoad(IniFile_Common& r)
{
    for (PxSint32* range : {&r.HitShakeY_Rand, &r.HitShakeRotX_Rand, &r.HitShakeRotY_Rand, &r.HitShakeRotZ_Rand}) {
        if (*range <= 0) *range = 1;
    }
}
template <class Record>
static void AfterLoad(Record&) {}

INIFILE_KINDS(INIFILE_DEFINE_LOADER)

void IniFileDecl_AllLoad()
{
#if PX_DEBUG
    KALVRET_LOG("Load IniFileDecl.");
#endif
#define INIFILE_LOAD_KIND(kind, FIELDS) g_IniFile_##kind.LoadIniFile();
    INIFILE_KINDS(INIFILE_LOAD_KIND)
#undef INIFILE_LOAD_KIND
#if PX_DEBUG
    KALVRET_LOG("Load IniFileDecl Done.");
#endif
}

bool IniFileDecl_FileFound(const char* kind, unsigned int* loadNo)
{
    const auto it = s_fileLoads.find(kind);
    if (loadNo) *loadNo = it == s_fileLoads.end() ? 0 : it->second.count;
    return it != s_fileLoads.end() && it->second.found;
}

}  // namespace IniFileDecl
