// Writer of the library's chunk files.
#include "qnBinFileWriter.h"
#include "Node/qnBinChunk.h"

qnBinFileWriter::qnBinFileWriter()
{
    // Offsets 0..7 are the writer's reserved bytes; 8..15 complete the first chunk header.
    const Uint8 pad[8] = {};
    m_w.Append(pad, sizeof pad);
}

std::vector<Uint8> qnBinFileWriter::Finish(const std::vector<Chunk>& chunks, const std::vector<Uint32>& pointerWords,
                                           Sint32 nChunk)
{
    // Chunk headers after the first go at the end of the records, in order.
    std::vector<Uint32> at;
    for (size_t i = 0; i < chunks.size(); ++i) {
        at.push_back(i == 0 ? 0 : m_w.AppendRecord(QNS_BINCNK_DATAHEADER{}));
    }
    const Uint32 qof0 = m_w.AppendRecord(QNS_BINCNK_QOF0HEADER{});
    for (Uint32 p : pointerWords) m_w.AppendRecord(p);
    const Uint32 end = m_w.AppendRecord(QNS_BINCNK_DATAHEADER{});
    auto tagOf = [](const char* t) { return qnBinTag(t[0], t[1], t[2], t[3]); };
    for (size_t i = 0; i < chunks.size(); ++i) {
        const Uint32 next = i + 1 < chunks.size() ? at[i + 1] : qof0;
        m_w.Patch(at[i], QNS_BINCNK_DATAHEADER{tagOf(chunks[i].tag), Sint32(next - at[i] - 8),
                                               Sint32(chunks[i].ofsMainData), 0});
    }
    if (chunks.empty()) m_w.Patch(0, QNS_BINCNK_DATAHEADER{QNBIN_TAG_QEND, 8, 0, 0});
    m_w.Patch(qof0, QNS_BINCNK_QOF0HEADER{QNBIN_TAG_QOF0, Sint32(end - qof0 - 8), Sint32(pointerWords.size()), 0});
    m_w.Patch(end, QNS_BINCNK_DATAHEADER{QNBIN_TAG_QEND, 8, 0, 0});
    const std::vector<Uint8>& data = m_w.Bytes();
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
