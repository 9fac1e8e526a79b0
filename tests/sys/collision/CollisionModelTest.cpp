// Polygon-model collision: the resolve step over good and broken images, the
// first, nearest and reverse queries, segments, volume, sphere, culling and
// statistics, on images written by the MCDB writer.
#include "CollisionTestSupport.h"
#include "DataContainer.h"
#include "DvSystemRunning.h"
#include "McdbWriter.h"
#include "PxCaptureOutput.h"
#include "collision/collision_model.h"

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

// An image in a 4-byte aligned buffer; its views are dropped with it.
class Image {
public:
    // The division rounds down, so the extra word covers a tail of one to three bytes: 10 bytes
    // get 3 words. m_size keeps the exact byte count, because the buffer may be longer than the
    // image and the resolve step must check against the image's own end.
    explicit Image(const std::string& bytes) : m_words(bytes.size() / 4 + 1), m_size(uint32_t(bytes.size()))
    {
        std::memcpy(m_words.data(), bytes.data(), bytes.size());
    }
    // The body runs before m_words gives up its storage, so the address released is still this
    // image's. Without the release, views could remain registered for an address that a later
    // image may be given.
    ~Image() { APCollisionModelReleaseAddress(Model()); }
    SAPCollisionModel* Model() { return reinterpret_cast<SAPCollisionModel*>(m_words.data()); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(m_words.data()); }
    uint32_t Size() const { return m_size; }
    // The offset is in bytes from the start of the image and is not checked here, so the caller
    // keeps off + 4 within the buffer. memcpy reads the word whatever its alignment.
    uint32_t Word(uint32_t off) const
    {
        uint32_t w;
        std::memcpy(&w, reinterpret_cast<const uint8_t*>(m_words.data()) + off, 4);
        return w;
    }
    // Takes a byte offset as Word does. The tests patch an image with it before resolving, so that
    // the resolve step meets the altered bytes.
    void SetWord(uint32_t off, uint32_t w) { std::memcpy(Bytes() + off, &w, 4); }
    bool Resolve() { return APCollisionModelResolveAddress(Model(), m_size); }

private:
    std::vector<uint32_t> m_words;
    uint32_t              m_size;
};

// A large triangle in the plane z = depth, its front facing +Z.
McdbMesh Facing(std::initializer_list<std::pair<float, uint32_t>> planes, bool twoSided = false)
{
    McdbMesh m;
    m.twoSided = twoSided;
    for (const auto& [z, material] : planes) {
        // Each plane brings three vertices of its own, so indices continue from the count so far:
        // the second plane starts at 9 / 3 = 3 and uses vertices 3, 4 and 5.
        const uint32_t first = uint32_t(m.xyz.size() / 3);
        // Counter-clockwise seen from +Z, which gives the +Z normal. At y = 0 the triangle spans x
        // from -5 to 5, so rays at x = 0 or 1 cross it and one at x = 11 passes beside it.
        m.xyz.insert(m.xyz.end(), {-10, -10, z, 10, -10, z, 0, 10, z});
        m.triangles.push_back({{first, first + 1, first + 2}, material});
    }
    return m;
}

// A cube of half-size s around the origin, normals outward, polygon 0 of
// material `material`.
McdbMesh Cube(float s, uint32_t material)
{
    McdbMesh m;
    m.xyz = {-s, -s, -s, s, -s, -s, s, s, -s, -s, s, -s, -s, -s, s, s, -s, s, s, s, s, -s, s, s};
    // Corners 0 to 3 lie at z = -s and 4 to 7 at z = +s. The faces come in the order -z, +z, -y,
    // +y, +x, -x, and face i becomes polygons 2i and 2i + 1. The NaN test relies on this order to
    // find the +x face at polygons 8 and 9.
    const uint32_t faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : faces) {
        m.triangles.push_back({{f[0], f[1], f[2]}, material});
        // The second half of a face gets the next material, so even polygons carry `material` and
        // odd ones `material` + 1. A query that reports the wrong half can then be told apart.
        m.triangles.push_back({{f[0], f[2], f[3]}, material + 1});
    }
    return m;
}

// Returns the image bytes. A writer failure is recorded with EXPECT, since ASSERT cannot be used
// in a function that returns a value; the test then goes on with an empty string.
std::string Write(const std::vector<McdbMesh>& meshes, bool pad = true)
{
    std::string error;
    McdbOptions options;
    options.padTable = pad;
    const std::string image = McdbWrite(meshes, options, &error);
    EXPECT_FALSE(image.empty()) << error;
    return image;
}

