// The sample effects: small emitter trees built with the writer, plain but
// each distinguishable by colour and motion.
#include "TpcSamples.h"

#include "DdsWriter.h"

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace tpc {
namespace {

// A billboard quad of the colour, textured by cut 0, blended by the codes
// (alpha blending by default; 4, 1 adds).
Node Sprite(const Vec4& rgba, int32_t life, uint32_t src = 4, uint32_t dst = 5)
{
    Node q;
    q.quad = true;
    q.lifespan = life;
    // These flags suit a sprite facing the viewer; Damage2D takes the billboard flag off again for
    // its flat quad.
    q.flags = kMortal | kBillboard | kTextured | kTransparency | kSingleColor | kUniformScale;
    q.srcBlend = src;
    q.dstBlend = dst;
    q.cuts = {Cut{0, 0, 0, 1, 1}};
    // Callers give colour as 0..255 and alpha as 0..1.
    q.color[0] = Block::Fixed(rgba);
    q.texcoord = Block::CutSequence(0, {{0, 1}});
    // The last number of each key is its position, from 0 to 100, and the first is the value:
    // alpha holds at 1 up to 50 and then falls to 0.
    q.alpha = Block::Curve({1, 0, 0, 0}, {{1, 0, 0, 0}, {1, 0, 0, 50}, {0, 0, 0, 100}});
    return q;
}

// count sprites at once, flying out with speed and spread.
Node Burst(Node sprite, uint32_t count, float speed, float spread, float size)
{
    // The node is taken by value, so the caller's sprite stays as it was. Cycle, translate and
    // scale are all replaced here; a caller wanting other values must set them after the call, as
    // Explosion does with scale.
    sprite.cycle = Cycle{1, 1, count, 1, 0, 0, false, false, {}};
    sprite.translate = Block::Velocity({0, 0, 0, 0}, {0, 0, speed, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                                       {spread, spread, spread * 0.5f, 0});
    // The sprites shrink to 40 percent: a size of 0.6 ends at 0.24. Only the first component of a
    // key is filled, in keeping with the uniform scale flag set in Sprite.
    sprite.scale = Block::Curve({size, size, size, 0}, {{size, size, size, 0}, {size * 0.4f, 0, 0, 100}});
    return sprite;
}

// Wraps one node as a complete effect; more children can be appended to the result, as Hit does.
File Single(Node n, uint32_t rootFlags = 0)
{
    File f;
    f.flags = rootFlags;
    f.children.push_back(std::move(n));
    return f;
}

// Two layers: twelve coloured sprites flying out with ordinary blending, and one pale flash added
// on top that grows from 3 to 6. The flash has the shorter life, 14 against 20, so the coloured
// sprites outlast it.
File Hit(const Vec4& rgba)
{
    Node flash = Sprite({255, 255, 220, 1}, 14, 4, 1);
    flash.cycle = Cycle{1, 1, 1, 1, 0, 0, false, false, {}};
    flash.scale = Block::Curve({4, 4, 4, 0}, {{3, 0, 0, 0}, {6, 0, 0, 100}});
    File f = Single(Burst(Sprite(rgba, 20), 12, 1.2f, 2.5f, 2.0f));
    f.children.push_back(flash);
    return f;
}

// A single emitter whose puffs move along y and grow from 2 to 6, three times their starting size.
// The missile effect uses the same tree.
File Smoke()
{
    Node puff = Sprite({150, 150, 150, 0.6f}, 60, 4, 5);
    puff.cycle = Cycle{1, 12, 1, 4, 0, 0, false, false, {}};
    puff.translate = Block::Velocity({0, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0.5f, 0.2f, 0.5f, 0});
    puff.scale = Block::Curve({2, 2, 2, 0}, {{2, 0, 0, 0}, {6, 0, 0, 100}});
    return Single(puff);
}

File Explosion()
{
    Node fire = Burst(Sprite({255, 120, 20, 1}, 30), 16, 1.5f, 3, 5);
    // Replaces the curve that Burst derived from its size argument, so the fire swells from 4 to 9
    // and then falls back to 6 instead of shrinking.
    fire.scale = Block::Curve({4, 4, 4, 0}, {{4, 0, 0, 0}, {9, 0, 0, 60}, {6, 0, 0, 100}});
    Node core = Sprite({255, 230, 150, 1}, 12, 4, 1);
    core.cycle = Cycle{1, 1, 1, 1, 0, 0, false, false, {}};
    core.scale = Block::Curve({8, 8, 8, 0}, {{8, 0, 0, 0}, {14, 0, 0, 100}});
    Node smoke = Sprite({90, 90, 90, 0.7f}, 70, 4, 5);
    smoke.cycle = Cycle{1, 1, 6, 6, 4, 0, false, true, {}};
    smoke.translate = Block::Velocity({0, 0, 0, 0}, {0, 0.8f, 0, 0}, {0, 0, 0, 0}, {3, 1, 3, 0}, {0.6f, 0.3f, 0.6f, 0});
    smoke.scale = Block::Curve({5, 5, 5, 0}, {{5, 0, 0, 0}, {12, 0, 0, 100}});
    File f;
    // The root flag asks for sorting by distance. The children are listed with the smoke first and
    // the additive core last.
    f.flags = kSortDistance;
    f.children = {smoke, fire, core};
    return f;
}

File Muzzle()
{
    Node flash = Sprite({255, 230, 120, 1}, 3, 4, 1);
    flash.cycle = Cycle{1, 1, 2, 1, 0, 0, false, false, {}};
    // Flash size and angle get a second vector besides the base value: 0.5 beside 1.5 for the
    // size, and 360 in the third component for the rotation.
    flash.scale = Block::Fixed({1.5f, 1.5f, 1.5f, 0}, {0.5f, 0, 0, 0});
    flash.rotate = Block::Fixed({0, 0, 0, 0}, {0, 0, 360, 0});
    return Single(flash);
}

File Damage2D(const Vec4& rgba)
{
    Node flash = Sprite(rgba, 20, 4, 5);
    // Clears this one bit and leaves the rest of Sprite's flags as they are.
    flash.flags &= ~kBillboard;
    flash.cycle = Cycle{1, 1, 1, 1, 0, 0, false, false, {}};
    // The quad is 200 by 200, far larger than the 3-D sprites, whose scales stay below 20.
    flash.scale = Block::Fixed({200, 200, 1, 0});
    return Single(flash);
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    // The file is closed whether or not the write succeeded, and a failing close counts as an
    // error because buffered data may reach the disk only then.
    return fclose(f) == 0 && ok;
}

}  // namespace

std::vector<SampleEffect> SampleEffects()
{
    // Each row gives the section name, the type, the file stem, the tree and extra lines for the
    // section. Extra keys must end with a newline, since WriteSampleEffects puts them into the
    // table as they are. The stem names the .tpc and .tph files, so two rows with one stem write
    // the same files.
    return {
        {"EF_3D_HT_ENEMY", "HIT", "ht_enemy", Hit({255, 120, 60, 1}), ""},
        {"EF_3D_HT_WOOD_N", "HIT", "ht_wood", Hit({170, 120, 60, 1}), ""},
        {"EF_3D_HT_MORVEN", "HIT", "ht_morven", Hit({255, 230, 90, 1}), "zenable = 1\n"},
        {"EF_3D_SPARK", "HIT", "spark", Single(Burst(Sprite({255, 255, 160, 1}, 10, 4, 1), 14, 9, 10, 0.6f)), ""},
        {"EF_3D_SMOKE", "3D", "smoke", Smoke(), "zenable = 1\n"},
        {"EF_3D_EXP_M_A", "3D", "exp_m_a", Explosion(), "priority = 2\n"},
        {"gun_fire", "3D", "gun_fire", Muzzle(), "track = 1\n"},
        {"EF_3D_EMY_MISSILE", "3D", "emy_missile", Smoke(), "track = 1\n"},
        {"EF_2D_DMG_GUN", "2D", "dmg_gun", Damage2D({255, 40, 40, 0.5f}), ""},
        {"EF_2D_DMG_SWORD", "2D", "dmg_sword", Damage2D({255, 80, 200, 0.5f}), ""},
        {"EF_2D_DMG_BOMB", "2D", "dmg_bomb", Damage2D({255, 140, 0, 0.6f}), ""},
        {"EF_2D_DMG_BOMB_W", "2D", "dmg_bomb_w", Damage2D({255, 255, 255, 0.6f}), ""},
        {"EF_2D_DMG_FIRE", "2D", "dmg_fire", Damage2D({255, 90, 0, 0.6f}), ""},
        // Every other name the game starts: shots into nothing, the kinds of
        // hit, the score and item marks, the damage frames (faint: they stay
        // over the gauges), the blasts.
        {"EF_3D_HT_VOID_1P", "HIT", "ht_void_1p", Hit({255, 80, 80, 1}), ""},
        {"EF_3D_HT_VOID_2P", "HIT", "ht_void_2p", Hit({80, 140, 255, 1}), ""},
        {"EF_3D_HT_IRON", "HIT", "ht_iron", Hit({220, 220, 255, 1}), ""},
        {"EF_3D_HT_BOSS", "HIT", "ht_boss", Hit({255, 60, 200, 1}), ""},
        {"EF_3D_HT_QUICK", "HIT", "ht_quick", Hit({120, 255, 120, 1}), ""},
        {"EF_3D_HT_JUSTICE", "HIT", "ht_justice", Hit({255, 255, 120, 1}), ""},
        {"EF_3D_HT_HEROIC", "HIT", "ht_heroic", Hit({255, 200, 40, 1}), ""},
        {"EF_3D_EXP_L_A", "3D", "exp_l_a", Explosion(), "priority = 2\n"},
        {"EF_3D_EXP_MISSILE", "3D", "exp_missile", Explosion(), "priority = 2\n"},
        {"EF_3D_EMY_MISSILE", "3D", "emy_missile", Smoke(), "zenable = 1\n"},
        {"EF_3D_SNT_ANGER_FIRE_1P", "3D", "snt_anger_fire_1p", Single(Burst(Sprite({255, 90, 0, 1}, 10, 4, 1), 14, 9, 10, 0.6f)), ""},
        {"EF_3D_SNT_ANGER_FIRE_2P", "3D", "snt_anger_fire_2p", Single(Burst(Sprite({255, 90, 0, 1}, 10, 4, 1), 14, 9, 10, 0.6f)), ""},
        {"EF_3D_SNT_ITEM_GET_GREEN", "3D", "snt_item_get_green", Single(Burst(Sprite({80, 255, 80, 1}, 10, 4, 1), 14, 9, 10, 0.6f)), ""},
        {"EF_3D_SNT_ITEM_GET_RED", "3D", "snt_item_get_red", Single(Burst(Sprite({255, 60, 60, 1}, 10, 4, 1), 14, 9, 10, 0.6f)), ""},
        {"EF_3D_SNT_ITEM_GET_YELLOW", "3D", "snt_item_get_yellow", Single(Burst(Sprite({255, 240, 60, 1}, 10, 4, 1), 14, 9, 10, 0.6f)), ""},
        {"EF_2D_DMG_FRAME_1P", "2D", "dmg_frame_1p", Damage2D({255, 40, 40, 0.1f}), ""},
        {"EF_2D_DMG_FRAME_2P", "2D", "dmg_frame_2p", Damage2D({255, 40, 40, 0.1f}), ""},
        {"EF_2D_DMG_FRAME_SOLO", "2D", "dmg_frame_solo", Damage2D({255, 40, 40, 0.1f}), ""},
        {"EF_2D_DSP_QUICK", "2D", "dsp_quick", Damage2D({120, 255, 120, 0.1f}), ""},
        {"EF_2D_DSP_JUSTICE", "2D", "dsp_justice", Damage2D({255, 255, 120, 0.1f}), ""},
        {"EF_2D_DSP_HEROIC", "2D", "dsp_heroic", Damage2D({255, 200, 40, 0.1f}), ""},
        {"EF_2D_DSP_LIFE_PLUS_1_1P", "2D", "dsp_life_plus_1_1p", Damage2D({80, 255, 80, 0.1f}), ""},
        {"EF_2D_DSP_LIFE_PLUS_1_2P", "2D", "dsp_life_plus_1_2p", Damage2D({80, 255, 80, 0.1f}), ""},
        {"EF_2D_DSP_LIFE_PLUS_2_1P", "2D", "dsp_life_plus_2_1p", Damage2D({80, 255, 80, 0.1f}), ""},
        {"EF_2D_DSP_LIFE_PLUS_2_2P", "2D", "dsp_life_plus_2_2p", Damage2D({80, 255, 80, 0.1f}), ""},
    };
}

// Lets the DDS writer lay out the file, then overwrites the pixels of the first level with a white
// disc whose alpha fades from the middle to the rim.
Bytes SampleTexture(uint32_t size, uint32_t seed)
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    layout.width = layout.height = size;
    layout.seed = seed;
    dds::Image image = dds::Write(layout);
    uint8_t* px = image.bytes.data() + image.levels[0].offset;
    // The centre lies between pixels when the size is even: 15.5 for 32.
    const float c = (float(size) - 1) * 0.5f;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            // Distance is scaled so that 1 is the edge of the image. For size 32, pixel (15, 15)
            // is about 0.707 / 16 = 0.044 away and gets alpha 233; the corners lie beyond 1 and
            // get 0.
            const float d = std::sqrt((float(x) - c) * (float(x) - c) + (float(y) - c) * (float(y) - c)) / (c + 0.5f);
            const float a = d >= 1 ? 0.0f : (1 - d) * (1 - d);
            uint8_t* p = px + 4 * (y * size + x);   // B, G, R, A
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 rounds to the nearest value instead of cutting off; the largest possible
            // result is 255.
            p[3] = uint8_t(a * 255.0f + 0.5f);
        }
    }
    return image.bytes;
}

