// Every number word of every geometry module's block set in turn to a value no
// sane effect holds (NaN, infinities, values past the float and int ranges):
// the effect plays, moves and queues without undefined behaviour (the
// sanitizer build stops at any) and never queues more vertices than the pool.
#include "FbdaBlocks.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <string>
#include <vector>

namespace {

// A coordinate model whose nodes turn and move every frame.
class Turning : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        QmkMatrixRotateY(out, QmAngle(QmUint32(frame) * 900u + node * 4000u), out);
        out->m[12] = float(frame) * 0.3f, out->m[13] = float(node % 8);
        return 1;
    }
    int frame = 0;
};

class HostileWords : public fnmtest::Geometry {
protected:
    HostileWords() { coord = &model; }
    Turning model;
};

// The field's default with each of its numbers replaced by `v` (a set keeps
// its brackets, so its keys and their lengths stay).
std::string Repeat(const std::string& def, const char* v)
{
    std::string out;
    bool inNumber = false;
    for (const char c : def) {
        const bool numberChar = c != '[' && c != ']' && c != ',';
        if (numberChar && !inNumber) out += v;
        if (!numberChar) out += c;
        inNumber = numberChar;
    }
    return out;
}

// An empty default set stands for its keys: scale keys as a line and as a curve.
std::string Keys(const std::string& name, const std::string& def)
{
    if (def != "[]") return def;
    if (name == "scalekeys") return "[[0,1,1],[10,2,2]]";
    return "";
}

TEST_F(HostileWords, EveryModulePlaysThemWithinItsPool)
{
    const std::vector<const char*> floats = {"nan", "inf", "-inf", "1e39", "3e38", "-3e38", "1e10", "-1e10",
                                             "2147483647", "-2147483648"};
    const std::vector<const char*> ints = {"2147483647", "-2147483648", "-1", "65536"};
    // Each module once as its defaults give it and once in the other half of
    // its life (the tails' fade, the lines' end of emission); the particle
    // modules also with a random start cell, patterns left off.
    const struct { int id; const char* context; } plays[] = {
        {101, ""}, {101, "p.scaleon=1"}, {102, ""}, {102, "p.emitend=4"}, {103, ""},
        {103, "p.scaleon=1 p.pattern=1 p.cols=4"}, {105, ""}, {105, "p.curve=1"}, {105, "p.curve=2"}, {106, ""}, {120, ""},
        {120, "p.life=2"}, {122, ""}, {122, "p.life=2"}, {600, ""}, {611, ""}, {613, ""},
        {101, "p.cellrandom=1"}, {103, "p.cellrandom=1"}, {105, "p.cellrandom=1"}, {106, "p.cellrandom=1"},
    };
    int played = 0;
    for (const auto& play : plays) {
        const int id = play.id;
        const std::string context = play.context;
        const fbda::Block* block = fbda::FindBlock(id);
        ASSERT_NE(block, nullptr) << id;
        for (const fbda::BlockField& f : block->fields) {
            const std::string def = f.type == 's' ? Keys(f.name, f.def) : f.def;
            if (def.empty()) continue;
            const auto try_value = [&](const char* v) {
                SCOPED_TRACE(std::to_string(id) + " " + context + " " + f.name + "=" + v);
                const std::string mom =
                    "mom id=" + std::to_string(id) + " " + context + " p." + f.name + "=" + Repeat(def, v);
                const std::string text = "trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\n"
                                         "res list=DTX index=0\nmomlist id=0\n" + mom + "\n";
                model.frame = 0;
                if (!Start(text, 2)) return;
                for (int i = 0; i < 24; ++i) {
                    ++model.frame;
                    Frame(i == 12 ? 0.0f : 1.0f);
                    if (const _qmkPrimEntryTex3D* q = Queued()) {
                        EXPECT_LE(q->_Point, FNM_VERTEX_POOL_MAX);
                    }
                }
                ++played;
            };
            for (const char* v : f.type == 'i' ? ints : floats) try_value(v);
        }
    }
    EXPECT_GT(played, 500) << "the values reach the modules";
}

}  // namespace
