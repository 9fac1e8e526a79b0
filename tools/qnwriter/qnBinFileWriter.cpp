// Writer of the library's chunk files.
#include "qnBinFileWriter.h"
#include "Node/qnBinChunk.h"

// Builds chunk files in memory. Records are appended through Records(), each write giving the
// offset that becomes a chunk's main-data offset, and Finish then adds the chunk headers, the
// pointer-word list and the end chunk and copies it all behind a 32-byte file header. The
// constructor has to reserve its bytes before any record is written, because the first chunk
// header sits at offset 0 of the data. The functions below fill such a writer from objects,
// motions, cameras, lights or small sample records and return the finished bytes.
qnBinFileWriter::qnBinFileWriter()
{
    // Offsets 0..7 are the writer's reserved bytes; 8..15 complete the first chunk header.
    const Uint8 pad[8] = {};
    m_w.Append(pad, sizeof pad);
}

// Appends to the writer itself, so it is called once, after the last record; a second call would
// add another set of headers behind the first. Each tag needs at least four characters, since
// tagOf reads t[0] to t[3].
std::vector<Uint8> qnBinFileWriter::Finish(const std::vector<Chunk>& chunks, const std::vector<Uint32>& pointerWords,
                                           Sint32 nChunk)
{
    // Chunk headers after the first go at the end of the records, in order.
    std::vector<Uint32> at;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // The later headers are appended empty, because a chunk's length is known only when the
        // next header has its place.
        at.push_back(i == 0 ? 0 : m_w.AppendRecord(QNS_BINCNK_DATAHEADER{}));
    }
    const Uint32 qof0 = m_w.AppendRecord(QNS_BINCNK_QOF0HEADER{});
    for (Uint32 p : pointerWords) m_w.AppendRecord(p);
    const Uint32 end = m_w.AppendRecord(QNS_BINCNK_DATAHEADER{});
    auto tagOf = [](const char* t) { return qnBinTag(t[0], t[1], t[2], t[3]); };
    for (size_t i = 0; i < chunks.size(); ++i) {
        // A chunk's length leaves out its own tag and length words, hence the 8. The records all
        // precede the second header, so the first chunk spans them: with its next header at 400
        // its length is 392, and the later chunks only point back into that space.
        const Uint32 next = i + 1 < chunks.size() ? at[i + 1] : qof0;
        m_w.Patch(at[i], QNS_BINCNK_DATAHEADER{tagOf(chunks[i].tag), Sint32(next - at[i] - 8),
                                               Sint32(chunks[i].ofsMainData), 0});
    }
    // With no chunks the reserved header becomes the end chunk, so offset 0 still holds a valid
    // tag.
    if (chunks.empty()) m_w.Patch(0, QNS_BINCNK_DATAHEADER{QNBIN_TAG_QEND, 8, 0, 0});
    m_w.Patch(qof0, QNS_BINCNK_QOF0HEADER{QNBIN_TAG_QOF0, Sint32(end - qof0 - 8), Sint32(pointerWords.size()), 0});
    m_w.Patch(end, QNS_BINCNK_DATAHEADER{QNBIN_TAG_QEND, 8, 0, 0});
    const std::vector<Uint8>& data = m_w.Bytes();
    // 24 is the header without its tag and length; 32 is where the data starts in the file. With
    // qof0 at 400 the data is 400 bytes long and QOF0 stands at file offset 432. A nChunk of 0 or
    // more is written as given, even if it differs from the real count.
    QNS_BINCNK_FILEHEADER h{QNBIN_TAG_QHIF, 24, nChunk < 0 ? Sint32(chunks.size()) : nChunk, 32,
                            Sint32(qof0), Sint32(32 + qof0), Sint32(end - qof0), 1};
    std::vector<Uint8> file(sizeof h + data.size());
    std::memcpy(file.data(), &h, sizeof h);
    std::memcpy(file.data() + sizeof h, data.data(), data.size());
    return file;
}

std::vector<Uint8> qnMakeModelBinFile(const QNS_OBJECT& obj, const QNS_TEXFILELIST* texFiles,
                                      const QNS_MORPHTARGETLIST* targets)
{
    qnBinFileWriter f;
    std::vector<qnBinFileWriter::Chunk> chunks;
    if (texFiles) chunks.push_back({"QHTL", f.Records().WriteTexFileList(*texFiles)});
    chunks.push_back({"QHOB", f.Records().WriteObject(obj)});
    if (targets) chunks.push_back({"QHMT", f.Records().WriteMorphTargetList(*targets)});
    return f.Finish(chunks);
}