// Builds the text that ties one effect file to its textures, with one TEX line for each texture in
// the order given.
std::string Descriptor(const std::string& tpc, const std::vector<std::string>& textures, int fps)
{
    std::string s = "tph [Ver. 1.0.0]\nTPC = " + tpc + "\n";
    for (const std::string& t : textures) s += "TEX = " + t + "\n";
    s += "PUSH_Z_BUFF = 0\nFPS = " + std::to_string(fps) + "\n";
    return s;
}

// Writes the whole sample tree below root and returns false at the first file that fails, leaving
// those already written in place.
bool WriteSampleEffects(const std::string& root)
{
    const std::string effect = root + "/effect", dir = effect + "/particle/";
    // The parent must be made first, because mkdir creates one level only; root itself has to
    // exist. Results are not checked: an existing directory is fine, and a real failure shows when
    // the first file is written.
    mkdir(effect.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::string table = "; The particle effects by name.\n[PROPERTY]\naxpDir = fsys+effect/particle/\n\n";
    const Bytes texture = SampleTexture(32, 7);
    // All effects share this one texture, which their descriptors name, so it is written once
    // before the loop.
    if (!WriteFile(dir + "particle.dds", texture.data(), texture.size())) return false;
    for (const SampleEffect& e : SampleEffects()) {
        const Bytes tpc = Write(e.file);
        const std::string tph = Descriptor(e.stem + ".tpc", {"particle.dds"});
        if (!WriteFile(dir + e.stem + ".tpc", tpc.data(), tpc.size()) ||
            !WriteFile(dir + e.stem + ".tph", tph.data(), tph.size()))
            return false;
        // The section points to the descriptor, which in turn names the .tpc file: "spark" gives
        // axp = spark.tph, and that file holds TPC = spark.tpc.
        table += "[" + e.name + "]\ntype = " + e.type + "\naxp = " + e.stem + ".tph\n" + e.extraKeys + "\n";
    }
    // 4:3 screens read the override table too: the 2-D effects name their own
    // descriptors there (the same files in the sample tree).
    std::string vga = "; The descriptors of 4:3 screens.\n[PROPERTY]\n\n";
    // Calling SampleEffects again builds the list afresh; only its names, types and stems are used
    // here.
    for (const SampleEffect& e : SampleEffects())
        if (e.type == "2D") vga += "[" + e.name + "]\naxp = " + e.stem + ".tph\n\n";
    // The tables go last, once the files they refer to have been written; the second is skipped if
    // the first fails.
    return WriteFile(effect + "/property.tbl", table.data(), table.size()) &&
           WriteFile(effect + "/property_vga.tbl", vga.data(), vga.size());
}

}  // namespace tpc
