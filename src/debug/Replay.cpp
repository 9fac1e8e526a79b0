// The replay file's reader and writer, and the recorder and player.
#include "Replay.h"

#include "PxError.h"
#include "PxFile.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Stores player input as fixed-size little-endian records and plays it back one step at a time.
// For recording, recordInit picks the file name, recordData appends one record per call and
// nextStep advances the frame number written into them. For playback, playInit reads the whole
// file and ReplayParse sorts the records into one list per player; getInputData then reads at each
// player's cursor, nextStep moves the cursors and isEnd tells when all lists are used up. Playback
// goes by position in the list: the stored frame number is parsed but not consulted.
PxUint64 U64LE(const PxUint8* p)
{
    PxUint64 v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
PxUint32 U32LE(const PxUint8* p) { return PxUint32(p[0]) | PxUint32(p[1]) << 8 | PxUint32(p[2]) << 16 | PxUint32(p[3]) << 24; }
void PutU32LE(PxUint8* p, PxUint32 v)
{
    for (int i = 0; i < 4; ++i) p[i] = PxUint8(v >> (8 * i));
}

// The 48 bytes field by field, little-endian whatever the host.
InputData DecodeInput(const PxUint8* p)
{
    InputData in{};
    in.Kind = PxSint32(U32LE(p + 0));
    in.ShotX = p[4];
    in.ShotY = p[5];
    in.ShotOn = PxBool(U32LE(p + 8));
    in.ReloadOn = PxBool(U32LE(p + 12));
    in.SWOn = PxBool(U32LE(p + 16));
    in.Swing = PxBool(U32LE(p + 20));
    in.YSwing = PxBool(U32LE(p + 24));
    // The float travels as its bit pattern; memcpy moves the bits without a numeric conversion.
    const PxUint32 rate = U32LE(p + 28);
    std::memcpy(&in.SwingRate, &rate, 4);
    in.StartOn = PxBool(U32LE(p + 32));
    in.ShotPless = PxBool(U32LE(p + 36));
    in.StartPless = PxBool(U32LE(p + 40));
    in.SWPress = PxBool(U32LE(p + 44));
    return in;
}

}  // namespace

void ReplayEncode(PxUint64 frameNo, PxUint8 playerId, const InputData& in, PxUint8 (&out)[REPLAY_RECORD_SIZE])
{
    // Bytes 6 and 7 of the input block are written by no field, so this clearing is what makes
    // them 0 and equal inputs give equal records. The layout is 8 bytes of frame number, 1 of
    // player id and 48 of input, and must match DecodeInput.
    std::memset(out, 0, sizeof out);
    for (int i = 0; i < 8; ++i) out[i] = PxUint8(frameNo >> (8 * i));
    out[8] = playerId;
    PxUint8* p = out + 9;
    PutU32LE(p + 0, PxUint32(in.Kind));
    p[4] = in.ShotX;
    p[5] = in.ShotY;
    PutU32LE(p + 8, PxUint32(in.ShotOn));
    PutU32LE(p + 12, PxUint32(in.ReloadOn));
    PutU32LE(p + 16, PxUint32(in.SWOn));
    PutU32LE(p + 20, PxUint32(in.Swing));
    PutU32LE(p + 24, PxUint32(in.YSwing));
    PxUint32 rate = 0;
    std::memcpy(&rate, &in.SwingRate, 4);
    PutU32LE(p + 28, rate);
    PutU32LE(p + 32, PxUint32(in.StartOn));
    PutU32LE(p + 36, PxUint32(in.ShotPless));
    PutU32LE(p + 40, PxUint32(in.StartPless));
    PutU32LE(p + 44, PxUint32(in.SWPress));
}

size_t ReplayParse(const PxUint8* bytes, size_t size, std::vector<ReplayData> (&lists)[PLAYER_MAX], const char* name)
{
    for (auto& list : lists) list.clear();
    size_t kept = 0;
    size_t offset = 0;
    // The offset never passes size, so the unsigned subtraction cannot wrap. With 57-byte records,
    // 120 bytes give records at 0 and 57, and the last 6 are dropped.
    for (; size - offset >= REPLAY_RECORD_SIZE; offset += REPLAY_RECORD_SIZE) {
        const PxUint8* p = bytes + offset;
        const PxUint8 id = p[8];
        // The id comes from the file and indexes lists, so it is checked first. A bad record is
        // skipped whole and the next one still lines up.
        if (id >= PLAYER_MAX) {
            PxErrorPrint("replay: %s: record %zu has player id %u; skipped", name, offset / REPLAY_RECORD_SIZE,
                         unsigned(id));
            continue;
        }
        lists[id].push_back({U64LE(p), id, DecodeInput(p + 9)});
        ++kept;
    }
    if (offset < size) {
        PxErrorPrint("replay: %s ends inside a record; its last %zu bytes are dropped", name, size - offset);
    }
    return kept;
}

void Replay::recordInit()
{
    char name[256];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // strftime returns 0 when the result does not fit and leaves the buffer's contents
    // unspecified, so the name is emptied.
    if (std::strftime(name, sizeof name, "./replay/replay_%Y_%m%d_%H%M%S.dat", &local) == 0) name[0] = '\0';
    fileName_ = name;
}

PxBool Replay::recordData(const InputData* input, unsigned char playerId)
{
    // The file is opened and closed for each record, so no handle is held between frames.
    // recordInit must have set the name before.
    FILE* f = PxFileAppendRegular(fileName_.c_str());   // a pipe in its place would hold the game thread
    if (!f) return PX_FALSE;
    PxUint8 record[REPLAY_RECORD_SIZE];
    ReplayEncode(frameCnt_, playerId, *input, record);
    const bool ok = std::fwrite(record, 1, sizeof record, f) == sizeof record;
    std::fclose(f);
    return ok ? PX_TRUE : PX_FALSE;
}

PxBool Replay::playInit()
{
    // Cleared before the open, so a failed open leaves empty lists and isEnd true instead of an
    // earlier replay.
    for (auto& list : replayDataVec_) list.clear();
    for (size_t& it : currentIter_) it = 0;
    FILE* f = PxFileOpenRegular(playFileName_.c_str());   // a directory or a pipe is no replay
    if (!f) return PX_FALSE;
    std::vector<PxUint8> bytes;
    PxUint8 chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    ReplayParse(bytes.data(), bytes.size(), replayDataVec_, playFileName_.c_str());
    return PX_TRUE;
}

InputData Replay::getInputData(unsigned char playerId)
{
    if (playerId >= PLAYER_MAX) {
#if PX_DEBUG
        _pxErrorAssertStop("playerId < PLAYER_MAX", "debug/replay", 102);
#endif
        return InputData{};
    }
    const auto& list = replayDataVec_[playerId];
    const size_t at = currentIter_[playerId];
    // Reading does not move the cursor: repeated calls in one step return the same input. A player
    // whose list has run out gets a zeroed InputData while others play on.
    return at < list.size() ? list[at].inputData_ : InputData{};
}

PxBool Replay::isEnd() const
{
    for (int i = 0; i < PLAYER_MAX; ++i) {
        if (currentIter_[i] < replayDataVec_[i].size()) return PX_FALSE;
    }
    return PX_TRUE;
}

void Replay::nextStep()
{
    for (int i = 0; i < PLAYER_MAX; ++i) {
        // A cursor stops at its list's size, which is the state isEnd tests for.
        if (currentIter_[i] < replayDataVec_[i].size()) ++currentIter_[i];
    }
    ++frameCnt_;
}