// Stacked planes: mesh 0 at z 0 and 2, mesh 1 at 4, mesh 2 at -2, mesh 3 at 4
// again; materials name them.
std::string Stack()
{
    // Table order and depth order differ on purpose of the queries: from above, the first mesh in
    // the table has its first polygon at z 0, while the nearest plane is at 4 and is shared by
    // meshes 1 and 3, which makes a tie.
    return Write({Facing({{0.0f, 10}, {2.0f, 11}}), Facing({{4.0f, 20}}), Facing({{-2.0f, 30}}), Facing({{4.0f, 40}})});
}

using ModelQuery = std::function<PxBool(const PxCollisionLine*, const SAPCollisionModel*, SAPCollisionOffset*,
                                        SAPCollisionHit*)>;

}  // namespace

// ---- resolve -------------------------------------------------------------------

TEST(APCollisionModelResolve, ResolvesOnceAndClearsTheListOffset)
{
    Image img(Stack());
    const std::vector<uint8_t> before(img.Bytes(), img.Bytes() + img.Size());
    // The list offset has to start out nonzero, or finding it zero after the resolve would prove
    // nothing.
    ASSERT_NE(img.Model()->addressoffset, 0u);
    ASSERT_TRUE(img.Resolve());
    EXPECT_EQ(img.Model()->addressoffset, 0u);
    // Nothing but the list offset changed.
    std::vector<uint8_t> after(img.Bytes(), img.Bytes() + img.Size());
    std::vector<uint8_t> expected = before;
    // Bytes 8 to 11 hold the list offset, already checked above. Zeroing them on both sides takes
    // the one permitted change out of the comparison.
    for (size_t i = 8; i < 12; ++i) after[i] = expected[i] = 0;
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(img.Resolve()) << "a second resolve does nothing";
    // `after` has zeros in bytes 8 to 11, so this also requires the list offset to remain zero
    // after the second resolve.
    EXPECT_EQ(std::vector<uint8_t>(img.Bytes(), img.Bytes() + img.Size()), after);
    unsigned count = 0;
    EXPECT_TRUE(APCollisionModelGetMeshCount(img.Model(), &count));
    EXPECT_EQ(count, 4u);
    const SAPCollisionMeshView* views = APCollisionModelGetMeshViews(img.Model());
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views[1].polygoncount, 1u);
    // Reads a vertex through the view: mesh 1 is the plane at z 4, so a view bound to another
    // mesh's vertices would show a different depth.
    EXPECT_FLOAT_EQ(views[1].vertex[0].z, 4.0f);
}

TEST(APCollisionModelResolve, ImageWithoutAListIsUsedAsItIs)
{
    Image img(Write({Facing({{0.0f, 3}})}, false));
    // Clears the list offset before the resolve, leaving the image with no relocation list to
    // check. The query below shows that it still gets usable views.
    img.SetWord(8, 0);
    ASSERT_TRUE(img.Resolve());
    const PxCollisionLine ray = {V(0, 0, 5), V(0, 0, -1)};
    SAPCollisionHit hit;
    ASSERT_TRUE(APCollisionLineVsModel(&ray, img.Model(), nullptr, &hit));
    EXPECT_EQ(hit.material, 3u);
}

