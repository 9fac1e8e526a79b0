// Stage files and script-name lists: every field read back from the writer,
// curve positions decoded and clamped, short and hostile files loading as
// empty stages, and the system-drive read with its name checks.
#include "KalvretData.h"
#include "KalvretFile.h"
#include "OlvWriter.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>

namespace {

// The values mostly differ from one another so that two fields swapped in reading would show. pos
// is separate from dist: its whole part picks a curve and its fraction the place on that curve.
OlvKey Key(uint32_t frame, float dist, float pos)
{
    OlvKey k{};
    k.frame = frame;
    k.dist = dist;
    k.pos = pos;
    k.fovy = 45;
    k.aspect = 1.5f;
    k.nearClip = 0.5f;
    k.farClip = 900;
    k.q[3] = 1;
    k.posBias1 = 0.25f;
    k.posBias2 = 0.75f;
    k.dirBias1 = 1;
    k.dirBias2 = 2;
    return k;
}

// The shared stage behind most tests here. EveryFieldReadsBack checks its numbers one by one, so a
// change to a value here needs the same change there.
OlvStage Sample()
{
    OlvStage st;
    st.version = "T042";
    // The last name is empty on purpose. The route's second time script uses index 2, which must
    // read back as an empty name and not as an index out of range.
    st.scripts = {"a.bribin", "dir/b.bribin", ""};
    st.blocks.push_back(OlvBlock{{1, 2, 3}, {0, 0, 0, 1}, 77});
    OlvObject obj;
    obj.id = 12;
    obj.type = 34;
    OlvPath path;
    // Three curves of length 10 end to end along +Z, so the valid curve positions run from 0 to 3.
    for (int i = 0; i < 3; ++i) path.curves.push_back(OlvStraightCurve(0, 0, float(10 * i), 0, 0, float(10 * i + 10)));
    // Each label is a distance and a curve position. 2.25 means curve 2 at t = 0.25; 3.0 and 7.5
    // are at or past the curve count and clamp to the end of curve 2; -0.5 clamps to the start of
    // curve 0.
    path.labels = {{0, 0}, {22.5f, 2.25f}, {30, 3.0f}, {31, 7.5f}, {1, -0.5f}};
    path.posScripts = {{12, 1.2f, 1, 900}};
    path.timeScripts = {{0, 60, 901}};
    obj.paths.push_back(path);
    // A path with nothing in it, placed after a full one, checks that empty lists are read as such
    // and the data behind them still lines up.
    obj.paths.push_back(OlvPath{});
    st.objects.push_back(obj);
    OlvRoute route;
    route.curves.push_back(OlvStraightCurve(0, 3, 0, 0, 3, 30));
    route.keys = {Key(0, 0, 0), Key(100, 30, 1.0f)};
    // Neither 0 nor 1, to show that any such non-zero value in the file may stand for true.
    route.keys[1].lookAtTangent = 5;
    route.timeScripts = {{1, 10, 7}, {2, 20, 8}};
    st.routes.push_back(route);
    return st;
}

std::vector<PxUint8> Bytes(const std::vector<uint8_t>& v) { return std::vector<PxUint8>(v.begin(), v.end()); }

// The loaded data together with the text printed during the load. LoadInto fills it in place
// through a reference.
struct Loaded {
    KalvretData_OLVBinFile data;
    std::string log;
};

// The function returns void because ASSERT_TRUE can only be used in such functions. When
// stageBytes is given it replaces the stage written from st, while the script-name list still
// comes from st; the damaged-file tests depend on this.
void LoadInto(Loaded& out, const OlvStage& st, const std::vector<PxUint8>* stageBytes = nullptr)
{
    std::vector<uint8_t> names;
    ASSERT_TRUE(OlvWriteScriptNames(st.scripts, &names));
    const std::vector<PxUint8> list = Bytes(names);
    const std::vector<PxUint8> stage = stageBytes ? *stageBytes : Bytes(OlvWriteStage(st));
    PxCaptureOutput capture;
    // No file is read here. The name serves the log lines, where the list's own errors appear
    // under t.olvbri.
    out.data.LoadBytes("t.olvbin", &list, &stage);
    out.log = capture.Text();
}

// Without capturing the output, for the death tests.
void LoadRaw(const OlvStage& st)
{
    std::vector<uint8_t> names;
    OlvWriteScriptNames(st.scripts, &names);
    const std::vector<PxUint8> list = Bytes(names), stage = Bytes(OlvWriteStage(st));
    KalvretData_OLVBinFile data;
    data.LoadBytes("t.olvbin", &list, &stage);
}

// True only if the version string is empty as well, which tells a refused file from a valid stage
// that merely has no content. Script names are not looked at, so tests that care check them
// separately.
bool IsEmpty(KalvretData_OLVBinFile& d)
{
    IAreaData* a = d.GetAreaData();
    return a->GetGeometoryData()->GetBlockDataNum() == 0 && a->GetObjectListData()->GetObjectDataNum() == 0 &&
           a->GetRouteListData()->GetRouteDataNum() == 0 && std::string(d.GetVersionString()).empty();
}

}  // namespace

