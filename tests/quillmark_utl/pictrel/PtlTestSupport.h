// Test helpers: tracks and scenes built with the block writer and loaded by
// the library, so every fixture also goes through the real reader.
#pragma once
#include "PtlWriter.h"
#include "ptl_data.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace PtlTest {

inline PtlwTrack Keys(std::initializer_list<PtlwKey> keys, bool loop = false)
{
    PtlwTrack t;
    t.loop = loop;
    t.keys = keys;
    return t;
}

// A motion whose every track is empty but the ones set afterwards.
inline PtlwMotion Motion(int32_t id)
{
    PtlwMotion m;
    m.id = id;
    return m;
}

inline std::unique_ptr<Pictrel::CScene> LoadScene(const PtlwScene& desc)
{
    const std::vector<uint8_t> bytes = PtlwWriteScene(desc);
    auto scene = std::make_unique<Pictrel::CScene>();
    EXPECT_TRUE(scene->LoadFromPointer(bytes.data(), bytes.size()));
    return scene;
}

inline std::unique_ptr<Pictrel::CTexCrops> LoadCrops(const PtlwCropTable& desc)
{
    const std::vector<uint8_t> bytes = PtlwWriteCrops(desc);
    auto crops = std::make_unique<Pictrel::CTexCrops>();
    EXPECT_TRUE(crops->LoadFromPointer(bytes.data(), bytes.size()));
    return crops;
}

inline uint32_t RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return PtlwRGBA(r, g, b, a); }

}  // namespace PtlTest
