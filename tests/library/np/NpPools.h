// Test helper: the particle library's pools over buffers of their own, at
// small capacities, shut down again when the helper goes.
#pragma once
#include "TpcWriter.h"
#include "npParticle.h"

#include <gtest/gtest.h>

#include <vector>

// Feeds each particle pool from a vector it owns, then builds a system, a context and a texture
// library, and takes them all down in its destructor. The factories are set up and closed without
// a handle, so the pools are shared by the whole process and two helpers must not be alive
// together. Trees and composites have to be released before the helper goes.
class NpPools {
public:
    explicit NpPools(unsigned components = 64, unsigned subjects = 256, unsigned keys = 1024, unsigned textures = 8)
        : components_(components * npParticleComponentBlockSize()), subjects_(subjects * npParticleSubjectBlockSize()),
          keys_(keys * sizeof(npPARTICLEFKEY)), system_(npSystemBufferSize(1)), textures_(textures * sizeof(npTEXTURE))
    {
        EXPECT_EQ(npParticleInitComponentFactory(components_.data(), unsigned(components_.size())), 0u);
        EXPECT_EQ(npParticleInitSubjectFactory(subjects_.data(), unsigned(subjects_.size())), 0u);
        const npSYSTEMDESC desc = {1};
        EXPECT_EQ(npInitSystem(nullptr, &desc, system_.data(), unsigned(system_.size()), &system), 0u);
        // The context needs the system, and the texture library needs the context, so this order
        // is fixed.
        EXPECT_EQ(npCreateContext(system, nullptr, &context), 0u);
        EXPECT_EQ(npInitTextureLibrary(context, textures_.data(), unsigned(textures_.size())), 0u);
        EXPECT_EQ(npParticleInitFKeyFactory(keys_.data(), unsigned(keys_.size())), 0u);
    }
    ~NpPools()
    {
        // Undoes the setup with the context and system last; the vectors are freed only after this
        // body, so the pools stay readable throughout.
        npClearTextureLibrary(context);
        npParticleExitSubjectFactory();
        npParticleExitComponentFactory();
        npParticleExitFKeyFactory();
        npExitTextureLibrary(context);
        npReleaseContext(context);
        npExitSystem(system);
    }
    NpPools(const NpPools&) = delete;
    NpPools& operator=(const NpPools&) = delete;

    static npPOOLSTATS Stats()
    {
        npPOOLSTATS s;
        npParticleGetPoolStats(&s);
        return s;
    }
    // The tree of a written file, or null when the reader refused it.
    static npPARTICLEEMITCYCLE* Load(const tpc::File& file, NP_TPC_COORDINATESYSTEM cs = NP_TPC_RIGHT_HANDED)
    {
        tpc::Bytes bytes = tpc::Write(file);
        __NP_TPC_DESC desc = {cs, 100};
        npPARTICLEEMITCYCLE* root = nullptr;
        // The loader reports success as nonzero, unlike the calls above, where 0 means success.
        return npUtilParticleLoadTpc(bytes.data(), unsigned(bytes.size()), &desc, &root) ? root : nullptr;
    }
    static void Free(npPARTICLEEMITCYCLE* root)
    {
        npParticleReleaseEmitCycle(reinterpret_cast<npPARTICLECOMPONENT*>(root));
    }
    // Children of a live node, or of an attribute.
    static int Children(const npPARTICLENODE& n)
    {
        int count = 0;
        // A node without children has a null first child and counts 0.
        for (const npPARTICLENODE* c = n.m_pChild; c; c = c->m_pSibling) ++count;
        return count;
    }

    npSYSTEM*  system = nullptr;
    npCONTEXT* context = nullptr;

private:
    std::vector<unsigned char> components_, subjects_, keys_, system_, textures_;
};