TEST(KalvretData, EveryFieldReadsBack)
{
    Loaded l;
    LoadInto(l, Sample());
    KalvretData_OLVBinFile& d = l.data;
    EXPECT_STREQ(d.GetVersionString(), "T042");
    ASSERT_EQ(d.GetScriptNames().size(), 3u);
    EXPECT_EQ(d.GetScriptNames()[2], "");
    IAreaData* area = d.GetAreaData();
    const BlockData* block = area->GetGeometoryData()->GetBlockData(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->vPos_.z, 3.0f);
    EXPECT_EQ(block->qRot_.w, 1.0f);
    EXPECT_TRUE(block->XFileName_.empty());
    // The stage has one block, so index 1 is the first out of range and answers null; the route
    // list does the same below.
    EXPECT_EQ(area->GetGeometoryData()->GetBlockData(1), nullptr);

    const IObjectData* obj = area->GetObjectListData()->GetObjectData(0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetID(), 12);
    EXPECT_EQ(obj->GetType(), 34);
    ASSERT_EQ(obj->GetMovePathNum(), 2u);
    const IObjectMovePath* path = obj->GetMovePath(0);
    ASSERT_EQ(path->GetBezierCurveNum(), 3u);
    EXPECT_NEAR(path->GetBezierCurveLength(1), 10.0f, 1e-3f);
    EXPECT_EQ(path->GetBezierCurveLength(3), -1.0f);
    // The expected results of the five label positions in Sample, in the same order.
    struct Decoded {
        PxUint32 no;
        float t;
    } labels[] = {{0, 0.0f}, {2, 0.25f}, {2, 1.0f}, {2, 1.0f}, {0, 0.0f}};
    ASSERT_EQ(path->GetMovePathLabelNum(), 5u);
    for (PxUint32 i = 0; i < 5; ++i) {
        const ObjectMovePathLabel* lbl = path->GetMovePathLabel(i);
        EXPECT_EQ(lbl->BezNo_, labels[i].no) << i;
        EXPECT_FLOAT_EQ(lbl->BezT_, labels[i].t) << i;
        // The stored pointer must be the path's own curve of that number, so that number and
        // pointer never disagree.
        EXPECT_EQ(lbl->pBezCrv_, path->GetBezierCurve(labels[i].no)) << i;
    }
    const ObjectPositionScript* ps = path->GetObjectPositionScript(0);
    EXPECT_EQ(ps->ID_, 900u);
    EXPECT_EQ(ps->BezNo_, 1u);
    // Position 1.2 splits into curve 1 and t = 0.2. Taking the whole part off 1.2f leaves a small
    // rounding error, hence the tolerance.
    EXPECT_NEAR(ps->BezT_, 0.2f, 1e-6f);
    EXPECT_EQ(ps->ScriptFileName_, "dir/b.bribin");
    EXPECT_EQ(path->GetTimeScript(0)->TrgFrame_, 60u);
    EXPECT_EQ(path->GetTimeScript(0)->ScriptFileName_, "a.bribin");
    EXPECT_EQ(obj->GetMovePath(1)->GetBezierCurveNum(), 0u);

    IRouteListData* routes = area->GetRouteListData();
    ASSERT_EQ(routes->GetRouteDataNum(), 1u);
    EXPECT_EQ(routes->GetRouteData(1), nullptr);
    ICameraPathData* cam = routes->GetRouteData(0)->GetCameraPathData();
    ASSERT_EQ(cam->GetCameraControlPointNum(), 2u);
    const CameraControlPoint* k = cam->GetCameraControlPoint(1);
    EXPECT_EQ(k->TrgFrame_, 100u);
    EXPECT_EQ(k->BezDist_, 30.0f);
    // The key's position is 1.0 on a route with a single curve, so it clamps to curve 0 at t = 1
    // and does not name a curve 1.
    EXPECT_EQ(k->BezNo_, 0u);
    EXPECT_EQ(k->BezT_, 1.0f);
    EXPECT_EQ(k->CamInfo_.Aspect_, 1.5f);
    EXPECT_EQ(k->CamInfo_.FovY_, 45.0f);
    EXPECT_EQ(k->CamInfo_.NearClip_, 0.5f);
    EXPECT_EQ(k->CamInfo_.FarClip_, 900.0f);
    EXPECT_EQ(k->PosItpBias1_, 0.25f);
    EXPECT_EQ(k->PosItpBias2_, 0.75f);
    EXPECT_EQ(k->DirItpBias2_, 2.0f);
    EXPECT_TRUE(k->LookAtTangent_);
    EXPECT_FALSE(cam->GetCameraControlPoint(0)->LookAtTangent_);
    const IRouteTimeScriptListData* ts = routes->GetRouteData(0)->GetTimeScriptListData();
    ASSERT_EQ(ts->GetTimeScriptNum(), 2u);
    EXPECT_EQ(ts->GetTimeScript(1)->ID_, 8u);
    EXPECT_EQ(ts->GetTimeScript(1)->TrgFrame_, 20u);
    EXPECT_EQ(ts->GetTimeScript(1)->ScriptFileName_, "");
    // PX_DEBUG is used as an ordinary condition, so both branches are compiled in every build.
    // Without it a good load must print nothing at all.
    if (PX_DEBUG) {
        EXPECT_NE(l.log.find("KalvretPlayer/Geometory/GeometoryData("), std::string::npos);
        EXPECT_NE(l.log.find(")Model:1 2 3 0 0 0 1 77 \n"), std::string::npos);
        EXPECT_NE(l.log.find(")OBJECTID:12 TYPE:34\n"), std::string::npos);
        EXPECT_NE(l.log.find("KalvretPlayer/RouteTimeScript("), std::string::npos);
        EXPECT_NE(l.log.find(")RouteScript:1 dir/b.bribin Time:10\n"), std::string::npos);
    } else {
        EXPECT_EQ(l.log, "");
    }
}

