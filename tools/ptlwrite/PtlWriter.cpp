// Sprite block writer: payload item by item, then the header in front.
#include "PtlWriter.h"

#include <cstring>

using namespace Pictrel;

// Turns plain descriptions of scenes and crop tables into finished binary blocks. The key helpers
// pack a float, an integer or a colour into the same four value bytes. Both writers append records
// to a Payload in the order they must have on disk, counts ahead of the items they cover. An
// oversized count or string is only noted on the way, and Block reports it at the end, so the
// writers need no checks of their own.
PtlwKey PtlwKeyF(int32_t frame, float value, int type, float slope0, float slope1)
{
    PtlwKey k;
    k.type = type;
    k.frame = frame;
    // The bits are copied, not converted: 1.0f is stored as 0x3F800000.
    std::memcpy(&k.value, &value, 4);
    k.slope[0] = slope0;
    k.slope[1] = slope1;
    return k;
}

PtlwKey PtlwKeyI(int32_t frame, int32_t value, int type, float slope0, float slope1)
{
    PtlwKey k;
    k.type = type;
    k.frame = frame;
    // A negative value keeps its two's complement bits, so -1 is stored as 0xFFFFFFFF.
    std::memcpy(&k.value, &value, 4);
    k.slope[0] = slope0;
    k.slope[1] = slope1;
    return k;
}

PtlwKey PtlwKeyC(int32_t frame, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int type)
{
    PtlwKey k;
    k.type = type;
    k.frame = frame;
    // Red 255 with alpha 255 gives 0xFF0000FF. The slopes keep their default of 0.
    k.value = PtlwRGBA(r, g, b, a);
    return k;
}

namespace {

class Payload {
public:
    // Appends the bytes of v as they lie in memory, so T must be plain data laid out exactly as on
    // disk.
    template <class T> void Record(const T& v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
    }
    void Count(size_t n, const char* what)
    {
        // Only the first error is kept. The count is still written, cut to 16 bits (65537 becomes
        // 1), but Block then discards the payload.
        if (n > 0xFFFF && m_error.empty()) m_error = std::string("more than 65535 ") + what;
        Record(uint16_t(n));
    }
    // An empty string still writes its head, with length 0; the characters follow without a
    // terminator.
    void String(const std::string& s)
    {
        if (s.size() > 0xFFFF && m_error.empty()) m_error = "a string longer than 65535 bytes";
        PtDiskStringHead head = {{'S', '>'}, uint16_t(s.size())};
        Record(head);
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    void Colour(uint8_t out[4], uint32_t c) { std::memcpy(out, &c, 4); }

    std::vector<uint8_t> Block(const char* type, uint32_t version, std::string* error) const
    {
        std::string why = m_error;
        // An error noted earlier wins over the size limit. A payload of exactly the maximum
        // passes.
        if (why.empty() && m_bytes.size() > size_t(kPtBlockPayloadMax)) why = "a payload over 16 MiB";
        if (!why.empty()) {
            if (error) *error = why;
            return {};
        }
        PtDiskBlockHeader head;
        std::memcpy(head.magic, "DBLK", 4);
        std::memcpy(head.type, type, 4);
        head.version = version;
        // The size covers the payload alone, not this header.
        head.size = int32_t(m_bytes.size());
        std::vector<uint8_t> out(sizeof head);
        std::memcpy(out.data(), &head, sizeof head);
        out.insert(out.end(), m_bytes.begin(), m_bytes.end());
        return out;
    }

private:
    std::vector<uint8_t> m_bytes;
    std::string          m_error;
};

void WriteCast(Payload& out, const PtlwCast& c)
{
    PtDiskCast d;
    d.castid = c.castid;
    d.trans[0] = c.trans[0], d.trans[1] = c.trans[1];
    d.scale[0] = c.scale[0], d.scale[1] = c.scale[1];
    d.rotate = c.rotate;
    d.pivot[0] = c.pivot[0], d.pivot[1] = c.pivot[1];
    d.attr = c.attr;
    for (int i = 0; i < 3; ++i) d.user[i] = c.user[i];
    d.matrixindex = c.matrixindex;
    d.parent = c.parent, d.child = c.child, d.next = c.next, d.prev = c.prev;
    out.Record(d);
}

void WriteFace(Payload& out, const PtlwFace& f)
{
    PtDiskFace d;
    d.casttype = int8_t(f.casttype);
    d.active = f.active ? 1 : 0;
    d.size[0] = f.size[0], d.size[1] = f.size[1];
    d.texindex = f.texindex;
    d.cropindex = f.cropindex;
    d.attrUnused = f.attrUnused;
    d.matrixindex = f.matrixindex;
    out.Colour(d.material, f.material);
    for (int i = 0; i < 4; ++i) out.Colour(d.vertexcol[i], f.vertexcol[i]);
    d.attr = f.attr;
    out.Record(d);
    // Both strings vary in length, so they follow the fixed record, text before font.
    out.String(f.text);
    out.String(f.font);
    out.Count(f.patterns.size(), "patterns in a face");
    for (const PtDiskPattern& p : f.patterns) out.Record(p);
}

void WriteTrack(Payload& out, const PtlwTrack& t)
{
    // A track without keys still takes three bytes: the loop flag and a 16-bit zero count.
    out.Record(int8_t(t.loop ? 1 : 0));
    out.Count(t.keys.size(), "keys in a track");
    for (const PtlwKey& k : t.keys) {
        PtDiskKey d;
        d.type = int8_t(k.type);
        std::memcpy(d.value, &k.value, 4);
        d.frame = k.frame;
        d.hermite[0] = k.slope[0];
        d.hermite[1] = k.slope[1];
        out.Record(d);
    }
}

}  // namespace

std::vector<uint8_t> PtlwWriteScene(const PtlwScene& scene, std::string* error)
{
    Payload out;
    out.Count(scene.families.size(), "families");
    for (const PtlwFamily& family : scene.families) {
        out.Count(family.casts.size(), "casts in a family");
        for (const PtlwCast& c : family.casts) WriteCast(out, c);
        out.Count(family.faces.size(), "faces in a family");
        for (const PtlwFace& f : family.faces) WriteFace(out, f);
    }
    out.Count(scene.banks.size(), "anim banks");
    for (const PtlwBank& bank : scene.banks) {
        out.Count(bank.motions.size(), "motions in a bank");
        out.Record(bank.endFrame);
        for (const PtlwMotion& m : bank.motions) {
            out.Record(m.id);
            // No track count is written: each motion holds its full fixed set of tracks, empty
            // ones included, in slot order.
            for (const PtlwTrack& t : m.tracks) WriteTrack(out, t);
        }
    }
    return out.Block("SCNE", scene.version, error);
}

std::vector<uint8_t> PtlwWriteCrops(const PtlwCropTable& table, std::string* error)
{
    Payload out;
    out.Count(table.pictures.size(), "pictures");
    for (const PtlwPicture& p : table.pictures) {
        // The crop count comes before the picture's id and name, while the crops themselves follow
        // them.
        out.Count(p.crops.size(), "crops in a picture");
        out.Record(p.id);
        out.String(p.name);
        for (const PtlwCrop& c : p.crops) {
            PtDiskCrop d = {c.id, c.u1, c.v1, c.u2, c.v2};
            out.Record(d);
        }
    }
    return out.Block("TEXC", table.version, error);
}