TEST(APCollisionModelResolve, BrokenImagesAreRefused)
{
    // Each case damages a good two-mesh image; offsets are read from it.
    const std::string good = Write({Facing({{0.0f, 1}, {1.0f, 2}}), Facing({{2.0f, 3}})});
    // One kind of damage. The name is the trace label and also the key by which the loop below
    // picks out the short-header case, so renaming that case means changing the comparison too.
    struct Damage {
        const char* name;
        std::function<void(Image&)> apply;
    };
    // The mesh table starts at byte 32 with one 4-byte offset per mesh, so this word leads to the
    // record of mesh 0. The cases reach further fields by adding to it.
    auto mesh0 = [](Image& i) { return i.Word(32); };
    // The word at byte 8 leads to the relocation list: a count first, then the entries at +4, +8
    // and so on, each the offset of a field that holds an offset.
    auto list = [](Image& i) { return i.Word(8); };
    // The values sit close to the rule they break. Mesh 0 has two triangles with three vertices
    // each, so its valid indices are 0 to 5 and 6 is the first bad one. Entry 33 lies inside the
    // image but is no multiple of 4; entry 4 is aligned and inside but names no offset field.
    // Lowering the count by one drops the last entry, and copying the first entry over the second
    // lists one field twice while losing another.
    const Damage cases[] = {
        {"too many meshes", [](Image& i) { i.SetWord(4, (257u << 16) | 1u); }},
        {"header cut short", [](Image&) {}},   // resolved with a size of 20 below
        {"mesh record past the end", [](Image& i) { i.SetWord(32, i.Size() - 16); }},
        {"misaligned mesh record", [&](Image& i) { i.SetWord(32, mesh0(i) + 2); }},
        {"vertex array past the end", [&](Image& i) { i.SetWord(mesh0(i) + 4, 0x10000000u); }},
        {"polygon array misaligned", [&](Image& i) { i.SetWord(mesh0(i) + 20, i.Word(mesh0(i) + 20) + 1); }},
        {"edge array past the end", [&](Image& i) { i.SetWord(mesh0(i) + 28, i.Size() - 40); }},
        {"vertex index out of range", [&](Image& i) { i.SetWord(i.Word(mesh0(i) + 20) + 16 + 4, 6); }},
        {"third vertex index out of range", [&](Image& i) { i.SetWord(i.Word(mesh0(i) + 20) + 16 + 8, 6); }},
        {"relocation count too large", [&](Image& i) { i.SetWord(list(i), 0x40000000u); }},
        {"relocation list outside", [](Image& i) { i.SetWord(8, i.Size() + 64); }},
        {"relocation entry outside", [&](Image& i) { i.SetWord(list(i) + 4, i.Size() + 4); }},
        {"relocation entry misaligned", [&](Image& i) { i.SetWord(list(i) + 4, 33); }},
        {"relocation entry not an offset field", [&](Image& i) { i.SetWord(list(i) + 4, 4); }},
        {"relocation field missing", [&](Image& i) { i.SetWord(list(i), i.Word(list(i)) - 1); }},
        {"relocation field listed twice", [&](Image& i) { i.SetWord(list(i) + 8, i.Word(list(i) + 4)); }},
    };
    PxCaptureOutput out;
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        // Each case starts from a new copy of the good image, so damage does not add up from one
        // case to the next.
        Image img(good);
        d.apply(img);
        // Taken after the damage, because one case alters this very field; the check below is that
        // the refused resolve leaves it as it found it.
        const uint32_t listBefore = img.Model()->addressoffset;
        const uint32_t size = std::strcmp(d.name, "header cut short") == 0 ? 20u : img.Size();
        // Drops the text of earlier cases, so the message looked for below must come from this
        // resolve.
        out.Clear();
        EXPECT_FALSE(APCollisionModelResolveAddress(img.Model(), size));
        EXPECT_NE(out.Text().find("APCollisionModelResolveAddress: broken collision model"), std::string::npos);
        EXPECT_EQ(img.Model()->addressoffset, listBefore) << "a refused image is not written";
        // Queries on it find nothing.
        const PxCollisionLine ray = {V(0, 0, 5), V(0, 0, -1)};
        // On the intact image this ray would cross planes at z 2, 1 and 0, so finding nothing
        // comes from the refusal and not from the ray's path.
        EXPECT_FALSE(APCollisionLineVsModelZTest(&ray, img.Model(), nullptr, nullptr));
        EXPECT_EQ(APCollisionModelGetMeshViews(img.Model()), nullptr);
    }
    // The untouched image passes, so each refusal above is the damage's.
    Image img(good);
    EXPECT_TRUE(img.Resolve());
}

TEST(APCollisionModelResolve, MisalignedImageIsRefused)
{
    const std::string bytes = Write({Facing({{0.0f, 1}})});
    // One word more than the image class uses, leaving room for the shift of two bytes.
    std::vector<uint32_t> words(bytes.size() / 4 + 2);
    // The vector's storage is aligned for 4-byte words, so two bytes in is never a multiple of 4.
    // The content is a good image, which leaves the address as the ground for refusal.
    uint8_t* at = reinterpret_cast<uint8_t*>(words.data()) + 2;
    std::memcpy(at, bytes.data(), bytes.size());
    PxCaptureOutput out;
    EXPECT_FALSE(APCollisionModelResolveAddress(reinterpret_cast<SAPCollisionModel*>(at), uint32_t(bytes.size())));
}