TEST(KalvretData, PathWithoutCurvesClampsEveryPositionToNoCurve)
{
    OlvStage st;
    OlvObject obj;
    obj.paths.push_back(OlvPath{{}, {{0, 0.0f}, {5, 3.5f}}, {}, {}});
    st.objects.push_back(obj);
    Loaded l;
    LoadInto(l, st);
    const IObjectMovePath* path = l.data.GetAreaData()->GetObjectListData()->GetObjectData(0)->GetMovePath(0);
    for (PxUint32 i = 0; i < 2; ++i) {
        EXPECT_EQ(path->GetMovePathLabel(i)->pBezCrv_, nullptr);
        // With no curves, the last curve's number would be 0 - 1, which as an unsigned value is
        // 0xFFFFFFFF. Both 0.0 and 3.5 end up there with t = 1 and a null curve, so code that uses
        // a label must check the pointer.
        EXPECT_EQ(path->GetMovePathLabel(i)->BezNo_, 0xFFFFFFFFu);
        EXPECT_EQ(path->GetMovePathLabel(i)->BezT_, 1.0f);
    }
}

TEST(KalvretData, FiveBytesAndThreeEmptyCountsIsAnEmptyStageWithItsVersion)
{
    OlvStage st;
    st.version = "E001";
    Loaded l;
    LoadInto(l, st);
    EXPECT_STREQ(l.data.GetVersionString(), "E001");
    EXPECT_EQ(l.data.GetAreaData()->GetRouteListData()->GetRouteDataNum(), 0u);
    // The version takes 5 bytes and each of the three counts 4, so 5 + 12 = 17.
    EXPECT_EQ(OlvWriteStage(st).size(), 17u);
}

TEST(KalvretData, EveryTruncationLoadsAnEmptyStageWithALogLine)
{
    const std::vector<PxUint8> whole = Bytes(OlvWriteStage(Sample()));
    // Each proper prefix is tried, from no bytes to one byte short. Cuts behind the version must
    // drop the version too, since IsEmpty asks for an empty one: nothing read before the end is
    // kept.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<PxUint8> part(whole.begin(), whole.begin() + long(cut));
        Loaded l;
        LoadInto(l, Sample(), &part);
        EXPECT_TRUE(IsEmpty(l.data)) << cut;
        EXPECT_NE(l.log.find("t.olvbin : the stage file ends early"), std::string::npos) << cut;
    }
}

