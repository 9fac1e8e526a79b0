// Writers of the kit stand-in's media files.
#include "KitMediaWriter.h"

#include <cstdio>
#include <cstring>

namespace kitmedia {

namespace {

// Builds media files as byte vectors by filling the records of KitFormats.h and copying their
// memory to the end of the output. Append does this for headers and table entries alike, so field
// order, padding and byte order are those of the structs in memory. BuildStreamIndex reuses
// BuildStream for the blocks behind its table. The builders touch no disk; WriteFile saves a
// finished vector.
template <class T>
void Append(std::vector<uint8_t>& out, const T& record)
{
    const size_t at = out.size();
    out.resize(at + sizeof record);
    // T must be trivially copyable. memcpy is used because the end of out need not be aligned for
    // T.
    memcpy(out.data() + at, &record, sizeof record);
}

}  // namespace

// Records are written as laid out on this little-endian host.
std::vector<uint8_t> BuildStream(const Stream& s)
{
    // The braces zero the record, so a field not set below is written as 0.
    KitStreamHeader h{};
    h.magic = KIT_STREAM_MAGIC;
    h.version = 1;
    h.channels = s.channels;
    h.sampleRate = s.sampleRate;
    h.sampleCount = s.sampleCount;
    h.loopStart = s.loopStart;
    h.loopEnd = s.loopEnd;
    h.tracks = s.tracks;
    std::vector<uint8_t> out;
    Append(out, h);
    return out;
}

std::vector<uint8_t> BuildStreamIndex(const std::vector<Stream>& streams)
{
    std::vector<uint8_t> out;
    Append(out, KitStreamIndexHeader{KIT_STREAM_INDEX_MAGIC, uint32_t(streams.size())});
    // Offsets count from the start of the index. The first block lies behind the header and all
    // entries, and each further one sizeof(KitStreamHeader) later. This holds because BuildStream
    // returns exactly one header and the second loop appends the blocks in entry order.
    uint32_t at = uint32_t(sizeof(KitStreamIndexHeader) + sizeof(KitStreamIndexEntry) * streams.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        Append(out, KitStreamIndexEntry{at, uint32_t(sizeof(KitStreamHeader))});
        at += uint32_t(sizeof(KitStreamHeader));
    }
    for (const Stream& s : streams) {
        const std::vector<uint8_t> one = BuildStream(s);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

std::vector<uint8_t> BuildCueSheet(const std::vector<Cue>& cues)
{
    std::vector<uint8_t> out;
    // The count is narrowed to 16 bits, so a sheet can hold at most 65535 cues.
    Append(out, KitCueSheetHeader{KIT_CUE_MAGIC, 1, uint16_t(cues.size())});
    for (const Cue& c : cues) Append(out, KitCueEntry{c.cueId, c.durationMs, c.parts, c.loop});
    return out;
}

std::vector<uint8_t> BuildMovie(const Movie& m)
{
    KitMovieHeader h{};
    h.magic = KIT_MOVIE_MAGIC;
    h.version = 1;
    h.ftype = m.ftype;
    h.width = m.width;
    h.height = m.height;
    h.fps1000 = m.fps1000;
    h.frameCount = m.frameCount;
    h.audioChannels = m.audioChannels;
    h.videoChannels = m.videoChannels;
    h.audioRate = m.audioRate;
    h.audioNch = m.audioNch;
    h.fxtype = m.fxtype;
    h.aveBps = m.aveBps;
    h.seed = m.seed;
    std::vector<uint8_t> out;
    Append(out, h);
    // Zeros pad the header to the fixed head size first; the end tag then overwrites the last four
    // bytes, from 20476 in a head of 20480. Without the resize that copy would run past the
    // vector.
    out.resize(KIT_MOVIE_HEAD_SIZE, 0);
    memcpy(out.data() + KIT_MOVIE_HEAD_SIZE - 4, &KIT_MOVIE_HEAD_END, 4);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close, which may mean lost
    // buffered bytes, also gives false.
    return fclose(f) == 0 && ok;
}

}  // namespace kitmedia
