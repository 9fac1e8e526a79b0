// Key logging and replay of the debug configuration ("-KEYLOG", "-REPLAY"):
// the recorder appends, for every in-game frame, one record per player to a
// file named after the date and time; the player reads "./replay/replay.dat"
// back into one list per player and hands out one record per player a frame.
//
// File: a plain sequence of 57-byte records, no header: frame number (64-bit
// little-endian), player id (one byte, 0 or 1), the 48-byte input.
#pragma once
#include "PlayerMax.h"
#include "PxTypes.h"

#include <cstddef>
#include <string>
#include <vector>

// One player's input of one frame, as the gun manager keeps it (48 bytes).
struct InputData {
    PxSint32  Kind;        // 0 light gun, 1 mouse, 2 pad, 3 random
    PxUint8   ShotX, ShotY;
    PxUint8   pad_[2];
    PxBool    ShotOn;
    PxBool    ReloadOn;
    PxBool    SWOn;
    PxBool    Swing;
    PxBool    YSwing;
    PxFloat32 SwingRate;
    PxBool    StartOn;
    PxBool    ShotPless;
    PxBool    StartPless;
    PxBool    SWPress;
};
static_assert(sizeof(InputData) == 48);
static_assert(offsetof(InputData, ShotOn) == 8 && offsetof(InputData, SwingRate) == 28 &&
              offsetof(InputData, SWPress) == 44);

constexpr size_t REPLAY_RECORD_SIZE = 8 + 1 + 48;

struct ReplayData {
    PxUint64  frameNo_;
    PxUint8   playerId_;
    InputData inputData_;
};

// Bytes of one file into records per player. A record cut short by the end is
// dropped, and a record of another player id is skipped; each is reported
// through the framework's error output. Returns the number of records kept.
size_t ReplayParse(const PxUint8* bytes, size_t size, std::vector<ReplayData> (&lists)[PLAYER_MAX],
                   const char* name);
// The 57 bytes of one record.
void ReplayEncode(PxUint64 frameNo, PxUint8 playerId, const InputData& input, PxUint8 (&out)[REPLAY_RECORD_SIZE]);

class Replay {
public:
    Replay() = default;

    void recordInit();   // names the recording after the local date and time
    // Appends one record (the frame counter, the id, the input); false when
    // the file cannot be opened.
    PxBool recordData(const InputData* input, unsigned char playerId);
    // Reads the whole replay file; false (nothing read) when it cannot be opened.
    PxBool playInit();
    InputData getInputData(unsigned char playerId);   // a cleared record past the end of the list
    PxBool isEnd() const;                              // both lists read to their end
    void nextStep();                                   // one record further each, the counter + 1

    const std::string& fileName() const { return fileName_; }
    PxUint64 frameCount() const { return frameCnt_; }
    // The file read by playInit; "./replay/replay.dat" unless a test points elsewhere.
    void setPlayFileName(const std::string& name) { playFileName_ = name; }

    PxUint32 replayMode_ = 0;
    std::vector<ReplayData> replayDataVec_[PLAYER_MAX];
    PxUint64 frameCnt_ = 0;
    size_t currentIter_[PLAYER_MAX] = {};
    std::string fileName_;

private:
    std::string playFileName_ = "./replay/replay.dat";
};