TEST(KalvretData, ACurveWithAPointThatIsNoFiniteNumberLoadsAnEmptyStage)
{
    // A move path's or a camera path's curve: its length would be no number
    // and every position on the path with it.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        bool route;
        // An index into the curve's twelve floats, four points of x, y and z: 11 is the z of the
        // last point and 5 the z of the second.
        int coordinate;
        float value;
    } cases[] = {{false, 0, nan}, {false, 11, inf}, {true, 5, -inf}, {true, 7, nan}, {false, 2, 3e38f}};
    for (const auto& c : cases) {
        OlvStage st = Sample();
        OlvCurve& curve = c.route ? st.routes[0].curves[0] : st.objects[0].paths[0].curves[1];
        curve.p[c.coordinate] = c.value;
        // Only the 3e38 case changes anything here. It sets the same axis of the next point to
        // -3e38; both numbers are finite, but their difference of 6e38 is beyond the float range,
        // so the length is not finite. The other cases write the value back unchanged.
        curve.p[(c.coordinate + 3) % 12] = c.value == 3e38f ? -3e38f : curve.p[(c.coordinate + 3) % 12];
        Loaded l;
        LoadInto(l, st);
        EXPECT_TRUE(IsEmpty(l.data)) << c.route << " " << c.coordinate;
        EXPECT_NE(l.log.find("t.olvbin : a curve of the stage file has a point or a length that is no finite number"),
                  std::string::npos)
            << l.log;
    }
}

TEST(KalvretData, CountsTheFileCannotHoldAreRefused)
{
    std::vector<PxUint8> bytes = Bytes(OlvWriteStage(Sample()));
    // Bytes 0 to 4 hold the version, so the block count starts at byte 5, lowest byte first.
    bytes[5] = 0xFF;   // block count 0x7FFFFFFF-ish: far more than the file holds
    bytes[6] = 0xFF;
    bytes[7] = 0xFF;
    bytes[8] = 0x7F;
    Loaded l;
    LoadInto(l, Sample(), &bytes);
    EXPECT_TRUE(IsEmpty(l.data));
    // A negative count is an empty list, and reading goes on.
    OlvStage st;
    std::vector<PxUint8> neg = Bytes(OlvWriteStage(st));
    // Four 0xFF bytes read as a signed count are -1.
    neg[5] = neg[6] = neg[7] = neg[8] = 0xFF;   // blocks -1
    Loaded n;
    LoadInto(n, st, &neg);
    // A version that is still there shows the load ran to its end, since a refused file would have
    // lost it.
    EXPECT_STREQ(n.data.GetVersionString(), "V001");
}

TEST(KalvretData, ScriptNameListRefusesNegativeLengthsAndShortFiles)
{
    const std::vector<PxUint8> stage = Bytes(OlvWriteStage(OlvStage{}));
    // A list is a four-byte count, then for each name a length byte and its characters. In the
    // second list the first name is complete, yet it is dropped along with the missing one.
    const std::vector<std::vector<PxUint8>> lists = {
        {1, 0, 0, 0, 0x80, 'a'},   // length byte -128
        {2, 0, 0, 0, 1, 'a'},       // second entry missing
        {1, 0, 0},                  // count cut short
    };
    for (const auto& list : lists) {
        KalvretData_OLVBinFile d;
        PxCaptureOutput capture;
        d.LoadBytes("t.olvbin", &list, &stage);
        EXPECT_TRUE(d.GetScriptNames().empty());
        EXPECT_NE(capture.Text().find("t.olvbri : the script-name list ends early"), std::string::npos);
    }
    // The list's name is the stage's name with only the ending changed, so the two files must lie
    // side by side.
    EXPECT_EQ(KalvretScriptListName("kalvret/st_1_0_1.olvbin"), "kalvret/st_1_0_1.olvbri");
}

class KalvretDataDeathTest : public ::testing::Test {
protected:
    void SetUp() override { _pxErrorSystemInit(); }
};

