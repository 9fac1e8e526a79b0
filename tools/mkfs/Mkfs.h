// The sample data tree's writers: each data format adds one function that
// writes its files below the tree's root, and mkfs_main calls them in turn.
#pragma once
#include "ChunkFileWriter.h"

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

namespace mkfs {

// Writes a whole file, creating its directories; false (reported) on failure.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

bool WritePads(const std::filesystem::path& root);   // "gamepad.def"
bool WriteBanks(const std::filesystem::path& root);  // "bank/<name>.bnk" of the banks loaded by type
std::string SampleBank(int bank);                    // one sample bank archive
// The model bank ("object_char00_test"): entry 0 the figure model ("DMDL"),
// 1 and 2 its node motions bend and sway ("DMOT"), 3 the texture archive
// ("DTEX") and 4 the index texture ("DTTB") the figure is drawn with.
constexpr int kModelBankNo = 11;
std::string ModelBank();
constexpr int kTankBankNo = 35;   // "object_Tank"
// The model viewer's files: "viewer/figure.hqo" (the figure, naming its
// texture "figure.dds" beside it), "viewer/figure.dds" (green and white
// stripes) and "viewer/motion/bend.hqm".
bool WriteViewerFiles(const std::filesystem::path& root);
// The sprite viewer's sample "viewer/sprite/badge.csc", ".csa" and ".ddm": one
// picture of a 64 x 64 texture, orange on its left half and blue on its right,
// drawn as one face of kSpriteBox (x, y, width, height, sprite-space pixels)
// in each of two still anim banks (end frames 60 and 120).
constexpr int      kSpriteTexSize = 64;
constexpr uint32_t kSpriteLeftRGB = 0xFF8C00, kSpriteRightRGB = 0x285AFF;
constexpr int      kSpriteBox[4] = {256, 192, 256, 192};
std::vector<uint8_t> SpriteBadgeTexture();
bool WriteSpriteFiles(const std::filesystem::path& root);
// The tank's bank ("object_Tank", mkfs_vehicles.cpp): the tank's models,
// collisions, material motions and motions at the entries the tank, its track
// and the tank props load; models 0, 1 and 2 (counted among the models alone,
// as the collision editor and the model viewer count them) the figure with
// its motions bend, sway and bend at entries 46, 47 and 51.
std::string TankBank();
// The jeep bank ("object_Jeep2"): the jeep, its props and its shadow.
std::string JeepBank();
// The figure's texture archive ("DTEX") and index texture ("DTTB") of the model bank.
chunkfile::Bytes FigureTextureArchive();
chunkfile::Bytes FigureTextureIndex();
// "bank/object_Jeep2.bnk", the vehicles' and the tank's action tables, and the
// vehicle stage "kalvret/vehicle_1_2_1.*" with its scripts under "kalvret/vehicle/"
bool WriteVehicleStage(const std::filesystem::path& root);
// "bank/object_Track01.bnk", "object_Track02", "object_Boat01", "object_Boat02",
// "object_Iroquois2", "object_Hind", "object_HeliInterior", "object_Hind2"
bool WriteKindBanks(const std::filesystem::path& root);
// The swing bank ("object_char01_test"): entry 0 the chain model of 8 links
// ("DMDL"), 1 its swing joints ("SWJT": links 1 to 7 swinging, a ball below),
// 2 a collision image ("SWCL": a bar beside the hanging chain, which takes the
// ball's place), 3 a swinging object ("SWOB": a pendulum).
constexpr int kSwingBankNo = 12;
constexpr int kSwingLinks = 8;
std::string SwingBank();
// "shader/*.vert" and "*.frag" (the standard shader and the primitive
// shaders: ripple, YUVCompose, velocityblur, tfsoftparticle, tfzocc) and
// "shader/qnprintfont.bmp"
bool WriteShaders(const std::filesystem::path& root);
bool WriteSampleStage(const std::filesystem::path& root);  // "kalvret/sample_1_0_1.*" and its scripts
// The play stage's two location sets "kalvret/play_1_1_1.*" and
// "kalvret/play_1_1_2.*" with their scripts, start-up script, floors,
// lighting files, action table and the stage banks "stage04",
// "object_Vekko" and "object_FrameBottle"
bool WritePlayStage(const std::filesystem::path& root);
// The second stage "kalvret/play_2_1_1.*" with its scripts under
// "kalvret/jp/stage2/", its floor, lighting file and scenery bank "stage02"
bool WriteSecondStage(const std::filesystem::path& root);
// The script source that takes a game from the end of the first stage into
// the second: a fade to black, the second stage's banks, set, floor and
// scenery loaded, the first stage's scenery hidden and the second set made
// current (the last call: it ends the calling route task).
std::string SecondStageEntry();
// Banks for the play stage's grenadier with its grenade, flame boss with its
// flame thrower and item box, written before the soldier family's banks
// (which win where they hold a kind of their own).
bool WritePlayStageKindBanks(const std::filesystem::path& root);
// The soldiers' stage "kalvret/soldier_1_0_2.*" with its scripts under
// "kalvret/soldier/": one figure of every kind in front of the camera; and
// the same for the grenadier, rocket, flame and kind-11 soldiers and their
// bosses in "kalvret/kinds2_1_0_2.*", "kalvret/kinds2/", and the object
// sandbox's three soldiers in "kalvret/test_stage.*", "kalvret/test/"
bool WriteSoldierStage(const std::filesystem::path& root);
bool WriteObjectParams(const std::filesystem::path& root);   // "ObjInit/<kind>.oni", all 18 kinds
bool WriteDamageTables(const std::filesystem::path& root);   // "ipd/*.ipd", the player-damage table
bool WritePlayerConfigs(const std::filesystem::path& root);  // "ipd/player.cfg", "ipd/item.cfg", "ipd/result.cfg"
// The rope, roped-figure and rock action tables under "kalvret/object/" and
// "AttackData/EnemyAttackWait.awd"
bool WriteObjectTables(const std::filesystem::path& root);
// The action tables of soldier kinds 04, 07, 09, 11 and 12 and their bosses
bool WriteEnemyKindTables(const std::filesystem::path& root);
// "font/testmode*.tfd", "font/title*.tfd", "font/caption*.tfd", tables and pages
bool WriteFonts(const std::filesystem::path& root);
// "zel/": the attract mode's layouts, its fade-out and the fine-shot
// sandbox mode's backdrop
bool WriteAttractLayouts(const std::filesystem::path& root);
// "difficulty.set", "AppConfig.cfg" (the play stage starts a game; the stage
// selection offers both stages), "collision/mc_attr.cfg"
// and the debug overlay picture "image/2d_test.dds"
bool WriteGameConfigs(const std::filesystem::path& root);
// "sfx/CircleShadow.dds", "effect/particle/02_spark.dds", "snow.spd" and "0.spd"
bool WriteAtmosphere(const std::filesystem::path& root);
// "ccd/gun_l.ccd", "ccd/gun_r.ccd", "ccd/tank00a0_t72-2.ccd": the collision
// editor's texts
bool WriteCharaCollisionTexts(const std::filesystem::path& root);

}  // namespace mkfs
