// Middleware kit stand-in: our own minimal media files. The players are
// silent, so a file carries only what the kit reports back: the stream's
// sample rate, channels, length and loop points, a cue sheet's durations,
// a movie's picture size, rate and length. All words little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

// Tags as the four bytes in reading order, read as a little-endian word.
constexpr uint32_t KitFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// ---- stream ("KSTM"): the header is the whole file; ADX and AIX players read it --
constexpr uint32_t KIT_STREAM_MAGIC = KitFourCC('K', 'S', 'T', 'M');
#pragma pack(push, 1)
struct KitStreamHeader {
    uint32_t magic;
    uint16_t version;      // 1
    uint16_t channels;     // 1..8
    uint32_t sampleRate;   // Hz, 1..192000
    uint32_t sampleCount;  // samples per channel
    uint32_t loopStart;    // samples
    uint32_t loopEnd;      // samples; 0 = the end
    uint16_t tracks;       // 1 for a plain stream, more for a multi-track one
    uint16_t reserved;
    uint32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(KitStreamHeader) == 32);
static_assert(offsetof(KitStreamHeader, sampleRate) == 8 && offsetof(KitStreamHeader, loopEnd) == 20);
static_assert(offsetof(KitStreamHeader, tracks) == 24);

// ---- in-memory stream index ("KSIX"): count, then {offset, size} per stream -------
constexpr uint32_t KIT_STREAM_INDEX_MAGIC = KitFourCC('K', 'S', 'I', 'X');
#pragma pack(push, 1)
struct KitStreamIndexHeader {
    uint32_t magic;
    uint32_t count;
};
struct KitStreamIndexEntry {
    uint32_t offset;   // from the start of the index
    uint32_t size;
};
#pragma pack(pop)
static_assert(sizeof(KitStreamIndexHeader) == 8 && sizeof(KitStreamIndexEntry) == 8);

// ---- cue sheet ("KCUE"): header, then one entry per cue --------------------------
constexpr uint32_t KIT_CUE_MAGIC = KitFourCC('K', 'C', 'U', 'E');
#pragma pack(push, 1)
struct KitCueSheetHeader {
    uint32_t magic;
    uint16_t version;   // 1
    uint16_t count;     // cue entries
};
struct KitCueEntry {
    uint32_t cueId;
    uint32_t durationMs;   // play length; the cue ends after it unless it loops
    uint16_t parts;        // parts of an interactive cue, 0 for a plain one
    uint16_t loop;         // 1: plays until stopped
};
#pragma pack(pop)
static_assert(sizeof(KitCueSheetHeader) == 8 && sizeof(KitCueEntry) == 12);

// ---- movie ("KSFD"): a header in a 20480-byte head; the frames are generated ----
constexpr uint32_t KIT_MOVIE_MAGIC = KitFourCC('K', 'S', 'F', 'D');
constexpr int32_t  KIT_MOVIE_HEAD_SIZE = 20480;   // the head the header parser wants
// The head ends with this tag in its last four bytes: a head cut short (a
// file of fewer bytes, read as whole zero-padded sectors) is not a movie.
constexpr uint32_t KIT_MOVIE_HEAD_END = KitFourCC('K', 'E', 'N', 'D');
#pragma pack(push, 1)
struct KitMovieHeader {
    uint32_t magic;
    uint16_t version;        // 1
    uint16_t ftype;          // 1 video and sound, 2 video stream, 3 video only, 5 transport stream
    uint16_t width;          // pixels, 16..4096
    uint16_t height;
    uint32_t fps1000;        // frames per second × 1000
    uint32_t frameCount;     // frames, at least 1
    uint16_t audioChannels;  // audio tracks (0 for video only)
    uint16_t videoChannels;  // video tracks, at least 1
    uint32_t audioRate;      // Hz
    uint16_t audioNch;       // channels per audio track
    uint16_t fxtype;         // composition the movie was made for
    uint32_t aveBps;
    uint32_t seed;           // picture pattern of the generated frames
};
#pragma pack(pop)
static_assert(sizeof(KitMovieHeader) == 40);
static_assert(offsetof(KitMovieHeader, fps1000) == 12 && offsetof(KitMovieHeader, seed) == 36);

// The generated picture: one byte per sample of each plane, from the pixel
// position in that plane, the frame number and the movie's seed. Tests and
// the kit compute frames the same way.
inline uint8_t KitMovieSampleY(uint32_t x, uint32_t y, uint32_t fno, uint32_t seed)
{
    return uint8_t(x + 2 * y + 3 * fno + seed);
}
inline uint8_t KitMovieSampleCb(uint32_t x, uint32_t y, uint32_t fno, uint32_t seed)
{
    return uint8_t(3 * x + y + 5 * fno + (seed >> 8));
}
inline uint8_t KitMovieSampleCr(uint32_t x, uint32_t y, uint32_t fno, uint32_t seed)
{
    return uint8_t(x + 5 * y + 7 * fno + (seed >> 16));
}