// Three names allow the indices 0 to 2, so 3 and -1 are the nearest values outside. Unlike a file
// that ends early, a wrong index stops the program instead of giving an empty stage.
TEST_F(KalvretDataDeathTest, ScriptIndexOutsideTheListStops)
{
    OlvStage st = Sample();
    st.routes[0].timeScripts.push_back({3, 30, 9});
    EXPECT_DEATH(LoadRaw(st), "Kalvret Player Assertion.*Script index 3 is outside the script-name list \\(3 names\\)");
    // A fresh sample takes away the first wrong index, so that the second check can only stop at
    // -1.
    st = Sample();
    st.routes[0].timeScripts[0].script = -1;
    EXPECT_DEATH(LoadRaw(st), "Script index -1 is outside");
}

TEST_F(KalvretDataDeathTest, CurvePositionOfMinusOneOrLessStops)
{
    OlvStage st = Sample();
    // The border of the clamp: -0.5 in Sample loads as the start of the path, while -1.0 stops at
    // the assertion.
    st.objects[0].paths[0].labels.push_back({0, -1.0f});
    EXPECT_DEATH(LoadRaw(st), "exp -> \\(GetBezierCurveNum\\(\\) <= BezT\\)");
}

namespace {

// "SYS+" over a temporary directory, host files.
class SystemDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/olvXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The library is set up first, then the server, and the drive is assigned last.
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (m_dir.string() + "/").c_str(), PXFS_TYPE_STDIO));
    }
    // The server is closed before the directory behind its drive is removed.
    void TearDown() override
    {
        PxFileServerFinish();
        std::filesystem::remove_all(m_dir);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories((m_dir / name).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of the statement and a
        // load right after sees the whole file.
        std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(SystemDrive, StageAndListLoadFromTheSystemDrive)
{
    const OlvStage st = Sample();
    std::vector<uint8_t> names;
    OlvWriteScriptNames(st.scripts, &names);
    Write("kalvret/s.olvbin", OlvWriteStage(st));
    Write("kalvret/s.olvbri", names);
    KalvretData_OLVBinFile d;
    PxCaptureOutput capture;
    // Only the stage is named; the list beside it is found through the changed ending.
    d.LoadFile("kalvret/s.olvbin");
    EXPECT_STREQ(d.GetVersionString(), "T042");
    EXPECT_EQ(d.GetScriptNames().size(), 3u);
    EXPECT_EQ(d.GetAreaData()->GetRouteListData()->GetRouteDataNum(), 1u);

    KalvretData_OLVBinFile missing;
    // A missing file is no reason to stop: the load returns and leaves an empty stage.
    missing.LoadFile("kalvret/none.olvbin");
    EXPECT_TRUE(IsEmpty(missing));
}

TEST_F(SystemDrive, NamesThatLeaveTheDriveAreRefused)
{
    Write("inside.bin", {1, 2, 3});
    std::vector<PxUint8> bytes;
    PxCaptureOutput capture;
    EXPECT_TRUE(KalvretReadSystemFile("inside.bin", bytes));
    EXPECT_EQ(bytes.size(), 3u);
    // The last name is built with its length of 11 so that the zero byte stays inside it; from a
    // plain literal the string would end after "in".
    const std::string bad[] = {"../inside.bin", "kalvret/../../inside.bin", "/etc/passwd", "", std::string("in\0side.bin", 11)};
    for (const std::string& name : bad) {
        EXPECT_FALSE(KalvretReadSystemFile(name, bytes)) << name;
        // At the first refused name the vector still holds the three bytes of the good read, so
        // this shows that a refusal also clears the output.
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_NE(capture.Text().find("../inside.bin : refused file name"), std::string::npos);
}

// A directory or a named pipe under a stage file's or its list's name is no
// file: the stage loads empty at once, nothing waits on the pipe.
TEST_F(SystemDrive, ADirectoryOrAPipeInPlaceOfAStageFileIsNoFile)
{
    std::filesystem::create_directories(m_dir / "kalvret/d.olvbin");
    std::filesystem::create_directories(m_dir / "kalvret/d.olvbri");
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here, so a loader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo((m_dir / "kalvret/p.olvbin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((m_dir / "kalvret/p.olvbri").c_str(), 0600), 0);
    for (const char* name : {"kalvret/d.olvbin", "kalvret/p.olvbin"}) {
        SCOPED_TRACE(name);
        KalvretData_OLVBinFile d;
        PxCaptureOutput capture;
        d.LoadFile(name);
        EXPECT_TRUE(IsEmpty(d));
        EXPECT_TRUE(d.GetScriptNames().empty());
    }
}

