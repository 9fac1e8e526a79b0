// Sample data banks: every bank that start-up and preloading load by type
// (load types 0, 1 and 2) as a small chunk array, so that the program loads
// real files: opaque chunks kept as containers, and a texture archive with an
// index chunk that the texture system makes into textures. Each is a few
// kilobytes. Beside them the model bank (the sample figure) and the swing
// bank (a chain with its swing data images), which the tools draw.
#include "BankTable.h"
#include "DataMgr.h"
#include "ChunkFileWriter.h"
#include "DdsWriter.h"
#include "Mkfs.h"
#include "SwngWriter.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

chunkfile::Bytes Text(const std::string& s)
{
    chunkfile::Bytes b(s.begin(), s.end());
    b.push_back(0);
    while (b.size() % 4) b.push_back(0);
    return b;
}

chunkfile::Bytes Pattern(size_t n, uint8_t seed)
{
    chunkfile::Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

// Two textures of the bank: a DXT1 image with its mip levels and a 4444 one.
chunkfile::Bytes TextureArchive(int bank)
{
    dds::Layout a;
    a.format = dds::kDXT1;
    a.width = a.height = 32;
    a.levels = 6;
    a.seed = uint32_t(bank) + 1;
    dds::Layout b;
    b.format = dds::kARGB4444;
    b.width = 16;
    b.height = 8;
    b.seed = uint32_t(bank) + 100;
    return dds::Ddm({dds::Write(a).bytes, dds::Write(b).bytes});
}

// The index chunk's data: a count, then surfaces of the list's texture.
chunkfile::Bytes TextureIndex(std::initializer_list<uint32_t> surfaces)
{
    chunkfile::Bytes b;
    auto put = [&b](uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
    };
    put(uint32_t(surfaces.size()));
    for (uint32_t s : surfaces) put(s);
    return b;
}

// The figure's texture: 16 x 16 ARGB8888, a checker of orange and white
// squares of 4 texels.
chunkfile::Bytes FigureTexture()
{
    dds::Layout l;
    l.format = dds::kARGB8888;
    l.width = l.height = 16;
    dds::Image img = dds::Write(l);
    uint8_t* px = img.bytes.data() + img.levels[0].offset;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const bool white = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t* p = px + (y * 16 + x) * 4;   // B, G, R, A in memory
            p[0] = white ? 255 : 0;
            p[1] = white ? 255 : 128;
            p[2] = 255;
            p[3] = 255;
        }
    return dds::Ddm({img.bytes});
}

}  // namespace

chunkfile::Bytes mkfs::FigureTextureArchive() { return FigureTexture(); }
chunkfile::Bytes mkfs::FigureTextureIndex() { return TextureIndex({0}); }

std::string mkfs::ModelBank()
{
    const auto figure = qnMakeSampleFigure();
    const std::vector<Uint8> model = qnMakeModelBinFile(figure->obj, &figure->texfiles);
    const std::vector<Uint8> bend = qnMakeMotionBinFile(qnMakeSampleFigureBend()->mot);
    const std::vector<Uint8> sway = qnMakeMotionBinFile(qnMakeSampleFigureSway()->mot);
    const std::vector<chunkfile::List> lists = {{
        chunkfile::Chunk("DMDL", chunkfile::Bytes(model.begin(), model.end())),
        chunkfile::Chunk("DMOT", chunkfile::Bytes(bend.begin(), bend.end())),
        chunkfile::Chunk("DMOT", chunkfile::Bytes(sway.begin(), sway.end())),
        chunkfile::Chunk("DTEX", FigureTexture()),
        chunkfile::Chunk("DTTB", TextureIndex({0})),
    }};
    const chunkfile::Bytes bytes = chunkfile::Pxca(lists);
    return std::string(bytes.begin(), bytes.end());
}

bool mkfs::WriteViewerFiles(const std::filesystem::path& root)
{
    const auto figure = qnMakeSampleFigure();
    const std::vector<Uint8> model = qnMakeModelBinFile(figure->obj, &figure->texfiles);
    const std::vector<Uint8> bend = qnMakeMotionBinFile(qnMakeSampleFigureBend()->mot);
    dds::Layout l;
    l.format = dds::kARGB8888;
    l.width = l.height = 16;
    dds::Image img = dds::Write(l);
    uint8_t* px = img.bytes.data() + img.levels[0].offset;
    for (uint32_t i = 0; i < 16 * 16; ++i) {
        uint8_t* p = px + i * 4;   // B, G, R, A: green and white stripes
        const bool white = (i / 16 / 4) % 2 == 0;
        p[0] = white ? 255 : 0, p[1] = 255, p[2] = white ? 255 : 0, p[3] = 255;
    }
    bool ok = WriteFile(root / "viewer" / "figure.hqo", std::string(model.begin(), model.end()));
    ok = WriteFile(root / "viewer" / "figure.dds", std::string(img.bytes.begin(), img.bytes.end())) && ok;
    return WriteFile(root / "viewer" / "motion" / "bend.hqm", std::string(bend.begin(), bend.end())) && ok;
}

