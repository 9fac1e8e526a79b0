// Script pieces and writers shared by the play stages.
#include "MkfsStageScript.h"

#include "BankTable.h"
#include "BriAsm.h"
#include "ChunkFileWriter.h"
#include "Mkfs.h"
#include "qnBinFileWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace stagescript {

namespace {

// Labels of the pieces that may stand more than once in a script.
std::string Label(const char* stem)
{
    // One counter serves all stems and is never reset, so a number isn't used twice in a run, even
    // across scripts: the first calls might give one0, second1 and done2.
    static int s_next = 0;
    return std::string(stem) + std::to_string(s_next++);
}

std::string Num(int n) { return std::to_string(n); }

}  // namespace

std::string Text(const std::string& text) { return "\"" + text + "\""; }

// Each argument is the operand of one push, not code of its own. Call("Sleep", {"15"}) becomes
// push 15, call Sleep, pop. The pop keeps the stack level, so a native whose result is needed has
// to be written out by hand.
std::string Call(const char* native, std::initializer_list<std::string> args)
{
    std::string s;
    for (const std::string& a : args) s += "push " + a + "\n";
    return s + "call " + native + "\npop\n";
}

std::string Each(std::initializer_list<int> ids, const char* verb)
{
    std::string s;
    for (int id : ids) s += Call(verb, {Num(id)});
    return s;
}

std::string Frames(int n) { return Call("Sleep", {Num(n)}); }

std::string Stand(std::initializer_list<int> ids, float hp)
{
    std::string s;
    for (int id : ids) {
        s += Call("Obj_SetPathTraceSpeed", {Num(id), "0.0"});
        // An hp of 0 or less writes no call and leaves the hit points alone. to_string gives a
        // float with a decimal point, 300 becoming 300.000000, in keeping with the 0.0 above.
        if (hp > 0) s += Call("Obj_SetMaxHP", {Num(id), std::to_string(hp)});
    }
    return s;
}

std::string LeaveWhenBeaten(int id, std::initializer_list<int> with)
{
    const std::string l = Num(id), wait = Label("beaten"), gone = Label("gone");
    // The loop sleeps a frame before each look at the hit points, so it never spins without
    // yielding. Script code placed after this piece runs only once they have dropped to 0 or
    // below.
    std::string s = wait + ":\n" + Frames(1) + "push " + l + "\ncall Obj_GetNowHP\npush 0.0\ngreater\njze " + gone +
                    "\njmp " + wait + "\n" + gone + ":\n";
    s += Call("SleepObject", {l});
    for (int other : with) s += Call("SleepObject", {Num(other)});
    return s;
}

// Unlike Call's arguments, value is whole code that leaves one value on the stack, newline
// included: SetGlobal(100, "push 3\n") gives push 100, push 3, mov global. The index has to be
// pushed before the value.
std::string SetGlobal(int index, const std::string& value) { return "push " + Num(index) + "\n" + value + "mov global\n"; }

std::string Global(int index) { return "push " + Num(index) + "\npush global\n"; }

std::string ForPlayersInPlay(const char* native)
{
    // New labels on each call allow the piece to stand several times in one script. With two
    // players the native gets 2; otherwise player 0 is tried, then player 1, and if neither is
    // alive it isn't called at all.
    const std::string one = Label("one"), second = Label("second"), done = Label("done");
    return "call Is2Player\njze " + one + "\n" + Call(native, {"2"}) + "jmp " + done + "\n" + one + ":\n" +
           "push 0\ncall IsPlayerAlive\njze " + second + "\n" + Call(native, {"0"}) + "jmp " + done + "\n" + second +
           ":\npush 1\ncall IsPlayerAlive\njze " + done + "\n" + Call(native, {"1"}) + done + ":\n";
}

