// The sample data tree's movie and sound files.
#include "MkfsMedia.h"

#include "KitArchiveWriter.h"
#include "KitMediaWriter.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Put(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec || !kitmedia::WriteFile(path.string(), bytes)) {
        fprintf(stderr, "shooter_mkfs: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A sound-effect pack: one chunk (16-byte header) holding a cue sheet of
// `count` cues, numbered from 0, half a second each.
std::vector<uint8_t> Pack(uint32_t count)
{
    std::vector<kitmedia::Cue> cues;
    for (uint32_t i = 0; i < count; ++i) cues.push_back({i, 500});
    const std::vector<uint8_t> sheet = kitmedia::BuildCueSheet(cues);
    std::vector<uint8_t> out(16 + sheet.size());
    const uint8_t tag[4] = {'C', 'U', 'E', 'S'};
    const uint32_t size = uint32_t(sheet.size()), head = 16;
    memcpy(out.data(), tag, 4);
    memcpy(out.data() + 4, &size, 4);
    memcpy(out.data() + 8, &head, 4);
    memcpy(out.data() + 16, sheet.data(), sheet.size());
    return out;
}

// An archive of `count` streams: music loops over its second half, voices play once.
std::vector<uint8_t> Streams(uint32_t count, uint32_t seconds, bool loop)
{
    std::vector<std::vector<uint8_t>> files;
    for (uint32_t i = 0; i < count; ++i) {
        kitmedia::Stream s;
        s.sampleCount = 48000 * seconds;
        if (loop) {
            s.loopStart = s.sampleCount / 2;
            s.loopEnd = s.sampleCount;
        }
        files.push_back(kitmedia::BuildStream(s));
    }
    return kitarchive::Build(files);
}

}  // namespace

bool MkfsWriteMedia(const fs::path& root)
{
    kitmedia::Movie movie;   // 720 × 416, 30 frames a second
    movie.frameCount = 90;
    bool ok = Put(root / "sfd" / "mov_adv_010_advertize.sfd", kitmedia::BuildMovie(movie));
    ok = ok && Put(root / "bgm" / "bgm.afs", Streams(30, 20, true));
    ok = ok && Put(root / "bgm" / "voice.afs", Streams(516, 2, false));
    for (const char* name : {"System.cbc", "Common.cbc", "Stage_1.cbc", "Stage_2.cbc", "Stage_3.cbc", "Stage_4.cbc",
                             "Stage_5.cbc"}) {
        ok = ok && Put(root / "se" / "harw" / name, Pack(256));
    }
    return ok;
}