std::string mkfs::SwingBank()
{
    const auto chain = qnMakeSampleChain(kSwingLinks);
    const std::vector<Uint8> model = qnMakeModelBinFile(chain->obj);
    static const char* const kImages[] = {
        // Links 1 to 7 hang from the first and swing down under gravity.
        "kind joint\n"
        "chain 1 7 air 0.25 radius 0.15 circle 120\n"
        "collider cap-global radius 0.8 sprate 0.2 refrate 0.1 from 4 -2.6 0 to 4 -2.6 0\n",
        // A bar beside the hanging chain, which bends it (in place of the ball).
        "kind collision\n"
        "collider cap-global radius 0.7 sprate 0.3 from 1.8 -5 0.5 to 1.8 -5 -0.5\n",
        "kind object\n"
        "pendulum 3 air 0.05 circle 60\n"
        "draw 0 -3 0 0 0 0 1 1 1\n",
    };
    std::vector<chunkfile::Bytes> images;
    for (const char* text : kImages) {
        const SwngParseResult res = SwngParse(text);
        if (!res.ok) return std::string();   // a fault of the text above
        const std::vector<uint8_t> bytes = SwngWrite(res.image);
        images.emplace_back(bytes.begin(), bytes.end());
    }
    const std::vector<chunkfile::List> lists = {{
        chunkfile::Chunk("DMDL", chunkfile::Bytes(model.begin(), model.end())),
        chunkfile::Chunk("SWJT", images[0]),
        chunkfile::Chunk("SWCL", images[1]),
        chunkfile::Chunk("SWOB", images[2]),
    }};
    const chunkfile::Bytes bytes = chunkfile::Pxca(lists);
    return std::string(bytes.begin(), bytes.end());
}

std::string mkfs::SampleBank(int bank)
{
    const std::string name = DataBankTypeTable[bank].string;
    // A name list, a chunk of opaque data and an object table, kept as
    // containers by the loader; a texture archive and an index texture
    // picking its surfaces in the order 1, 0. The common-texture bank's
    // archive becomes the common texture, so its index names common surfaces.
    const bool common = bank == CommonTexBankNo2BankNo[0];
    const uint32_t base = common ? 0x01000000u : 0u;
    const std::vector<chunkfile::List> lists = {
        {chunkfile::Chunk("DNFN", Text(name)), chunkfile::Chunk("DCCL", Pattern(32, uint8_t(bank)))},
        {chunkfile::Chunk("SWOB", Pattern(48, uint8_t(bank * 3)))},
        {chunkfile::Chunk("DTEX", TextureArchive(bank)), chunkfile::Chunk("DTTB", TextureIndex({base | 1, base | 0}))},
    };
    const chunkfile::Bytes bytes = chunkfile::Pxca(lists);
    return std::string(bytes.begin(), bytes.end());
}

bool mkfs::WriteBanks(const std::filesystem::path& root)
{
    bool ok = true;
    for (int bank = 0; bank < DATA_BANK_NUM; ++bank) {
        const int type = DataBankTypeTable[bank].bankType;
        if (type != 0 && type != 1 && type != 2) continue;
        ok = WriteFile(root / "bank" / (std::string(DataBankTypeTable[bank].string) + ".bnk"), SampleBank(bank)) && ok;
    }
    ok = WriteFile(root / "bank" / (std::string(DataBankTypeTable[kModelBankNo].string) + ".bnk"), ModelBank()) && ok;
    ok = WriteFile(root / "bank" / (std::string(DataBankTypeTable[kTankBankNo].string) + ".bnk"), TankBank()) && ok;
    const std::string swing = SwingBank();
    if (swing.empty()) {
        std::fprintf(stderr, "shooter_mkfs: the swing bank's images do not parse\n");
        return false;
    }
    ok = WriteFile(root / "bank" / (std::string(DataBankTypeTable[kSwingBankNo].string) + ".bnk"), swing) && ok;
    return ok;
}
