// Writers of the kit stand-in's own media files (layouts in KitFormats.h):
// streams and in-memory stream indexes, cue sheets, movies.
#pragma once
#include "KitFormats.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kitmedia {

struct Stream {
    uint16_t channels = 2;
    uint32_t sampleRate = 48000;
    uint32_t sampleCount = 48000;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;   // 0: no loop points, a loop plays the whole stream
    uint16_t tracks = 1;
};
std::vector<uint8_t> BuildStream(const Stream& s);
std::vector<uint8_t> BuildStreamIndex(const std::vector<Stream>& streams);

struct Cue {
    uint32_t cueId;
    uint32_t durationMs;
    uint16_t parts = 0;
    uint16_t loop = 0;
};
std::vector<uint8_t> BuildCueSheet(const std::vector<Cue>& cues);

struct Movie {
    uint16_t ftype = 1;
    uint16_t width = 720;
    uint16_t height = 416;
    uint32_t fps1000 = 30000;
    uint32_t frameCount = 30;
    uint16_t audioChannels = 1;
    uint16_t videoChannels = 1;
    uint32_t audioRate = 48000;
    uint16_t audioNch = 2;
    uint16_t fxtype = 17;
    uint32_t aveBps = 4000000;
    uint32_t seed = 0x00A05A11;
};
// The 40-byte header in the 20480-byte head the header parser reads, which
// ends with its end tag.
std::vector<uint8_t> BuildMovie(const Movie& m);

// Writes bytes to a file; false when it cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace kitmedia
