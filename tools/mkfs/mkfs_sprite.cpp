// The sprite viewer's sample: a crop table, a scene and a texture archive
// under "viewer/sprite", written by the sprite block and DDS writers.
#include "DdsWriter.h"
#include "Mkfs.h"
#include "PtlWriter.h"

namespace mkfs {

// Builds a still two-colour picture for the viewer: a square texture split into a left and a right
// colour, a crop that covers all of it, and a scene that places it. The texture function only
// returns bytes; WriteSpriteFiles stores them beside the crop table and the scene under the shared
// base name "badge".
std::vector<uint8_t> SpriteBadgeTexture()
{
    dds::Layout l;
    l.format = dds::kARGB8888;
    l.width = l.height = kSpriteTexSize;
    dds::Image img = dds::Write(l);
    uint8_t* px = img.bytes.data() + img.levels[0].offset;
    for (int y = 0; y < kSpriteTexSize; ++y) {
        for (int x = 0; x < kSpriteTexSize; ++x) {
            uint8_t* p = px + 4 * (y * kSpriteTexSize + x);   // B, G, R, A
            const uint32_t c = x < kSpriteTexSize / 2 ? kSpriteLeftRGB : kSpriteRightRGB;
            // The constants hold red in bits 16 to 23 and blue lowest, so 0x112233 is stored as 33
            // 22 11 FF, opaque.
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 255;
        }
    }
    return dds::Ddm({img.bytes});
}

bool WriteSpriteFiles(const std::filesystem::path& root)
{
    PtlwCropTable crops;
    crops.pictures.push_back({0, "badge", {{0, 0.0f, 0.0f, 1.0f, 1.0f}}});
    PtlwScene scene;
    scene.families.resize(1);
    PtlwCast cast;
    cast.attr = 0x1F;
    cast.trans[0] = float(kSpriteBox[0]), cast.trans[1] = float(kSpriteBox[1]);
    scene.families[0].casts.push_back(cast);
    PtlwFace face;
    face.size[0] = kSpriteBox[2], face.size[1] = kSpriteBox[3];
    scene.families[0].faces.push_back(face);
    for (int32_t end : {60, 120}) {   // two banks, a still picture in each
        PtlwBank bank;
        bank.endFrame = end;
        bank.motions.push_back(PtlwMotion{});
        scene.banks.push_back(bank);
    }
    std::string error;
    const std::vector<uint8_t> csc = PtlwWriteCrops(crops, &error);
    const std::vector<uint8_t> csa = PtlwWriteScene(scene, &error);
    const std::vector<uint8_t> ddm = SpriteBadgeTexture();
    // An empty result counts as failure. The test comes before the first write, so a crop table or
    // scene that cannot be built leaves none of the three files written.
    if (csc.empty() || csa.empty()) return false;
    const std::filesystem::path dir = root / "viewer" / "sprite";
    bool ok = WriteFile(dir / "badge.csc", std::string(csc.begin(), csc.end()));
    ok = WriteFile(dir / "badge.csa", std::string(csa.begin(), csa.end())) && ok;
    return WriteFile(dir / "badge.ddm", std::string(ddm.begin(), ddm.end())) && ok;
}

}  // namespace mkfs
