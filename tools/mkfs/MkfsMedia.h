// The sample data tree's movie and sound files, in the kit stand-in's own
// formats: movies under sfd/, the stream archives under bgm/, the
// sound-effect packs under se/harw/.
#pragma once
#include <filesystem>

// False (with a line on stderr) when a file cannot be written.
bool MkfsWriteMedia(const std::filesystem::path& root);