TEST(APCollisionModelResolve, FreshImageAtAnOldAddressIsResolvedAgain)
{
    Image img(Write({Facing({{0.0f, 5}})}));
    ASSERT_TRUE(img.Resolve());
    // Another image lands where the first was, as a reused bank buffer would.
    const std::string second = Write({Facing({{3.0f, 6}})});
    // The copy below goes into the first image's buffer, so the sizes must agree. Both images hold
    // one triangle and differ in depth and material.
    ASSERT_EQ(second.size(), img.Size());
    std::memcpy(img.Bytes(), second.data(), second.size());
    ASSERT_TRUE(img.Resolve());
    const PxCollisionLine ray = {V(0, 0, 5), V(0, 0, -1)};
    SAPCollisionHit hit;
    ASSERT_TRUE(APCollisionLineVsModel(&ray, img.Model(), nullptr, &hit));
    // Material 6 at z 3 belongs to the second image; an answer kept from the first would be
    // material 5 at z 0.
    EXPECT_EQ(hit.material, 6u);
    EXPECT_FLOAT_EQ(hit.position.z, 3.0f);
}

TEST(APCollisionModelResolve, FreeingTheBankChunkDropsTheViews)
{
    const std::string image = Write({Facing({{0.0f, 1}})});
    // Four words for the 16-byte chunk header, then the image rounded up to whole words. The
    // buffer is declared before the render system and so is destroyed after it, which keeps the
    // chunk's memory valid while the object manager shuts down.
    std::vector<uint32_t> chunk(4 + image.size() / 4 + 1);
    PxChunk* header = reinterpret_cast<PxChunk*>(chunk.data());
    header->tag = PX_TAG('M', 'C', 'D', 'B');
    header->size = uint32_t(image.size());
    header->headsize = 16;
    std::memcpy(header->GetData(), image.data(), image.size());
    DvSystemRunning render;   // bank chunks live under the render system's object manager
    ASSERT_TRUE(render.Ok());
    auto* container = new CDataContainer(header);
    ASSERT_FALSE(container->CheckError());
    auto* model = static_cast<SAPCollisionModel*>(container->GetData());
    ASSERT_TRUE(APCollisionModelResolveAddress(model, container->GetDataSize()));
    // Shows that the views exist before the container goes; otherwise the null at the end could
    // mean they were never made.
    ASSERT_NE(APCollisionModelGetMeshViews(model), nullptr);
    // From here the container belongs to the manager's deletion pass and is not touched again. The
    // model pointer is kept to ask for views under the old address.
    container->Destroy();
    // The manager deletes a destroyed container one end of frame later.
    for (int i = 0; i < 3; ++i) render.NextFrame();
    EXPECT_EQ(APCollisionModelGetMeshViews(model), nullptr);
}

// ---- ray queries ---------------------------------------------------------------

