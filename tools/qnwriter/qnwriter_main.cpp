// Writes a generated sample model as a model file: the image of the writer,
// whose first word holds the object's offset and whose second holds the
// offset of its morph targets (0 for none).
#include "qnImageWriter.h"
#include "qnSampleModels.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qnwriter cube|strip|morph|common OUTFILE\n");
        return 2;
    }
    const std::string kind = argv[1];
    std::unique_ptr<QnSampleModel> m;
    if (kind == "cube") m = qnMakeSampleCube();
    else if (kind == "strip") m = qnMakeSampleSkinnedStrip();
    else if (kind == "morph") m = qnMakeSampleMorphQuad();
    else if (kind == "common") m = qnMakeSampleCommonQuad();
    if (!m) {
        std::fprintf(stderr, "qnwriter: unknown model kind \"%s\"\n", argv[1]);
        return 2;
    }
    qnImageWriter w;
    const Uint32 obj = w.WriteObject(m->obj);
    const Uint32 targets = m->targets.nMorphTarget ? w.WriteMorphTargetList(m->targets) : 0;
    w.Patch(0, obj);
    w.Patch(4, targets);
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "qnwriter: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(w.Bytes().data(), 1, w.Bytes().size(), f) == w.Bytes().size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
