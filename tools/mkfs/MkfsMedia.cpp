// The sample data tree's movie and sound files, made from the sound table.
#include "MkfsMedia.h"

#include "KitArchiveWriter.h"
#include "sound/AfsMgr.h"
#include "sound/SoundTable.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

// Sound-table rows become cue sheets and streams, and a fixed movie list becomes movie files, all
// written below the given root through Put. The order of names here matters: MkfsPackCues uses a
// name's index to read kPackSlot, so the two tables must change together. The writers carry on
// after a failed file and report the failure in their result.
const char* const kMkfsPackFiles[7] = {"System.cbc",  "Common.cbc",  "Stage_1.cbc", "Stage_2.cbc",
                                       "Stage_3.cbc", "Stage_4.cbc", "Stage_5.cbc"};

namespace {

// Creates the parent directories first, so callers need no existing tree; a directory that is
// already there is no error.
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

bool Contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// Pack slot and stage of each pack file: the stage packs share slot 2 and
// hold the cues numbered in their stage's thousand.
struct PackSlot {
    int32_t bank;
    int32_t stage;   // 0: every cue of the slot
};
constexpr PackSlot kPackSlot[7] = {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}};

// Loops play until stopped; echoes and voices ring a little longer.
kitmedia::Cue CueOf(const SE_PROPERTY& row)
{
    const std::string_view name = row.name;
    // The tests below run in order and the first match decides: a name with both "_LOOP" and
    // "ECHO" gets 2000 ms, and a "SND_V_" row of category 3 gets 1500, not 800.
    const bool loop = Contains(name, "_LOOP");
    uint32_t ms = 700;
    if (loop) ms = 2000;
    else if (Contains(name, "ECHO")) ms = 1200;
    else if (name.starts_with("SND_V_")) ms = 1500;
    else if (row.category == 3) ms = 800;
    return {uint32_t(row.acxno), ms, 0, uint16_t(loop ? 1 : 0)};
}

// The music archive's file of each streamed row: music loops after its
// opening, ambience loops whole, the jingles (category 2) play once.
kitmedia::Stream MusicStream(const SE_PROPERTY* row)
{
    // A null row means no table row names this file; it falls through to the last branch and
    // becomes a whole-file loop.
    kitmedia::Stream s;
    if (row && row->category == 2) {
        s.sampleCount = 48000 * 20;
    } else if (row && std::string_view(row->name).starts_with("SND_BGM_")) {
        s.sampleCount = 48000 * 150;
        // The repeat runs from sample 480,000 to 7,200,000, so the opening is heard once.
        s.loopStart = 48000 * 10;
        s.loopEnd = s.sampleCount;
    } else {
        s.sampleCount = 48000 * 60;
        s.loopStart = 0;
        s.loopEnd = s.sampleCount;
    }
    return s;
}

struct MovieFile {
    const char* name;
    uint16_t width, height;
    uint32_t seconds;
    // Entries left out of an initializer are null and end the list, whereas "" is a real entry.
    const char* dirs[4];   // under sfd/, "" for sfd/ itself
};

// The attract loop's movies in every directory their name prefix can pick:
// '@' the region's, '+' the screen ratio's, '#' both.
const MovieFile kMovies[] = {
    {"mov_adv_010_advertize.sfd", 720, 416, 60, {"", "us"}},
    {"mov_st4_010_mini11before.sfd", 720, 416, 20, {""}},
    {"mov_adv_020_tutoreal.sfd", 1280, 720, 30, {"", "_vga", "us", "us_vga"}},
    {"mov_adv_020_tutoreal_exphod.sfd", 1280, 720, 30, {"", "_vga"}},
    {"mov_adv_030_playdemo.sfd", 1280, 720, 20, {"", "_vga", "us", "us_vga"}},
    {"mov_adv_031_playdemo.sfd", 1280, 720, 20, {"", "_vga", "us", "us_vga"}},
    {"mov_adv_032_playdemo.sfd", 1280, 720, 20, {"", "_vga", "us", "us_vga"}},
    {"mov_adv_033_playdemo.sfd", 1280, 720, 20, {"", "_vga", "us", "us_vga"}},
};

}  // namespace