TEST(APCollisionModelLine, FirstNearestAndReverse)
{
    Image img(Stack());
    ASSERT_TRUE(img.Resolve());
    // At x = 1, y = 0 both rays pass through every triangle of the stack, `down` meeting the front
    // faces and `up` the backs.
    const PxCollisionLine down = {V(1, 0, 10), V(0, 0, -1)}, up = {V(1, 0, -10), V(0, 0, 1)};
    const PxCollisionLine away = {V(1, 0, 10), V(0, 0, 1)};   // in front of every face, leaving them
    // Traced on the stack: going down from z 10, meshes 1 and 3 both lie at depth 6 and the
    // earlier one wins, giving material 20. Going up from z -10, the reverse nearest query meets
    // mesh 2 at depth 8, while the reverse first query stops at mesh 0, polygon 0. The flag is 1
    // for a hit on the front and 0 for one from behind.
    const struct {
        const char* name;
        ModelQuery query;
        const PxCollisionLine& ray;
        bool hit;
        uint32_t mesh, polygon, material, flag;
        float z;
    } cases[] = {
        {"first: mesh order", APCollisionLineVsModel, down, true, 0, 0, 10, 1, 0.0f},
        {"nearest: smallest depth, earlier on a tie", APCollisionLineVsModelZTest, down, true, 1, 0, 20, 1, 4.0f},
        {"front faces from behind pass", APCollisionLineVsModel, up, false, 0, 0, 0, 0, 0.0f},
        {"nearest from behind passes", APCollisionLineVsModelZTest, up, false, 0, 0, 0, 0, 0.0f},
        {"reverse first: mesh order", APCollisionLineVsModelReverse, up, true, 0, 0, 10, 0, 0.0f},
        {"reverse nearest", APCollisionLineVsModelReverseZTest, up, true, 2, 0, 30, 0, -2.0f},
        {"reverse from the front finds nothing", APCollisionLineVsModelReverse, down, false, 0, 0, 0, 0, 0.0f},
        {"reverse leaving from the front finds nothing", APCollisionLineVsModelReverse, away, false, 0, 0, 0, 0, 0.0f},
        {"reverse nearest leaving from the front", APCollisionLineVsModelReverseZTest, away, false, 0, 0, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAPCollisionHit hit;
        // The fill pattern makes a field that the query leaves alone recognisable, as the check on
        // `node` needs.
        std::memset(&hit, 0xEE, sizeof hit);
        ASSERT_EQ(c.query(&c.ray, img.Model(), nullptr, &hit), c.hit ? 1 : 0);
        // The hit record is optional: the same query without one must give the same verdict.
        EXPECT_EQ(c.query(&c.ray, img.Model(), nullptr, nullptr), c.hit ? 1 : 0);
        if (!c.hit) continue;
        EXPECT_EQ(hit.mesh, c.mesh);
        EXPECT_EQ(hit.polygon, c.polygon);
        EXPECT_EQ(hit.material, c.material);
        EXPECT_EQ(hit.flag, c.flag);
        EXPECT_TRUE(Near(hit.position, V(1, 0, c.z)));
        EXPECT_TRUE(Near(hit.normal, V(0, 0, 1))) << "the polygon's own normal";
        EXPECT_EQ(hit.node, 0xEEEEEEEEu) << "node is not written";
        float radius = 0.0f;
        ZtVectorQNGL center;
        APCollisionModelGetCullingInfo(img.Model(), nullptr, &center, &radius);
        // The hit carries the whole model's culling sphere, so it is compared with the one asked
        // for without a placement.
        EXPECT_FLOAT_EQ(hit.cullingradius, radius);
        EXPECT_TRUE(Near(hit.cullingcenter, center));
    }
}

TEST(APCollisionModelLine, TwoSidedMeshIsHitFromBehindButNotAlongItsPlane)
{
    Image img(Write({Facing({{0.0f, 4}}, true)}));
    ASSERT_TRUE(img.Resolve());
    // A two-sided plane may be crossed from either side, and the flag tells which: 1 from the
    // front, 0 from behind. Rays parallel to the plane miss even when they lie in it, and a plane
    // behind the start does not count.
    const struct {
        const char* name;
        PxCollisionLine ray;
        bool hit;
        uint32_t flag;
    } cases[] = {
        {"from the front", {V(0, 0, 5), V(0, 0, -1)}, true, 1},
        {"from behind", {V(0, 0, -5), V(0, 0, 1)}, true, 0},
        {"parallel, below the plane", {V(-5, 0, -1), V(1, 0, 0)}, false, 0},
        {"parallel, in the plane", {V(-5, 0, 0), V(1, 0, 0)}, false, 0},
        {"pointing away", {V(0, 0, 5), V(0, 0, 1)}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAPCollisionHit hit;
        ASSERT_EQ(APCollisionLineVsModel(&c.ray, img.Model(), nullptr, &hit), c.hit ? 1 : 0);
        EXPECT_EQ(APCollisionLineVsModelZTest(&c.ray, img.Model(), nullptr, nullptr), c.hit ? 1 : 0);
        if (c.hit) {
            EXPECT_EQ(hit.flag, c.flag);
        }
    }
}

TEST(APCollisionModelLine, RayStartingOnAOneSidedPlaneHitsAtItsStart)
{
    Image img(Write({Facing({{0.0f, 4}})}));
    ASSERT_TRUE(img.Resolve());
    // The start lies in the plane and inside the triangle, so the hit is at distance zero and must
    // still count.
    const PxCollisionLine ray = {V(1, 1, 0), V(0, 0, -1)};
    SAPCollisionHit hit;
    ASSERT_TRUE(APCollisionLineVsModel(&ray, img.Model(), nullptr, &hit));
    EXPECT_TRUE(Near(hit.position, V(1, 1, 0)));
}

TEST(APCollisionModelLine, HitStaysInTheModelFrame)
{
    Image img(Write({Facing({{0.0f, 4}})}));
    ASSERT_TRUE(img.Resolve());
    SAPCollisionOffset offset;
    const PxVector at(10, 0, 0);
    // Places the model at x = 10. The ray at x = 11 then meets it at x = 1 in its own frame, and
    // the hit is reported there, not at 11.
    APCollisionSetOffset(&offset, &at);
    const PxCollisionLine ray = {V(11, 0, 5), V(0, 0, -1)};
    SAPCollisionHit hit;
    ASSERT_TRUE(APCollisionLineVsModelZTest(&ray, img.Model(), &offset, &hit));
    EXPECT_TRUE(Near(hit.position, V(1, 0, 0)));
    // Without the placement the same ray lies beside the model.
    EXPECT_FALSE(APCollisionLineVsModelZTest(&ray, img.Model(), nullptr, nullptr));
    // A record with no placement bits leaves its matrices as they are.
    offset.flag = 0;
    // The 5 is a marker that a query rebuilding the matrices would overwrite. With the flag
    // cleared the model counts as unplaced, so the ray at x = 11 misses again.
    offset.matrix.m[0] = 5.0f;
    EXPECT_FALSE(APCollisionLineVsModel(&ray, img.Model(), &offset, nullptr));
    EXPECT_FLOAT_EQ(offset.matrix.m[0], 5.0f);
}

TEST(APCollisionModelLine, UnpaddedMeshTable)
{
    Image img(Write({Facing({{0.0f, 4}}), Facing({{1.0f, 5}})}, false));
    ASSERT_TRUE(img.Resolve());
    const PxCollisionLine ray = {V(0, 0, 5), V(0, 0, -1)};
    SAPCollisionHit hit;
    ASSERT_TRUE(APCollisionLineVsModelZTest(&ray, img.Model(), nullptr, &hit));
    // Mesh 1 at z 1 is nearer than mesh 0 at z 0, so the right answer depends on reading the
    // second entry of the unpadded table.
    EXPECT_EQ(hit.mesh, 1u);
}

// ---- segments ------------------------------------------------------------------

TEST(APCollisionModelSegment, FirstNearestAndEnds)
{
    Image stack(Stack());
    Image one(Write({Facing({{0.0f, 4}})}));
    Image two(Write({Facing({{0.0f, 4}}, true)}));
    ASSERT_TRUE(stack.Resolve() && one.Resolve() && two.Resolve());
    using SegmentQuery = PxBool (*)(const SAPCollisionSegment*, const SAPCollisionModel*, SAPCollisionOffset*,
                                    SAPCollisionHit*);
    const SegmentQuery first = APCollisionSegmentVsModel, nearest = APCollisionSegmentVsModelZTest;
    // The end of a segment counts on a one-sided plane but not on a two-sided one, as the two
    // cases ending at z 0 show. A segment of zero length finds nothing even when it lies on the
    // plane. The one that stops at z 5 ends above the highest plane, at 4.
    const struct {
        const char* name;
        SegmentQuery query;
        // A reference, not a copy: views are looked up by the image's address, and a copy would
        // have a buffer of its own that was never resolved.
        Image& img;
        SAPCollisionSegment seg;
        bool hit;
        uint32_t mesh, flag;
        float z;
    } cases[] = {
        {"first through the stack", first, stack, {V(1, 0, 10), V(1, 0, -10)}, true, 0, 1, 0.0f},
        {"nearest through the stack", nearest, stack, {V(1, 0, 10), V(1, 0, -10)}, true, 1, 1, 4.0f},
        {"stops short of the stack", nearest, stack, {V(1, 0, 10), V(1, 0, 5)}, false, 0, 0, 0.0f},
        {"from behind, one-sided", first, one, {V(0, 0, -5), V(0, 0, 5)}, false, 0, 0, 0.0f},
        {"end on a one-sided plane", first, one, {V(0, 0, 5), V(0, 0, 0)}, true, 0, 1, 0.0f},
        {"end on a two-sided plane", first, two, {V(0, 0, 5), V(0, 0, 0)}, false, 0, 0, 0.0f},
        {"two-sided from behind", first, two, {V(0, 0, -5), V(0, 0, 5)}, true, 0, 0, 0.0f},
        {"two-sided nearest from the front", nearest, two, {V(0, 0, 5), V(0, 0, -5)}, true, 0, 1, 0.0f},
        {"two-sided nearest from behind", nearest, two, {V(0, 0, -5), V(0, 0, 5)}, true, 0, 0, 0.0f},
        {"zero length", first, one, {V(0, 0, 0), V(0, 0, 0)}, false, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAPCollisionHit hit;
        ASSERT_EQ(c.query(&c.seg, c.img.Model(), nullptr, &hit), c.hit ? 1 : 0);
        if (!c.hit) continue;
        EXPECT_EQ(hit.mesh, c.mesh);
        EXPECT_EQ(hit.flag, c.flag);
        EXPECT_NEAR(hit.position.z, c.z, 1e-5f);
    }
}

// ---- volume, sphere, culling ---------------------------------------------------

namespace {
// A point, the mesh asked about, and whether the point lies in its volume.
struct VolumeCase {
    const char* name;
    PxVector point;
    unsigned mesh;
    bool inside;
};
}  // namespace

TEST(APCollisionModel, PointInVolume)
{
    // The cube is mesh 1, so a query that ignored the mesh index would test against the lone plane
    // instead. With two meshes, index 2 in the cases is the first one past the end.
    Image img(Write({Facing({{5.0f, 1}}), Cube(1.0f, 70)}));
    ASSERT_TRUE(img.Resolve());
    const VolumeCase cases[] = {
        {"centre", V(0, 0, 0), 1, true},
        {"on a face", V(1, 0.5f, 0), 1, true},
        {"outside", V(1.01f, 0, 0), 1, false},
        {"mesh index past the count", V(0, 0, 0), 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 999 is used by no polygon; finding it afterwards shows that a point outside leaves the
        // material unwritten.
        unsigned material = 999;
        EXPECT_EQ(APCollisionMeshCheckInVolume(&c.point, img.Model(), c.mesh, nullptr, &material), c.inside ? 1 : 0);
        EXPECT_EQ(material, c.inside ? 70u : 999u);
    }
    SAPCollisionOffset offset;
    const PxVector at(0, 50, 0);
    APCollisionSetOffset(&offset, &at);
    // With the cube moved to y = 50 this point is (0.5, 0.5, 0) in the model frame, which is
    // inside. Passing null for the material is allowed.
    const PxVector moved(0.5f, 50.5f, 0);
    EXPECT_TRUE(APCollisionMeshCheckInVolume(&moved, img.Model(), 1, &offset, nullptr));
}

// A plane that cannot place a point (a NaN in the image or in the point) puts
// it outside: a broken face opens no side of the volume, and a mesh with one
// holds no point at all.
TEST(APCollisionModel, APointNoPlaneCanPlaceIsOutside)
{
    Image img(Write({Facing({{5.0f, 1}}), Cube(1.0f, 70)}));
    // The second table entry leads to the record of mesh 1, whose field at +32 leads to the plane
    // distances, one float per polygon.
    const uint32_t mesh1 = img.Word(32 + 4), distance = img.Word(mesh1 + 32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t bits;
    std::memcpy(&bits, &nan, 4);
    img.SetWord(distance + 4 * 8, bits);   // the two triangles of the face x = +1
    img.SetWord(distance + 4 * 9, bits);
    // The resolve accepts the NaN distances, so it falls to the volume query to handle them.
    ASSERT_TRUE(img.Resolve());
    // Comparisons with NaN are false, so a query that merely looked for a plane with the point in
    // front would let these points in. The point at x = 1.5 is behind the five sound faces, and
    // the broken one alone must keep it out. Mesh 0 is a single plane at z 5 facing +Z, so the
    // origin lies behind it and counts as inside.
    const VolumeCase cases[] = {
        {"centre", V(0, 0, 0), 1, false},
        {"beyond the broken face", V(1.5f, 0, 0), 1, false},
        {"beyond a sound face", V(-1.5f, 0, 0), 1, false},
        {"centre of the sound mesh", V(0, 0, 0), 0, true},
        {"NaN point in the sound mesh", V(nan, nan, nan), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(APCollisionMeshCheckInVolume(&c.point, img.Model(), c.mesh, nullptr, nullptr), c.inside ? 1 : 0);
    }
}

TEST(APCollisionModel, SphereTouchesPolygons)
{
    Image img(Write({Facing({{0.0f, 1}})}));
    ASSERT_TRUE(img.Resolve());
    // The bottom edge is at y = -10. A sphere of radius 1 centred at -10.5 reaches up to -9.5 and
    // crosses it; one at -11.5 stops at -10.5. Above the triangle, the centre at 1.5 leaves a gap
    // of 0.5.
    const struct {
        const char* name;
        PxVector center;
        float radius;
        bool touch;
    } cases[] = {
        {"centre on the triangle, tiny radius", V(0, 0, 0), 0.001f, true},
        {"above the triangle within reach", V(0, 0, 0.5f), 1.0f, true},
        {"above the triangle out of reach", V(0, 0, 1.5f), 1.0f, false},
        {"beside the bottom edge, crossing it", V(0, -10.5f, 0), 1.0f, true},
        {"beside the bottom edge, short of it", V(0, -11.5f, 0), 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(APCollisionSphereVsModel(&c.center, c.radius, img.Model(), nullptr), c.touch ? 1 : 0);
    }
}

TEST(APCollisionModel, Culling)
{
    // Mesh 0 around (0, 0, 0); mesh 1 far off at z 100.
    Image img(Write({Cube(1.0f, 1), Facing({{100.0f, 2}})}));
    ASSERT_TRUE(img.Resolve());
    SAPCollisionOffset offset;
    const PxVector at(0, 20, 0);
    APCollisionSetOffset(&offset, &at);
    ZtVectorQNGL center, local;
    float radius = 0.0f, localRadius = 0.0f;
    ASSERT_TRUE(APCollisionModelGetCullingInfo(img.Model(), &offset, &center, &radius));
    ASSERT_TRUE(APCollisionModelGetCullingInfo(img.Model(), nullptr, &local, &localRadius));
    EXPECT_TRUE(Near(center, V(local.x, local.y + 20, local.z)));
    // The placement is a pure translation, so the centre moves by 20 in y and the radius stays the
    // same.
    EXPECT_FLOAT_EQ(radius, localRadius);
    // The model reaches from the cube's face at z -1 to the plane at z 100, a span of 101, so a
    // sphere around both needs a radius of at least 50.5.
    EXPECT_GT(radius, 50.0f);

    const PxCollisionLine through = {V(0, 20, -200), V(0, 0, 1)}, wide = {V(500, 20, 0), V(0, 0, 1)};
    EXPECT_TRUE(APCollisionModelCheckCulling(img.Model(), &offset, &through));
    EXPECT_FALSE(APCollisionModelCheckCulling(img.Model(), &offset, &wide));
    // The cube's corners are about 1.73 from its centre, so a sphere of radius 1 at distance 2.5
    // is still within reach, 2.73 in total. The second point is 50 away in z from both the cube's
    // centre and the far plane, though still inside the sphere around the whole model.
    const PxVector nearCube(0, 22.5f, 0), between(0, 20, 50);
    EXPECT_TRUE(APCollisionModelCheckCulling(img.Model(), &offset, &nearCube, 1.0f));
    EXPECT_FALSE(APCollisionModelCheckCulling(img.Model(), &offset, &between, 1.0f))
        << "inside the model's sphere but near no mesh's";
}

TEST(APCollisionModel, FarthestVertexFromAPlane)
{
    Image img(Write({Cube(1.0f, 1)}));
    ASSERT_TRUE(img.Resolve());
    // `up` has length 2, so the query must cope with a normal that is not of unit length. Four
    // corners tie at y = 1, and corner 2 comes first in the vertex array.
    const PxVector origin(0, 0, 0), up(0, 2, 0), high(0, 5, 0);
    ZtVectorQNGL vertex(9, 9, 9);
    ASSERT_TRUE(APCollisionModelGetMostFarVertexFromPlane(&origin, &up, img.Model(), nullptr, &vertex));
    EXPECT_TRUE(Near(vertex, V(1, 1, -1))) << "the first of the four top corners";
    // Puts the marker back, so that a vertex left from the first call cannot pass for an untouched
    // one. No corner lies in front of the plane at y = 5, hence the failure.
    vertex = V(9, 9, 9);
    EXPECT_FALSE(APCollisionModelGetMostFarVertexFromPlane(&high, &up, img.Model(), nullptr, &vertex));
    EXPECT_TRUE(Near(vertex, V(9, 9, 9)));
}

TEST(APCollisionModel, WalkStatistics)
{
    Image img(Write({Facing({{0.0f, 1}, {1.0f, 2}, {2.0f, 3}}), Facing({{50.0f, 4}}, false)}));
    ASSERT_TRUE(img.Resolve());
    unsigned meshes = 9, polygons = 9;
    const PxCollisionLine down = {V(0, 0, 10), V(0, 0, -1)};
    APCollisionLineVsModelGetInfo(&down, img.Model(), nullptr, &meshes, &polygons);
    EXPECT_EQ(meshes, 1u);
    EXPECT_EQ(polygons, 1u) << "the walk stops at the first hit";
    // The nearest query cannot stop at a hit: it goes through the three polygons of mesh 0 and the
    // one of mesh 1, 3 + 1 = 4. Mesh 1 is counted although it lies at z 50, behind the ray's start
    // at z 10.
    APCollisionLineVsModelZTestGetInfo(&down, img.Model(), nullptr, &meshes, &polygons);
    EXPECT_EQ(meshes, 2u);
    EXPECT_EQ(polygons, 4u);
    const PxCollisionLine away = {V(300, 300, 300), V(1, 0, 0)};
    APCollisionLineVsModelGetInfo(&away, img.Model(), nullptr, &meshes, &polygons);
    // The counts must be written as zero even when no mesh is entered; values left over from the
    // call before would read 2 and 4.
    EXPECT_EQ(meshes, 0u);
    EXPECT_EQ(polygons, 0u);
}