// Locals: 0 the token's variable (1024 + 2 x the target), 1 the wait, 2 the
// frames before the marker.
std::string SoldierAttacks()
{
    // The labels below are fixed names, not made by Label, so this piece can stand only once in a
    // script.
    const std::string me = "call GetMyObjID\n";
    const std::string aim = me + "push 7\ncall Obj_SetAttackTarget\npop\n";
    std::string s = aim;
    s += "push 1\n" + me + "call GetCurrentDifficulty\ncall Obj_GetAttackWaitFrameFirst\nmov local\n";
    s += "round:\n";
    // The wait, less the marker's frames (one frame at least).
    s += "push 2\npush 1\npush local\n" + me + "call Obj_GetAttackMarkerAwakeFrame\nsub\nmov local\n";
    // Raises the result to 1 when it is smaller: a wait of 60 with a marker of 20 sleeps 40
    // frames, but a wait of 10 would give -10 and sleeps 1.
    s += "push 2\npush local\npush 1\nless\njze waiting\npush 2\npush 1\nmov local\n";
    s += "waiting:\npush 2\npush local\ncall Sleep\npop\n";
    // The token of the target player, once no other enemy holds it; a
    // holder that no longer stands has left it behind (its attack had
    // turned to the other player, so its sleep did not give it back).
    s += "token:\n" + aim;
    // Target 0 gives variable 1024 and target 1 gives 1026; the holder's id is kept in the
    // variable after it. Each retry comes back through here, so a change of target also changes
    // the token waited for.
    s += "push 0\n" + me + "call Obj_GetAttackTarget\npush 2\nmul\npush 1024\nadd\nmov local\n";
    s += "push 0\npush local\npush global\njze free\n";
    s += "push 0\npush local\npush 1\nadd\npush global\ncall IsObjectAwake\njze free\n" + Frames(15) + "jmp token\n";
    s += "free:\npush 0\npush local\npush 1\nmov global\n";
    s += "push 0\npush local\npush 1\nadd\n" + me + "mov global\n";
    // The marker closes, then the attack; the marker stays off until the next round.
    s += me + me + "call Obj_GetAttackMarkerAwakeFrame\ncall Obj_SetAttackWaitFrame\npop\n";
    // Sleeps for the same number of frames the marker was just given, so the attack starts as the
    // marker closes.
    s += me + "call Obj_GetAttackMarkerAwakeFrame\ncall Sleep\npop\n";
    s += me + "push 0x7FFFFFFF\ncall Obj_SetAttackWaitFrame\npop\n";
    s += me + "push 0\ncall Obj_DoAttack\npop\n";
    // A frame passes before the first question, which gives the attack time to begin.
    s += "attacking:\n" + Frames(1) + me + "call Obj_IsAttacking\njze done\njmp attacking\n";
    // The token back, if a hit has not taken it already.
    s += "done:\npush 0\npush local\npush 1\nadd\npush global\n" + me + "equal\njze again\n";
    // Local 0 still names the token that was taken, even if the target has changed during the
    // attack. Only the token is cleared; the holder's id may stay, as it is read just while the
    // token is set.
    s += "push 0\npush local\npush 0\nmov global\n";
    s += "again:\npush 1\n" + me + "call GetCurrentDifficulty\ncall Obj_GetAttackWaitFrameSecond\nmov local\njmp round\n";
    return s;
}

std::string FreeAttackTokens() { return SetGlobal(1024, "push 0\n") + SetGlobal(1026, "push 0\n"); }

std::string StageResult(int next)
{
    // The result label is fixed, so a script can hold this piece once. The next stage's number is
    // stored last, after ResultEnded has returned something other than 0.
    return Call("HoldFireEnable", {"0"}) + Call("StageEnd") + ForPlayersInPlay("ResultStart") +
           Frames(1) + "result:\n" + Frames(1) + "call ResultEnded\njze result\n" +
           SetGlobal(kNextStageVar, "push " + Num(next) + "\n");
}

