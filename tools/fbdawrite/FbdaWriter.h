// Writer of effect data ("FBDA") and resource packs ("FBRS") from a model or
// from a text description. Both images are one chunk whose pointer fields
// hold offsets from its first byte, listed by a "POF0" chunk at its end
// (POF0Offset), as the effect runtime reads them.
//
// Text (one record a line, '#' comments, nesting by order: a record belongs to
// the latest record of the enclosing kind; key=value fields, unset ones 0
// unless said):
//   trunk  id flags start end(-1) param version
//   notice time p0 p1
//   branch id flags start end(-1) loop coord coordbranch node(-1) nodename
//          coordtype msg0 msg1 sort clip clipz
//   chain  flags coordtype index
//   leaf   id flags coordtype life(-1) lifemax(-1) sleep delay interval
//          genlife(-1) rate(100) num(1) nummax(-1) lodstart(-1) lodend(-1)
//          lodrate lodnum lodnummax(-1) msg0 msg1 clip znear zfar blend(3)
//          tocoordtarget tocoordtype tocoordnode attach modeltype
//          x0 y0 x1(1) y1(1) restype(8) tropctrl mdl mot tex
//   res    list=DMD|DMT|DMO|DTX|DSP|DCA|DCM|DSC|DSM|DLI|DLM|EXT index [extra]
//   momlist id flags coordtarget coordtype coordnode
//   mom    id switch start end(-1) flags params=w,w,[w,w],...
//          or, for a module with a named block (FbdaBlocks.h), p.NAME=value
//          fields over the block's defaults
//          or (name=TranslateGoal in place of id: the module table, FbdaMoms.h)
// A parameter word is a float when it has '.' or an exponent, an integer
// otherwise (0x hex allowed); [..] is a nested set (a pointer to its count
// and words). A pack line: "res tag=ABCD file=path|hex=.. vid=-1 virtual=0".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fbda {

using Bytes = std::vector<uint8_t>;

struct Param {
    uint32_t word = 0;
    std::vector<Param> set;  // non-empty or isSet: a nested set
    bool isSet = false;
};
inline Param Word(uint32_t w) { return Param{w, {}, false}; }
Param Float(float f);
inline Param Set(std::vector<Param> words) { return Param{0, std::move(words), true}; }

struct Mom {
    uint32_t flags = 0;
    int32_t  id = 0, switchId = 0;
    float    start = 0.0f, end = -1.0f;
    std::vector<Param> params;
};

struct MomList {
    uint32_t flags = 0;
    int32_t  id = 0;
    uint32_t coordTarget = 0, coordType = 0, coordNode = 0;
    std::vector<Mom> moms;
};

struct ResEntry {
    uint32_t index = 0, extra = 0;  // extra: DefaultAction / MotionElement of 8-byte entries
};

struct Leaf {
    uint32_t flags = 0;
    int32_t  id = 0;
    uint32_t coordType = 0;
    float    lifeMin = -1, lifeMax = -1, sleep = 0, delayMax = 0, genInterval = 0, genLifeTime = -1, genRate = 100,
          genNumMin = 1, genNumMax = -1, lodStart = -1, lodEnd = -1, lodRate = 0, lodNumMin = 0, lodNumMax = -1;
    int32_t  msg0 = 0, msg1 = 0;
    float    clip = 0, clipZNear = 0, clipZFar = 0;
    uint32_t blend = 3, toLeafCoordTarget = 0, toLeafCoordType = 0, toLeafCoordNode = 0, modelAttachIndex = 0;
    int32_t  modelType = 0;
    float    primX0 = 0, primY0 = 0, primX1 = 1, primY1 = 1;
    int32_t  resType = 8;
    uint32_t trOpCtrlFlag = 0, mdlNo = 0, motNo = 0, texNo = 0;
    // The four lists of the resource union in their order for resType (for a
    // model: DMD, DMT, DMO, DTX; a sprite DSP, DTX; a camera DCA, DCM; a
    // screen DSC, DSM; a light DLI, DLM; a primitive DTX; extra EXT).
    std::vector<ResEntry> lists[4];
    std::vector<MomList> momLists;
};

struct Chain {
    uint32_t flags = 0, coordType = 0, index = 0;
};

struct Branch {
    uint32_t flags = 1;
    int32_t  id = 0;
    float    clip = 0, clipZ = 0, start = 0, end = -1;
    uint32_t coordTarget = 0, coordBranchNo = 0;
    int32_t  coordNode = -1;
    std::string coordNodeName;  // empty: none
    uint32_t coordType = 0;
    int32_t  msg0 = 0, msg1 = 0, sortGroup = 0, loopNum = 0;
    std::vector<Chain> chains;
    std::vector<Leaf> leaves;
};

struct Notice {
    float   time = 0;
    int32_t p0 = 0, p1 = 0;
};

struct Trunk {
    uint32_t version = 0, flags = 0;
    int32_t  id = 0;
    float    clip = 0, clipZ = 0, start = 0, end = -1;
    uint32_t param = 0;
    bool     empty = false;  // an entry with no trunk chunk
    std::vector<Notice> notices;
    std::vector<Branch> branches;
};

struct Effect {
    uint32_t version = 0x77831B46;
    std::vector<Trunk> trunks;
};

struct Resource {
    Bytes   chunk;  // a whole chunk (header included); empty: no chunk
    int32_t virtualId = -1;
    bool    isVirtual = false;  // system flag 0x40 set on the chunk
};

Bytes Write(const Effect& effect);
Bytes WritePack(const std::vector<Resource>& resources, uint32_t version = 0x77831B46);
// A resource chunk of the tag holding data (its size word counts the header).
Bytes ResourceChunk(std::string_view tag, const Bytes& data);

// The text forms; nothing with the line and reason in *error.
std::optional<Effect> Parse(std::string_view text, std::string* error);
std::optional<std::vector<Resource>> ParsePack(std::string_view text, std::string* error);

}  // namespace fbda