std::vector<Uint8> qnMakeMotionBinFile(const QNS_MOTION& mot, const char* tag)
{
    qnBinFileWriter f;
    const Uint32 off = f.Records().WriteMotion(mot);
    return f.Finish({{tag, off}});
}

#include "Camera/qnCamera.h"
#include "Light/qnLight.h"
#include "qnSampleModels.h"

#include <string>

std::vector<Uint8> qnMakeSampleBinFile(const std::vector<const char*>& tags, Sint32 nChunk)
{
    qnBinFileWriter f;
    qnImageWriter& w = f.Records();
    std::vector<qnBinFileWriter::Chunk> chunks;
    for (size_t i = 0; i < tags.size(); ++i) {
        const std::string t = tags[i];
        Uint32 off = 0;
        if (t == "QHOB") {
            off = w.WriteObject(qnMakeSampleCube()->obj);
        } else if (t == "QHTL") {
            const std::string name = "tex" + std::to_string(i) + ".dds";
            QNS_TEXFILE file{};
            file.Filename = const_cast<char*>(name.c_str());
            file.MinFilter = 5;
            QNS_TEXFILELIST list{1, &file};
            off = w.WriteTexFileList(list);
        } else if (t == "QHMO" || t == "QHMM" || t == "QHMA" || t == "QHMC" || t == "QHML") {
            QNS_MOTION m{};
            m.StartFrame = Float(i);
            m.EndFrame = Float(10 + i);
            off = w.WriteMotion(m);
        } else if (t == "QHMT") {
            off = w.WriteMorphTargetList(qnMakeSampleMorphQuad()->targets);
        } else if (t == "QHQN") {
            const std::string name = "node" + std::to_string(i);
            QNS_NODENAME n{Sint32(i), name.c_str()};
            QNS_NODENAMELIST list{QNE_NODENAME_SORTTYPE_INDEX, 1, &n};
            off = w.WriteNodeNameList(list);
        } else if (t == "QHCA") {
            QNS_CAMERA_TARGET_ROLL cam{};
            cam.Fovy = Angle32(i);
            // The chunk's main data is the pair of type and offset, so the record goes in first to
            // have an offset.
            const Uint32 rec = w.AppendRecord(cam);
            const Uint32 ptr[2] = {QNF_CAMERATYPE_TARGET_ROLL, rec};
            off = w.Append(ptr, sizeof ptr);
        } else if (t == "QHLI") {
            Uint32 light[9] = {Uint32(i)};   // a parallel light: User first
            const Uint32 rec = w.Append(light, sizeof light);
            const Uint32 ptr[2] = {1, rec};
            off = w.Append(ptr, sizeof ptr);
        } else {
            const Uint32 raw[4] = {Uint32(i), 0, 0, 0};
            off = w.Append(raw, sizeof raw);
        }
        chunks.push_back({tags[i], off});
    }
    return f.Finish(chunks, {}, nChunk);
}

namespace {
// The typed pointer chunk: its record, then (type, record offset).
Uint32 WriteTypedPointer(qnImageWriter& w, Uint32 type, const void* record, Uint32 size)
{
    const Uint32 rec = w.Append(record, size);
    const Uint32 ptr[2] = {type, rec};
    return w.Append(ptr, sizeof ptr);
}

// Copies size bytes from record, so the callers derive size from the same fType that describes the
// record; a type that does not fit the structure would copy the wrong length.
std::vector<Uint8> PointerAndMotionFile(const char* pointerTag, Uint32 type, const void* record, Uint32 size,
                                        const char* motionTag, const QNS_MOTION& mot)
{
    qnBinFileWriter f;
    const Uint32 ptr = WriteTypedPointer(f.Records(), type, record, size);
    const Uint32 m = f.Records().WriteMotion(mot);
    return f.Finish({{pointerTag, ptr}, {motionTag, m}});
}

// Describes exactly two keys over frames 0 to 10 and keeps only the pointer to them, so the key
// array must live until the motion is written.
QNS_SUBMOTION Linear(Uint32 channel, const void* keys, Sint32 keySize)
{
    return {channel, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 0, 0, 10, 0, 10, 2, keySize, keys};
}
}  // namespace

std::vector<Uint8> qnMakeCameraBinFile(const QNS_CAMERAPTR& cam, const QNS_MOTION& mot)
{
    return PointerAndMotionFile("QHCA", cam.fType, cam.pCamera, qnEstimateCameraBufferSize(cam.fType), "QHMC", mot);
}

