// Fuzz entry for the emitter-file reader: the input is the file image. What
// loads is then run as an effect for some frames and sorted for drawing, so
// an accepted tree must also be safe to play; afterwards every component,
// subject and key must be back in its pool.
#include "npParticle.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Pools {
    Pools()
        : components(256 * npParticleComponentBlockSize()), subjects(512 * npParticleSubjectBlockSize()),
          keys(4096 * sizeof(npPARTICLEFKEY)), system(npSystemBufferSize(1))
    {
        npParticleInitComponentFactory(components.data(), unsigned(components.size()));
        npParticleInitSubjectFactory(subjects.data(), unsigned(subjects.size()));
        npParticleInitFKeyFactory(keys.data(), unsigned(keys.size()));
        const npSYSTEMDESC desc = {1};
        npInitSystem(nullptr, &desc, system.data(), unsigned(system.size()), &sys);
        npCreateContext(sys, nullptr, &context);
    }
    std::vector<unsigned char> components, subjects, keys, system;
    npSYSTEM*  sys = nullptr;
    npCONTEXT* context = nullptr;
};

bool Full(const npPOOLSTATS& s)
{
    return s.componentsFree == s.components && s.subjectsFree == s.subjects && s.frameEmitsFree == s.frameEmits &&
           s.keysInUse == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Pools* pools = new Pools;   // the library's pools are set up once a process
    std::vector<uint8_t> image(data, data + size);
    __NP_TPC_DESC desc = {size > 4 && (data[size - 1] & 1) ? NP_TPC_LEFT_HANDED : NP_TPC_RIGHT_HANDED, 100};
    npPARTICLEEMITCYCLE* root = nullptr;
    if (npUtilParticleLoadTpc(image.data(), unsigned(image.size()), &desc, &root)) {
        image.assign(image.size(), 0xA5);   // the tree keeps nothing of the image
        npPARTICLECOMPOSITE* c = nullptr;
        if (npParticleCreateComposite(root, &c) != NP_ERR_EMPTY || c) {
            npPARTICLEPRIMITIVE* order[NP_COMPOSITE_STACK_MAX];
            for (int f = 0; f < 40; ++f) {
                if (f == 30) c->Root.Object.Node.Object.m_nState |= NP_STATE_EMITOUT;
                npParticleUpdateComposite(c, 100);
                npParticleSortComposite(pools->context, c, order);
            }
            npParticleResetComposite(c);
            npParticleUpdateComposite(c, 100);
            npParticleReleaseComposite(c);
        }
        npParticleReleaseEmitCycle(reinterpret_cast<npPARTICLECOMPONENT*>(root));
    }
    npPOOLSTATS stats;
    npParticleGetPoolStats(&stats);
    if (!Full(stats)) abort();   // a read or a run that leaks a pool block
    return 0;
}
