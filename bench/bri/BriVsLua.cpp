// The script VM against embedded Lua 5.4 on the same three programs, 1000
// loop turns each: integer arithmetic with a branch, a loop calling a native
// function, and string comparison through a native (the VM's strings are
// offsets that natives read as narrow copies). One benchmark iteration runs
// a whole program; the table at the end gives VM time / Lua time.
#include "BriAsm.h"
#include "BriFileLoader.h"
#include "BriVMTask.h"
#include "KalvretNativeData.h"
#include "PxError.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// ---- the programs ------------------------------------------------------------
// Locals: 0 = i, 1 = s.
const char* const kVmIntLoop = R"(
    push 0
    push 0
    mov local
    push 1
    push 0
    mov local
top:
    push 0
    push local
    push 1000
    less
    jze done
    push 0
    push local
    push 3
    mod
    push 0
    equal
    jze other
    push 1
    push 1
    push local
    push 0
    push local
    push 2
    mul
    add
    mov local
    jmp next
other:
    push 1
    push 1
    push local
    push 1
    sub
    mov local
next:
    push 0
    push 0
    push local
    push 1
    add
    mov local
    jmp top
done:
)";

// Leaves the same sum in s as the VM program above: the 334 multiples of 3 below 1000 add 2 *
// 166833 = 333666, the other 666 turns take 1 each, so the chunk returns 333000.
const char* const kLuaIntLoop = R"(
    local i, s = 0, 0
    while i < 1000 do
        if i % 3 == 0 then s = s + i * 2 else s = s - 1 end
        i = i + 1
    end
    return s
)";

// The pop after the call takes off the value DbgPrint leaves; without it the stack would grow by
// one entry per turn. Local 0 is the sole variable, so local 1 plays no part here.
const char* const kVmNativeLoop = R"(
    push 0
    push 0
    mov local
top:
    push 0
    push local
    push 1000
    less
    jze done
    push 0
    push local
    call DbgPrint
    pop
    push 0
    push 0
    push local
    push 1
    add
    mov local
    jmp top
done:
)";

// dbg(i) stands as a statement, so Lua drops its result itself, which matches the explicit pop in
// the VM program.
const char* const kLuaNativeLoop = R"(
    local i = 0
    while i < 1000 do
        dbg(i)
        i = i + 1
    end
)";

// The two strings share their first 14 characters and differ in the 15th, so a comparison has to
// walk nearly the whole text before it can answer.
const char* const kVmStringLoop = R"(
    push 0
    push 0
    mov local
top:
    push 0
    push local
    push 1000
    less
    jze done
    push "enemy_soldier_a"
    push "enemy_soldier_b"
    call strcmp
    pop
    push 0
    push 0
    push local
    push 1
    add
    mov local
    jmp top
done:
)";

// The strings are bound to locals once, before the loop, while the VM program pushes both literals
// again on each turn.
const char* const kLuaStringLoop = R"(
    local i = 0
    local a, b = "enemy_soldier_a", "enemy_soldier_b"
    while i < 1000 do
        cstrcmp(a, b)
        i = i + 1
    end
)";

// ---- VM side -----------------------------------------------------------------
std::map<std::string, std::vector<PxUint8>> s_images;

// The handle given to the loader is the address of the vector inside s_images. Map nodes do not
// move when other entries are added, so a handle stays good while later programs are stored.
void* MemOpen(const char* path)
{
    const auto found = s_images.find(path);
    return found == s_images.end() ? nullptr : &found->second;
}
PxSint64 MemLength(void* f) { return PxSint64(static_cast<std::vector<PxUint8>*>(f)->size()); }
PxUint32 MemRead(void* f, PxUint32 offset, void* dst, PxUint32 size)
{
    const auto& bytes = *static_cast<std::vector<PxUint8>*>(f);
    // This test comes before the subtraction below, which is unsigned and would wrap for an offset
    // past the end. With a 100-byte image, offset 96 and size 16, 4 bytes are copied and 4 is
    // returned.
    if (offset >= bytes.size()) return 0;
    const size_t n = std::min<size_t>(size, bytes.size() - offset);
    memcpy(dst, bytes.data() + offset, n);
    return PxUint32(n);
}
// Nothing to free: s_images keeps owning the bytes.
void MemClose(void*) {}
constexpr BriFileIO kMemIO = {MemOpen, MemLength, MemRead, MemClose};

