// Writer of stage files (".olvbin") and their script-name lists (".olvbri"),
// from a plain description or from a small text format:
//
//   version V001                       4 characters
//   script NAME                        appends NAME to the script-name list
//   block X Y Z QX QY QZ QW MODEL
//   object ID TYPE                     the following path lines belong to it
//   path                               a new move path of the last object
//   curve P0x P0y P0z ... P3z          12 floats, to the last path or route
//   label DIST POS                     path distance, curve position
//   posscript DIST POS SCRIPT ID       SCRIPT: index into the name list
//   timescript SCRIPT FRAME ID         to the last path, or the last route
//   route                              a new route
//   key FRAME DIST POS FOVY ASPECT NEAR FAR QX QY QZ QW PB1 PB2 DB1 DB2 LOOKAT
//
// '#' starts a comment; blank lines are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OlvCurve {
    float p[12];   // P0..P3, each x, y, z
};

struct OlvKey {
    uint32_t frame;
    float    dist, pos;
    float    fovy, aspect, nearClip, farClip;
    float    q[4];          // x, y, z, w
    float    posBias1, posBias2, dirBias1, dirBias2;
    int32_t  lookAtTangent;
};

struct OlvTimeScript {
    int32_t  script;   // index into the name list
    uint32_t frame;
    uint32_t id;
};

struct OlvPosScript {
    float    dist, pos;
    int32_t  script;
    uint32_t id;
};

struct OlvLabel {
    float dist, pos;
};

struct OlvPath {
    std::vector<OlvCurve>      curves;
    std::vector<OlvLabel>      labels;
    std::vector<OlvPosScript>  posScripts;
    std::vector<OlvTimeScript> timeScripts;
};

struct OlvObject {
    int32_t              id = 0, type = 0;
    std::vector<OlvPath> paths;
};

struct OlvBlock {
    float   pos[3];
    float   rot[4];
    int32_t model;
};

struct OlvRoute {
    std::vector<OlvCurve>      curves;
    std::vector<OlvKey>        keys;
    std::vector<OlvTimeScript> timeScripts;
};

struct OlvStage {
    std::string              version = "V001";
    std::vector<std::string> scripts;
    std::vector<OlvBlock>    blocks;
    std::vector<OlvObject>   objects;
    std::vector<OlvRoute>    routes;
};

// A curve from P0 to P3 with the inner points on the thirds: a straight line
// whose parameter runs at constant speed.
OlvCurve OlvStraightCurve(float x0, float y0, float z0, float x1, float y1, float z1);
// A camera key at frame 0 and distance 0 looking along the curve's frame's
// +z (identity rotation), with the lens given and biases 0.
OlvKey OlvLensKey(float fovy, float aspect, float nearClip, float farClip);
// A route over one curve of the given length: the lens key at its start and
// a copy of it at its end, frames later.
OlvRoute OlvOneCurveRoute(const OlvCurve& curve, float length, uint32_t frames, const OlvKey& lens);

std::vector<uint8_t> OlvWriteStage(const OlvStage& stage);
// Names longer than 127 bytes cannot be written: false.
bool OlvWriteScriptNames(const std::vector<std::string>& names, std::vector<uint8_t>* out);

struct OlvParseResult {
    bool        ok = false;
    OlvStage    stage;
    std::string error;   // "line N: message" when not ok
};
OlvParseResult OlvParse(const std::string& text);

// Writes STAGE and the list beside it (the name with its last 3 characters
// replaced by "bri"); false with a message on standard error.
bool OlvWriteFiles(const OlvStage& stage, const std::string& stagePath);