OlvObject StraightPathObject(int id, int type, float x0, float y, float z0, float x1, float z1)
{
    OlvObject obj;
    obj.id = uint32_t(id);
    obj.type = uint32_t(type);
    OlvPath path;
    path.curves.push_back(OlvStraightCurve(x0, y, z0, x1, y, z1));
    path.labels.push_back(OlvLabel{0, 0});
    // Both ends share the same y, so the distance in x and z is the whole length: from (0, 0) to
    // (30, 40) label 1 sits at 50.
    path.labels.push_back(OlvLabel{std::hypot(x1 - x0, z1 - z0), 1});
    obj.paths.push_back(path);
    return obj;
}

OlvKey LensKey(uint32_t frame, float dist, float length)
{
    OlvKey key = OlvLensKey(50, 1.3333334f, 0.5f, 1000);
    key.posBias1 = key.posBias2 = key.dirBias1 = key.dirBias2 = 1;
    key.frame = frame;
    key.dist = dist;
    // The position is the fraction of the route: 25 along 100 gives 0.25. A route without length
    // gives 0 instead of a division by zero.
    key.pos = length > 0 ? dist / length : 0;
    return key;
}

std::vector<QnSampleBox> Checkered(int columns, int rows, float tile, float x0, Uint32 a, Uint32 b)
{
    std::vector<QnSampleBox> tiles;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // Rows run from z = 10 towards negative z: with tiles of 5, row 0 covers 5 to 10 and
            // row 1 covers 0 to 5. The tops lie at y = 0, and the first tile has colour b.
            const float x = x0 + tile * float(i), z = 10.0f - tile * float(j + 1);
            tiles.push_back({{x, -0.5f, z}, {x + tile, 0.0f, z + tile}, (i + j) % 2 ? a : b});
        }
    return tiles;
}

std::string SceneryBank(const char* bank, const std::map<std::string, std::vector<QnSampleBox>>& models)
{
    chunkfile::List list;
    for (PxSint32 i = 0; i < banknamelistNum; ++i) {
        if (std::strcmp(banknamelist[i].bank, bank) != 0) continue;
        const auto boxes = models.find(banknamelist[i].name);
        // A missing model ends the whole bank, since skipping its row would shift the entries of
        // all later names. Models that no row names are ignored.
        if (boxes == models.end()) {
            fprintf(stderr, "shooter_mkfs: %s: no model %s\n", bank, banknamelist[i].name);
            return {};
        }
        const std::vector<Uint8> bytes = qnMakeModelBinFile(qnMakeSampleBoxes(boxes->second, true)->obj, nullptr);
        list.push_back(chunkfile::Chunk("DMDL", chunkfile::Bytes(bytes.begin(), bytes.end())));
    }
    const chunkfile::Bytes bytes = chunkfile::Pxca({list});
    return std::string(bytes.begin(), bytes.end());
}

bool WriteStageFile(const std::filesystem::path& root, const std::string& name, const OlvStage& stage)
{
    std::vector<uint8_t> names;
    // The names are checked first, so a name that is too long leaves neither file written.
    if (!OlvWriteScriptNames(stage.scripts, &names)) {
        fprintf(stderr, "shooter_mkfs: %s: a script name too long\n", name.c_str());
        return false;
    }
    const std::vector<uint8_t> olv = OlvWriteStage(stage);
    bool ok = mkfs::WriteFile(root / "kalvret" / (name + ".olvbin"), std::string(olv.begin(), olv.end()));
    // The write stands before ok, so the name list is still written when the stage file has
    // failed.
    return mkfs::WriteFile(root / "kalvret" / (name + ".olvbri"), std::string(names.begin(), names.end())) && ok;
}

bool WriteScript(const std::filesystem::path& root, const std::string& name, const std::string& source)
{
    // Assembling comes before writing, so a faulty source leaves the file in the tree untouched.
    // The name is used as given, with no extension added.
    const BriAsmResult bin = BriAssemble(source);
    if (!bin.ok) {
        fprintf(stderr, "shooter_mkfs: script %s: %s\n", name.c_str(), bin.error.c_str());
        return false;
    }
    return mkfs::WriteFile(root / "kalvret" / name, std::string(bin.image.begin(), bin.image.end()));
}

}  // namespace stagescript