std::vector<kitmedia::Cue> MkfsPackCues(const std::string& pack)
{
    std::vector<kitmedia::Cue> cues;
    for (size_t p = 0; p < std::size(kMkfsPackFiles); ++p) {
        if (pack != kMkfsPackFiles[p]) continue;
        for (const SE_PROPERTY& row : SE_PROPERTY_TBL) {
            if (row.category < 3 || row.bank != kPackSlot[p].bank) continue;
            // Integer division picks the stage: cue 2015 gives 2 and goes to Stage_2.cbc. A slot 2
            // cue outside 1000 to 5999 lands in no pack.
            if (kPackSlot[p].stage != 0 && row.acxno / 1000 != kPackSlot[p].stage) continue;
            cues.push_back(CueOf(row));
        }
    }
    return cues;
}

std::vector<uint8_t> MkfsPack(const std::vector<kitmedia::Cue>& cues)
{
    const std::vector<uint8_t> sheet = kitmedia::BuildCueSheet(cues);
    // The vector starts zeroed, so header bytes 12 to 15 stay zero. A 100-byte sheet gives a
    // 116-byte file with size 100 and offset 16, both in host byte order.
    std::vector<uint8_t> out(16 + sheet.size());
    const uint8_t tag[4] = {'C', 'U', 'E', 'S'};
    const uint32_t size = uint32_t(sheet.size()), head = 16;
    memcpy(out.data(), tag, 4);
    memcpy(out.data() + 4, &size, 4);
    memcpy(out.data() + 8, &head, 4);
    memcpy(out.data() + 16, sheet.data(), sheet.size());
    return out;
}

bool MkfsWriteSoundArchives(const fs::path& root)
{
    const AFSPTFILE& music = AfsPtFileTbl[0];
    const AFSPTFILE& voice = AfsPtFileTbl[1];
    // Indexed by file number, since a file's position in the archive must equal its row's acxno.
    // If two rows share a number, the later one wins.
    std::vector<const SE_PROPERTY*> musicRow(size_t(music.insideFiles), nullptr);
    for (const SE_PROPERTY& row : SE_PROPERTY_TBL) {
        if (row.category <= 2 && row.bank == 0 && row.acxno >= 0 && row.acxno < music.insideFiles) {
            musicRow[size_t(row.acxno)] = &row;
        }
    }
    std::vector<std::vector<uint8_t>> files;
    for (const SE_PROPERTY* row : musicRow) files.push_back(kitmedia::BuildStream(MusicStream(row)));
    bool ok = Put(root / "bgm" / music.filename, kitarchive::Build(files));
    // Emptied so that the music streams don't end up in the voice archive too.
    files.clear();
    kitmedia::Stream line;
    line.channels = 1;
    line.sampleCount = 48000 * 3;
    for (PxSint32 i = 0; i < voice.insideFiles; ++i) files.push_back(kitmedia::BuildStream(line));
    return Put(root / "bgm" / voice.filename, kitarchive::Build(files)) && ok;
}

bool MkfsWriteSoundPacks(const fs::path& root)
{
    bool ok = true;
    // Put stands left of && so that a pack is still written after an earlier one failed.
    for (const char* pack : kMkfsPackFiles) ok = Put(root / "se" / "harw" / pack, MkfsPack(MkfsPackCues(pack))) && ok;
    return ok;
}

bool MkfsWriteMovies(const fs::path& root)
{
    bool ok = true;
    uint32_t seed = 0x00A05A11;
    for (const MovieFile& f : kMovies) {
        kitmedia::Movie movie;
        movie.width = f.width;
        movie.height = f.height;
        // Thirty frames a second: a 60-second movie has 1800.
        movie.frameCount = f.seconds * 30;
        movie.seed = seed;
        // Advances once per movie, so copies in several directories are identical; inserting a
        // table row changes the seed of those after it.
        seed += 0x01030507;
        const std::vector<uint8_t> bytes = kitmedia::BuildMovie(movie);
        for (const char* dir : f.dirs) {
            if (!dir) break;
            ok = Put(root / "sfd" / dir / f.name, bytes) && ok;
        }
    }
    return ok;
}

bool MkfsWriteMedia(const fs::path& root)
{
    // Results are stored first because chaining the calls with && would skip the rest after a
    // failure.
    const bool movies = MkfsWriteMovies(root);
    const bool archives = MkfsWriteSoundArchives(root);
    return MkfsWriteSoundPacks(root) && archives && movies;
}
