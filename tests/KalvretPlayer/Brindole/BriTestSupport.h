// Test support for the script VM: compiled scripts served from memory, the
// loader's pool around each test, log capture with the "path(line)" prefixes
// removed, and a runner for small assembled programs.
#pragma once
#include "BriAsm.h"
#include "BriFileLoader.h"
#include "BriVMTask.h"
#include "KalvretNativeData.h"
#include "PxCaptureOutput.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// Files by the path the loader asks for ("../fs/kalvret/" + name).
class BriMemoryFiles {
public:
    BriMemoryFiles()
    {
        s_self = this;
        BriFileLoader::SetFileIO(&kIO);
    }
    ~BriMemoryFiles()
    {
        BriFileLoader::SetFileIO(nullptr);
        s_self = nullptr;
    }
    void Put(const std::string& name, std::vector<PxUint8> bytes) { m_files[BriFileLoader::kScriptDir + name] = std::move(bytes); }
    int OpenCount() const { return m_opens; }

private:
    struct Handle { const std::vector<PxUint8>* bytes; };
    static void* Open(const char* path)
    {
        auto found = s_self->m_files.find(path);
        if (found == s_self->m_files.end()) return nullptr;
        ++s_self->m_opens;
        return new Handle{&found->second};
    }
    static PxSint64 Length(void* file) { return PxSint64(static_cast<Handle*>(file)->bytes->size()); }
    static PxUint32 Read(void* file, PxUint32 offset, void* dst, PxUint32 size)
    {
        const auto& bytes = *static_cast<Handle*>(file)->bytes;
        if (offset >= bytes.size()) return 0;
        const PxUint32 n = PxUint32(std::min<size_t>(size, bytes.size() - offset));
        memcpy(dst, bytes.data() + offset, n);
        return n;
    }
    static void Close(void* file) { delete static_cast<Handle*>(file); }
    static constexpr BriFileIO kIO = {Open, Length, Read, Close};
    static inline BriMemoryFiles* s_self;
    std::map<std::string, std::vector<PxUint8>> m_files;
    int m_opens = 0;
};

// Log text as lines, each without its "path(line)" prefix.
inline std::vector<std::string> BriLogLines(const std::string& text)
{
    static const std::regex prefix("^[A-Za-z0-9_/.]*\\([0-9]+\\)");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(std::regex_replace(text.substr(start, end - start), prefix, ""));
        start = end + 1;
    }
    return lines;
}

inline std::vector<PxUint8> BriAsmOrFail(const std::string& source)
{
    const BriAsmResult r = BriAssemble(source);
    EXPECT_TRUE(r.ok) << r.error;
    return r.image;
}

// Each test starts with stderr output (for death tests), an empty pool in
// the configuration's mode, 256 object and 2048 global variables at 0.
class BriTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _pxErrorSystemInit();
        m_savedPool = BriFileLoader::GetUsePool();
        BriFileLoader::AllockFileBuffer();
        m_objectVars.AllocVariable(256);
        m_objectVars.ClearVariable();
        m_globalVars.AllocVariable(2048);
        m_globalVars.ClearVariable();
        BriVMTask::SetStepLimit(1000000);
    }
    void TearDown() override
    {
        BriVMTask::SetStepLimit(0);
        BriFileLoader::FreeFileBuffer();
        BriFileLoader::SetUsePool(m_savedPool);
    }

    // A task over the assembled source, under a name of its own (the pool
    // answers a repeated name from memory).
    std::unique_ptr<BriVMTask> Load(const std::string& source)
    {
        const std::string name = "t" + std::to_string(m_loads++) + ".bribin";
        m_files.Put(name, BriAsmOrFail(source));
        return LoadTask(name);
    }
    std::unique_ptr<BriVMTask> LoadTask(const std::string& name)
    {
        auto task = std::make_unique<BriVMTask>();
        task->SetObjectVarMgr(&m_objectVars);
        task->SetGlobalVarMgr(&m_globalVars);
        task->CreateFromFile(name);
        return task;
    }
    // Runs to the end (at most frames updates); returns the task.
    std::unique_ptr<BriVMTask> Run(const std::string& source, int frames = 100)
    {
        auto task = Load(source);
        for (int i = 0; i < frames && task->Update(); ++i) {}
        return task;
    }

    BriMemoryFiles m_files;
    BriVMVariableManager m_objectVars;
    BriVMVariableManager m_globalVars;
    bool m_savedPool = false;
    int m_loads = 0;
};
