// Writes a generated sample model as a model file: the image of the writer,
// whose first word holds the object's offset and whose second holds the
// offset of its morph targets (0 for none). With -b it writes the
// bank-ready chunk file instead ("QHIF" ... "QEND"): a model, or one of the
// figure's motions (figure-bend, figure-sway). "humanoid" is the soldiers'
// generated figure (40 nodes, red), "humanoid-<motion>" one of its motions
// (idle, walk, aim, fire, crouch, damage, death), "weapon" a rifle,
// "launcher" a rocket launcher, "rocket" its rocket and "grenade" a grenade.
#include "qnBinFileWriter.h"
#include "qnHumanoid.h"
#include "qnImageWriter.h"
#include "qnSampleModels.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool WriteFile(const char* path, const Uint8* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "qnwriter: cannot write %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

std::unique_ptr<QnSampleModel> Model(const std::string& kind)
{
    if (kind == "cube") return qnMakeSampleCube();
    if (kind == "strip") return qnMakeSampleSkinnedStrip();
    if (kind == "morph") return qnMakeSampleMorphQuad();
    if (kind == "common") return qnMakeSampleCommonQuad();
    if (kind == "figure") return qnMakeSampleFigure();
    if (kind == "weapon") return qnMakeSampleWeapon(5.0f, 0xFF385060u);
    if (kind == "launcher") return qnMakeSampleLauncher(6.0f, 0xFF306058u);
    if (kind == "rocket") return qnMakeSampleRocket(0xFFFF70FFu);
    if (kind == "grenade") return qnMakeSampleGrenade(0xFF40FFC0u);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool bin = argc == 4 && std::strcmp(argv[1], "-b") == 0;
    if (argc != 3 && !bin) {
        std::fprintf(stderr, "usage: qnwriter [-b] cube|strip|morph|common|figure|figure-bend|figure-sway|\n"
                     "                    humanoid|humanoid-MOTION|weapon|launcher|rocket|grenade OUTFILE\n");
        return 2;
    }
    const std::string kind = argv[bin ? 2 : 1];
    const char* out = argv[bin ? 3 : 2];
    if (bin && (kind == "figure-bend" || kind == "figure-sway")) {
        const auto mot = kind == "figure-bend" ? qnMakeSampleFigureBend() : qnMakeSampleFigureSway();
        const std::vector<Uint8> file = qnMakeMotionBinFile(mot->mot);
        return WriteFile(out, file.data(), file.size()) ? 0 : 1;
    }
    for (int motion = 0; bin && motion < kQnHumanoidMotionCount; ++motion) {
        if (kind != std::string("humanoid-") + qnHumanoidMotionName(motion)) continue;
        const std::vector<Uint8> file = qnMakeMotionBinFile(qnMakeHumanoidMotion(motion)->mot);
        return WriteFile(out, file.data(), file.size()) ? 0 : 1;
    }
    if (kind == "humanoid") {
        const auto h = qnMakeSampleHumanoid(0xFF2020D0u);
        if (bin) {
            const std::vector<Uint8> file = qnMakeModelBinFile(h->obj);
            return WriteFile(out, file.data(), file.size()) ? 0 : 1;
        }
        qnImageWriter w;
        w.Patch(0, w.WriteObject(h->obj));
        w.Patch(4, 0);
        return WriteFile(out, w.Bytes().data(), w.Bytes().size()) ? 0 : 1;
    }
    std::unique_ptr<QnSampleModel> m = Model(kind);
    if (!m) {
        std::fprintf(stderr, "qnwriter: unknown model kind \"%s\"\n", kind.c_str());
        return 2;
    }
    if (bin) {
        const std::vector<Uint8> file = qnMakeModelBinFile(m->obj, m->texfiles.nTex ? &m->texfiles : nullptr,
                                                           m->targets.nMorphTarget ? &m->targets : nullptr);
        return WriteFile(out, file.data(), file.size()) ? 0 : 1;
    }
    qnImageWriter w;
    const Uint32 obj = w.WriteObject(m->obj);
    const Uint32 targets = m->targets.nMorphTarget ? w.WriteMorphTargetList(m->targets) : 0;
    w.Patch(0, obj);
    w.Patch(4, targets);
    return WriteFile(out, w.Bytes().data(), w.Bytes().size()) ? 0 : 1;
}