std::vector<Uint8> qnMakeLightBinFile(const QNS_LIGHTPTR& light, const QNS_MOTION& mot)
{
    return PointerAndMotionFile("QHLI", light.fType, light.pLight, qnEstimateLightBufferSize(light.fType), "QHML",
                                mot);
}

std::vector<Uint8> qnMakeSampleCameraMotionFile()
{
    QNS_CAMERA_TARGET_UPVECTOR cam{};
    cam.Fovy = 0x2000;
    cam.Aspect = 1.0f;
    cam.ZNear = 1.0f;
    cam.ZFar = 1000.0f;
    cam.Position = {0, 0, 10};
    cam.Target = {0, 0, 0};
    cam.UpVector = {0, 1, 0};
    // A TRANSLATION_X key is a frame and one value, so it serves the target and aspect channels
    // too; the submotion's channel says what the value drives.
    const QNS_MOTION_KEY_TRANSLATION_X eyeX[2] = {{0, 0}, {10, 10}};
    const QNS_MOTION_KEY_TRANSLATION_X targetY[2] = {{0, 0}, {10, 5}};
    const QNS_MOTION_KEY_TRANSLATION_X aspect[2] = {{0, 2}, {10, 2}};
    QNS_SUBMOTION subs[3] = {
        Linear(QNF_SUBMOTION_TRANSLATION_X, eyeX, sizeof eyeX[0]),
        Linear(QNF_SUBMOTION_CAMERA_TARGET_Y, targetY, sizeof targetY[0]),
        Linear(QNF_SUBMOTION_CAMERA_ASPECT, aspect, sizeof aspect[0]),
    };
    const QNS_MOTION mot{QNF_MOTIONTYPE_CAMERA | QNF_MOTIONTYPE_CLAMP, 0, 10, 3, subs, 30, 0, 0};
    return qnMakeCameraBinFile({QNF_CAMERATYPE_TARGET_UPVECTOR, &cam}, mot);
}

std::vector<Uint8> qnMakeCameraTrackFile(Float endFrame)
{
    QNS_CAMERA_TARGET_UPVECTOR cam{};
    cam.Fovy = 0x2000;
    cam.Aspect = 1.0f;
    cam.ZNear = 1.0f;
    cam.ZFar = 1000.0f;
    cam.Position = {0, 0, 10};
    cam.Target = {0, 0, 0};
    cam.UpVector = {0, 1, 0};
    // Frame and value are the same number: with endFrame 120, frame 30 gives 120 * 30 / 120 = 30.
    // Eye and target share the keys and so keep their distance.
    const QNS_MOTION_KEY_TRANSLATION_X along[2] = {{0, 0}, {endFrame, endFrame}};
    QNS_SUBMOTION subs[2] = {
        Linear(QNF_SUBMOTION_TRANSLATION_X, along, sizeof along[0]),
        Linear(QNF_SUBMOTION_CAMERA_TARGET_X, along, sizeof along[0]),
    };
    // Linear sets both ends to 10, so the playing range and the key range are both moved to
    // endFrame.
    for (QNS_SUBMOTION& sub : subs) sub.EndFrame = sub.EndKeyFrame = endFrame;
    const QNS_MOTION mot{QNF_MOTIONTYPE_CAMERA | QNF_MOTIONTYPE_CLAMP, 0, endFrame, 2, subs, 60, 0, 0};
    return qnMakeCameraBinFile({QNF_CAMERATYPE_TARGET_UPVECTOR, &cam}, mot);
}

std::vector<Uint8> qnMakeSampleLightMotionFile()
{
    QNS_LIGHT_POINT light{};
    const QNS_RGBA red = {1, 0, 0, 1};
    const QNS_VECTOR pos = {0, 5, 0};
    qnSetUpPointLight(&light, &red, 1.0f, &pos, 2.0f, 20.0f);
    const QNS_MOTION_KEY_FLOAT3 colour[2] = {{0, {1, 0, 0}}, {10, {0, 0, 1}}};
    const QNS_MOTION_KEY_TRANSLATION_X posX[2] = {{0, 0}, {10, 10}};
    const QNS_MOTION_KEY_TRANSLATION_X intensity[2] = {{0, 1}, {10, 3}};
    QNS_SUBMOTION subs[3] = {
        Linear(0xE00000, colour, sizeof colour[0]),   // colour rgb
        Linear(QNF_SUBMOTION_TRANSLATION_X, posX, sizeof posX[0]),
        Linear(0x2000000, intensity, sizeof intensity[0]),   // intensity
    };
    const QNS_MOTION mot{QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP, 0, 10, 3, subs, 30, 0, 0};
    return qnMakeLightBinFile({QNF_LIGHTTYPE_POINT, &light}, mot);
}
