// The sample data tree's movie and sound files, in the kit stand-in's own
// formats: the attract loop's movies under sfd/, the music and voice
// archives under bgm/ (every file the sound table streams) and the
// sound-effect packs under se/harw/ (every cue the table names in each pack).
// The players are silent, so the files carry only lengths and loop points.
#pragma once
#include "KitMediaWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Each false (with a line on stderr) when a file cannot be written.
bool MkfsWriteMedia(const std::filesystem::path& root);
bool MkfsWriteSoundArchives(const std::filesystem::path& root);   // bgm/bgm.afs, bgm/voice.afs
bool MkfsWriteSoundPacks(const std::filesystem::path& root);      // se/harw/System.cbc ... Stage_5.cbc
bool MkfsWriteMovies(const std::filesystem::path& root);

// The pack files and the cues each holds; empty for another name.
extern const char* const kMkfsPackFiles[7];
std::vector<kitmedia::Cue> MkfsPackCues(const std::string& pack);
// A pack file: one chunk (16-byte header, tag "CUES") holding the cue sheet.
std::vector<uint8_t> MkfsPack(const std::vector<kitmedia::Cue>& cues);