// Assembles the source, stores the image where MemOpen finds it, loads it as a script file and
// then times complete runs. Assembly and loading stay outside the timed loop.
void RunVm(benchmark::State& state, const char* source)
{
    // The file hooks and the loader's buffer are process-wide, so they are set up once and shared
    // by the later calls.
    static bool ready = false;
    if (!ready) {
        PxErrorSetOutputMode(0);   // "Script End" is formatted but written nowhere
        BriFileLoader::SetFileIO(&kMemIO);
        BriFileLoader::AllockFileBuffer();
        ready = true;
    }
    // The library may call a benchmark function several times while it settles the iteration
    // count. The number of stored images gives each call a fresh name: bench0.bribin,
    // bench1.bribin and so on.
    const std::string name = "bench" + std::to_string(s_images.size()) + ".bribin";
    const BriAsmResult assembled = BriAssemble(source);
    if (!assembled.ok) {
        state.SkipWithError(assembled.error.c_str());
        return;
    }
    // MemOpen compares the whole path, so the key needs the script directory in front of the name.
    s_images[std::string(BriFileLoader::kScriptDir) + name] = assembled.image;
    // Declared before the task, so they are destroyed after it; the task is given pointers to
    // both.
    BriVMVariableManager objectVars, globalVars;
    objectVars.AllocVariable(256);
    objectVars.ClearVariable();
    globalVars.AllocVariable(2048);
    globalVars.ClearVariable();
    BriVMTask task;
    task.SetObjectVarMgr(&objectVars);
    task.SetGlobalVarMgr(&globalVars);
    task.CreateFromFile(name);
    for (auto _ : state) {
        // Going back to instruction 0 reruns the loaded program without reading it again. The
        // programs begin by zeroing the locals they use, so values from the last run do no harm.
        task.InstCounter_ = 0;
        while (task.Update() != 0) {}
        benchmark::DoNotOptimize(task.GetLocalVar(1).GetVal());
    }
}

// ---- Lua side ----------------------------------------------------------------
int LuaDbg(lua_State* L)
{
    // Ignores its argument and returns a constant, so the Lua time is that of the loop and the
    // call, not of any work in the function.
    lua_pushinteger(L, 0);
    return 1;
}

int LuaStrcmp(lua_State* L)
{
    lua_pushinteger(L, strcmp(luaL_checkstring(L, 1), luaL_checkstring(L, 2)));
    return 1;
}

void RunLua(benchmark::State& state, const char* source)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "dbg", LuaDbg);
    lua_register(L, "cstrcmp", LuaStrcmp);
    if (luaL_loadstring(L, source) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    // luaL_ref takes the compiled chunk off the stack and keeps it in the registry. lua_call
    // consumes the function it calls, so each iteration has to fetch the chunk again.
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        // Asking for exactly one result makes Lua supply nil for the two chunks that return
        // nothing, so the single pop below balances the stack for all three.
        lua_call(L, 0, 1);
        lua_pop(L, 1);
    }
    lua_close(L);
}

void VM_IntLoop(benchmark::State& s) { RunVm(s, kVmIntLoop); }
void Lua_IntLoop(benchmark::State& s) { RunLua(s, kLuaIntLoop); }
void VM_NativeLoop(benchmark::State& s) { RunVm(s, kVmNativeLoop); }
void Lua_NativeLoop(benchmark::State& s) { RunLua(s, kLuaNativeLoop); }
void VM_StringLoop(benchmark::State& s) { RunVm(s, kVmStringLoop); }
void Lua_StringLoop(benchmark::State& s) { RunLua(s, kLuaStringLoop); }

BENCHMARK(VM_IntLoop);
BENCHMARK(Lua_IntLoop);
BENCHMARK(VM_NativeLoop);
BENCHMARK(Lua_NativeLoop);
BENCHMARK(VM_StringLoop);
BENCHMARK(Lua_StringLoop);

// Prints the usual table, then each program's VM and Lua times side by side.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations == 0 || run.error_occurred) continue;
            // With repetitions, the mean stands for the program.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            // The adjusted time is in the run's own unit, so 2.5 microseconds is stored as 2500. A
            // later run of the same function replaces the earlier value.
            m_ns[run.run_name.function_name] = run.GetAdjustedRealTime() * ToNs(run.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printf("\n%-12s %14s %14s %10s\n", "program", "VM ns/run", "Lua ns/run", "VM / Lua");
        for (const char* program : {"IntLoop", "NativeLoop", "StringLoop"}) {
            // A program left out by a filter has no entry; operator[] then yields 0, and the test
            // on lua below prints 0.00 instead of dividing by zero.
            const double vm = m_ns[std::string("VM_") + program];
            const double lua = m_ns[std::string("Lua_") + program];
            printf("%-12s %14.0f %14.0f %10.2f\n", program, vm, lua, lua > 0 ? vm / lua : 0.0);
        }
    }

private:
    static double ToNs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1.0;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1.0;
    }
    std::map<std::string, double> m_ns;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN because the reporter has to be passed in; its Finalize
// prints the ratio table once the runs are over.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
