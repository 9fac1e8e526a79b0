// Writer of the library's chunk files: a "QHIF" header, the data area (the
// records of a qnImageWriter with a chunk header in front of each main
// record's chain), a "QOF0" list of every pointer word and the "QEND" chunk.
// Pointer words of the data area are offsets from the data start, as the
// records of qnImageWriter are offsets from its image start.
#pragma once
#include "qnImageWriter.h"

struct QNS_CAMERAPTR;
struct QNS_LIGHTPTR;

#include <vector>

class qnBinFileWriter {
public:
    qnBinFileWriter();   // reserves the data area's first 16 bytes for the first chunk
    qnImageWriter& Records() { return m_w; }
    // Chunks in file order: tag (four characters) and main-record offset.
    struct Chunk {
        const char* tag;
        Uint32 ofsMainData;
    };
    // The file; nChunk defaults to the chunk count. pointerWords lists the
    // data-area offsets written into "QOF0".
    std::vector<Uint8> Finish(const std::vector<Chunk>& chunks, const std::vector<Uint32>& pointerWords = {},
                              Sint32 nChunk = -1);

private:
    qnImageWriter m_w;
};

// Bank-ready files, as a data bank holds them: a model file of a texture-file
// list chunk "QHTL" (when given), the object chunk "QHOB" and a morph-target
// list chunk "QHMT" (when given); a motion file of one motion chunk (tag
// "QHMO" for a node motion, "QHMA" a material motion).
std::vector<Uint8> qnMakeModelBinFile(const QNS_OBJECT& obj, const QNS_TEXFILELIST* texFiles = nullptr,
                                      const QNS_MORPHTARGETLIST* targets = nullptr);
std::vector<Uint8> qnMakeMotionBinFile(const QNS_MOTION& mot, const char* tag = "QHMO");
// A camera file: the camera chunk "QHCA" (typed pointer and its record) and
// the camera-motion chunk "QHMC". A light file: "QHLI" and "QHML".
std::vector<Uint8> qnMakeCameraBinFile(const QNS_CAMERAPTR& cam, const QNS_MOTION& mot);
std::vector<Uint8> qnMakeLightBinFile(const QNS_LIGHTPTR& light, const QNS_MOTION& mot);

// The sample camera motion, frames 0..10 clamped, of a target/up-vector
// camera (eye (0, 0, 10), target the origin, up (0, 1, 0), fovy 0x2000,
// aspect 1, near 1, far 1000): eye x 0 -> 10 and target y 0 -> 5 (linear),
// aspect 2 throughout.
std::vector<Uint8> qnMakeSampleCameraMotionFile();
// A camera track, frames 0..endFrame clamped, of the same camera: eye and
// target x both run from 0 to endFrame (linear), so the camera at frame f
// stands at (f, 0, 10) looking along -Z.
std::vector<Uint8> qnMakeCameraTrackFile(Float endFrame);
// The sample light motion, frames 0..10 clamped, of a point light (colour
// (1, 0, 0, 1), intensity 1, at (0, 5, 0), fall-off 2..20): colour rgb
// (1, 0, 0) -> (0, 0, 1), position x 0 -> 10, intensity 1 -> 3 (linear).
std::vector<Uint8> qnMakeSampleLightMotionFile();

// A sample chunk file with one chunk per tag, in order, each with a record
// that tells it apart: chunk i of a motion kind has StartFrame i and EndFrame
// 10 + i; a "QHTL" list names one file "tex<i>.dds"; "QHOB" is the sample
// cube; "QHMT" the morph quad's targets; "QHQN" names node i "node<i>";
// "QHCA" a roll camera of Fovy i; "QHLI" a parallel light of User i. A tag
// of another kind gets a 16-byte record. nChunk as in Finish.
std::vector<Uint8> qnMakeSampleBinFile(const std::vector<const char*>& tags, Sint32 nChunk = -1);
