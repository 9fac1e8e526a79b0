// The atmosphere's sample files: the blob-shadow texture, the surround
// particles' spark texture and parameter files.
#include "Mkfs.h"

#include "SprWriter.h"

bool mkfs::WriteAtmosphere(const std::filesystem::path& root)
{
    bool ok = true;
    const std::vector<uint8_t> blob = spr::RoundSpotDds(64, 0, 0, 0, 255);
    ok = WriteFile(root / "sfx" / "CircleShadow.dds", std::string(blob.begin(), blob.end())) && ok;
    const std::vector<uint8_t> spark = spr::RoundSpotDds(32, 255, 255, 255, 255);
    ok = WriteFile(root / "effect" / "particle" / "02_spark.dds", std::string(spark.begin(), spark.end())) && ok;
    // Falling snow around the camera: slow, many, small.
    spr::Record snow;
    snow.numInstance = 3000;
    snow.boxSize = {120, 80, 120};
    snow.velMin = {-1, -6, -1};
    snow.velMax = {1, -3, 1};
    snow.sclInitMin = {0.3f, 0.3f, 0.3f};
    snow.sclInitMax = {0.6f, 0.6f, 0.6f};
    snow.texture = "02_spark.dds";
    snow.timeScale = 1;
    snow.aTimeScale = 0.1f;
    snow.nearClip = 0.1f;
    snow.scrDiv = 2;
    snow.blendsrc = 0x302;
    snow.blenddest = 1;
    ok = WriteFile(root / "effect" / "particle" / "snow.spd", spr::Write(snow)) && ok;
    // The editor's first slot starts with its own starting record.
    spr::Record slot0;
    slot0.texture = "02_spark.dds";
    ok = WriteFile(root / "effect" / "particle" / "0.spd", spr::Write(slot0)) && ok;
    return ok;
}
