// The render engine's numbered error report: "Drovane <level> : <error>"
// through the framework's print, and a stop with the trap signal at or above
// the trap level. The release configuration keeps the numbers and the table
// but prints nothing and never stops: the caller's failure path runs.
#pragma once
#include "PxTypes.h"

// Declares the severity levels, the error numbers and the report call that joins them. One list
// macro feeds both the DvErrno enum here and the message table in DvNotify.cpp, so a number and
// its text cannot drift apart. _dvInitNotify links the table rows into chains, DvNotify looks a
// number up there, and in a debug build it prints the line and compares the level with the trap
// level. The chains and the trap level are module-wide state without locking. A report made before
// the initialisation still works, but shows the bare number instead of the text.
enum DvErrorLevel : PxSint32 {
    // The lowest level, with an empty name in the printed line. As a trap level it makes every
    // level from 0 to 4 stop a debug build, because the test is level >= trap level and 0 >= 0
    // already holds.
    DV_ERRORLEVEL_NONE    = 0,
    // The values must keep rising with severity, since DvNotify compares them as numbers. Under
    // the default trap level of 3 a note gives 1 >= 3, which is false: it is printed and the
    // program goes on.
    DV_ERRORLEVEL_NOTE    = 1,
    // The highest level that passes the default trap level: 2 >= 3 is false. After
    // DvNotifySetTrapLevel(DV_ERRORLEVEL_WARNING) the same report gives 2 >= 2 and stops a debug
    // build.
    DV_ERRORLEVEL_WARNING = 2,
    // The default trap level, both as the initial value of the module's variable and again after
    // _dvInitNotify. A debug build therefore stops at such a report (3 >= 3) unless the trap level
    // was raised. The model and morph code reports its failures at this level, so with the default
    // setting their return values after a report matter mainly in the release configuration.
    DV_ERRORLEVEL_ERROR   = 3,
    // Stops a debug build under the default trap level as well. With the trap level raised to this
    // value, errors are printed and execution continues (3 >= 4 is false), while a fatal report
    // still stops (4 >= 4).
    DV_ERRORLEVEL_FATAL   = 4,
    // The number of levels, not a level to report with. The name table in DvNotify.cpp is checked
    // against it at compile time in debug builds, so a new level needs a name at the same position
    // and a higher value here. Used as the trap level it lets levels 0 to 4 pass, because 4 >= 5
    // is false.
    DV_ERRORLEVEL_MAX     = 5,
};

// X(number, name, text): the message table, numbers 1 to 119 in order.
#define DV_ERRNO_LIST(X) \
    X(1, SYSTEM_INIT_SYSTEM_HEAP, "Graphics System Heap is not ready.")                             \
    X(2, SYSTEM_INIT_OBJMANAGER, "Object manager is not ready.")                                    \
    X(3, SYSTEM_INIT_TEXTURE, "Texture system is not ready.")                                       \
    X(4, SYSTEM_INIT_BUFFER, "Buffer system is not ready.")                                         \
    X(5, SYSTEM_INIT_ENV, "Env system is not ready.")                                               \
    X(6, SYSTEM_INIT_LIGHT, "Light system is not ready.")                                           \
    X(7, SYSTEM_INIT_DPRINT, "Debug-print system is not ready.")                                    \
    X(8, SYSTEM_HEAP_ALLOCATION, "Graphics System Heap allocation failed.")                         \
    X(9, SYSTEM_ENTRY_BUFFER_OVERRUN, "System buffer overruns.")                                    \
    X(10, SYSTEM_BUFFER_CRUSH, "System buffer crushed.")                                            \
    X(11, SYSTEM_ENTRY_WORK_ALLOCATION, "Entry work allocation failed.")                            \
    X(12, SYSTEM_BAD_DISPLAY_MODE, "Bad display mode.")                                             \
    X(13, SYSTEM_FRAMEBUFFER_OVERFLOW, "Framebuffer memory overflowed.")                            \
    X(14, CALLBACK_BAD_ID, "Bad callback ID.")                                                      \
    X(15, CALLBACK_FULL, "Callback entry full.")                                                    \
    X(16, OBJMANAGER_INIT, "Object manager init failed.")                                           \
    X(17, OBJMANAGER_REMAIN, "Object manager is remaining.")                                        \
    X(18, OBJMANAGER_EXIST, "Object manager exists.")                                               \
    X(19, OBJMANAGER_MISSING, "No object manager.")                                                 \
    X(20, OBJMANAGER_REMAIN_CONTAINER, "Object manager found some remaining container on memory.")  \
    X(21, OBJMANAGER_ALLOC_FAIL, "Container allocation failed.")                                    \
    X(22, TEXSYSTEM_EXIST, "Texture system exists.")                                                \
    X(23, TEXSYSTEM_INIT, "Texture system init failed.")                                            \
    X(24, TEXSYSTEM_MISSING, "No texture system.")                                                  \
    X(25, TEXSYSTEM_REMAIN_UNIT, "Texture system found some remaining texture-unit on memory.")     \
    X(26, TEXSYSTEM_NO_HEAP, "Texture system has no heap.")                                         \
    X(27, TEXSURFACE_BAD_FORMAT, "Bad texture-surface format.")                                     \
    X(28, TEXTURE_BAD_FORMAT, "Bad texture format.")                                                \
    X(29, TEXUNIT_BAD_FORMAT, "Bad texture-unit format.")                                           \
    X(30, PALUNIT_BAD_FORMAT, "Bad palette-unit format.")                                           \
    X(31, TEXUNIT_EXPORTED, "Texture unit is busy.")                                                \
    X(32, TEXTURE_ALLOCATION, "Texture allocation failed.")                                         \
    X(33, TEXSURFACE_ALLOCATION, "Texture surface allocation failed.")                              \
    X(34, TEXTURE_LOCAL_FULL, "Texture VRAM is full.")                                              \
    X(35, TEXUNIT_INVALID_FORMAT, "Invalid texture format.")                                        \
    X(36, TEXSURFACE_CREATE, "Texture surface creation failed.")                                    \
    X(37, TEXTURE_NO_SURFACE, "Empty texture surface.")                                             \
    X(38, TEXUNIT_NO_PALETTE, "Texture does not have palette.")                                     \
    X(39, TEXUNIT_BAD_PALETTE, "Bad palette instance.")                                             \
    X(40, TEXUNIT_SET_PALETTE, "Set palette failed.")                                               \
    X(41, TEXUNIT_EMPTY_CG, "Empty texture CG.")                                                    \
    X(42, TEXUNIT_EMPTY_PALETTE, "Empty texture palette.")                                          \
    X(43, TEXUNIT_RELOAD, "Texture reload failed.")                                                 \
    X(44, TEXUNIT_EXPORT, "Texture buffer cannot export.")                                          \
    X(45, BUFFER_TEXTURE_CREATE, "Buffer texture creation failed.")                                 \
    X(46, MEMORY_TEXTURE_CREATE, "Memory texture creation failed.")                                 \
    X(47, TEXTURE_INDEX, "Bad texture index.")                                                      \
    X(48, TEXTURE_EMPTY, "Texture is empty.")                                                       \
    X(49, TEXSURFACE_EMPTY, "Texture surface is empty.")                                            \
    X(50, TEXUNIT_EMPTY, "Texture unit is empty.")                                                  \
    X(51, TEXTURE_SETUP_LOCALBUFFER, "Texture VRAM setup failed.")                                  \
    X(52, PALSYSTEM_EXIST, "Palette system exists.")                                                \
    X(53, PALSYSTEM_INIT, "Palette system init failed.")                                            \
    X(54, PALSYSTEM_MISSING, "No palette system.")                                                  \
    X(55, PALSYSTEM_REMAIN_UNIT, "Palette system found some remaining palette-unit on memory.")     \
    X(56, PALETTE_ALLOCATION, "Palette buffer allocation failed.")                                  \
    X(57, PALETTE_CREATE, "Palette creattion failed.")                                              \
    X(58, PALUNIT_EXPORTED, "Palette unit is busy.")                                                \
    X(59, PALUNIT_BAD_COLOR_FORMAT, "Bad palette color format.")                                    \
    X(60, PALUNIT_BAD_COLOR_NUMBER, "Bad palette color number.")                                    \
    X(61, PALUNIT_EMPTY, "Palette unit is empty.")                                                  \
    X(62, MODEL_BAD_CHUNK, "Bad model chunk data.")                                                 \
    X(63, MODEL_BAD_TYPE, "Bad model data type.")                                                   \
    X(64, MOTION_BAD_CHUNK, "Bad motion chunk data.")                                               \
    X(65, MOTION_BAD_TYPE, "Bad motion data type.")                                                 \
    X(66, IK_BAD_CHUNK, "Bad IK chunk data.")                                                       \
    X(67, IK_INVALID_HANDLE, "Invalid IK handle.")                                                  \
    X(68, MORPH_TARGET_BAD_CHUNK, "Bad morph target chunk data.")                                   \
    X(69, MORPH_MOTION_BAD_CHUNK, "Bad morph motion chunk data.")                                   \
    X(70, MORPH_CREATE, "Morph creation failed.")                                                   \
    X(71, MORPH_INVALID_HANDLE, "Invalid morph handle.")                                            \
    X(72, MORPH_TARGET_INVALID_HANDLE, "Invalid morph target handle.")                              \
    X(73, MORPH_BAD_TARGET_INDEX, "Bad morph target index.")                                        \
    X(74, BAD_NODE_NUMBER, "Bad node number.")                                                      \
    X(75, CAMERA_CREATE, "Camera creation failed.")                                                 \
    X(76, CAMERA_MOTION_CREATE, "Camera motion creation failed.")                                   \
    X(77, LIGHT_CREATE, "Light creation failed.")                                                   \
    X(78, LIGHT_MOTION_CREATE, "Light motion creation failed.")                                     \
    X(79, BAD_LIGHT_ID, "Bad light ID.")                                                            \
    X(80, SCREEN_CREATE, "Screen creation failed.")                                                 \
    X(81, SCREEN_MOTION_CREATE, "Screen motion creation failed.")                                   \
    X(82, MATRIX_STACK_OVER, "Matrix stack was overflowed.")                                        \
    X(83, MATRIX_STACK_UNDER, "Matrix stack was underflowed.")                                      \
    X(84, DPRINT_STACK_FAIL, "Debug print stack failed.")                                           \
    X(85, DPRINT_STACK_UNDER, "Debug print stack was underflowed.")                                 \
    X(86, DPRINT_REMAIN_STACK, "Debug print system find some remaining stack.")                     \
    X(87, ENV_CREATE, "Env creation failed.")                                                       \
    X(88, ENV_ENTRY_ALLOCATION, "Env entry-buffer allocation failed.")                              \
    X(89, ENV_SCREEN_EMPTY, "Env does not have any screen.")                                        \
    X(90, ENV_BAD_TEXTURE_STAGE, "Bad multi texture stage number.")                                 \
    X(91, ENV_DUPLICATE_VOLUME_USE, "Duplicate use volume declarations.")                           \
    X(92, ENV_USE_VOLUME_OVER, "Use volume declarations was too much.(max 8)")                      \
    X(93, ENV_RENDERTEX_BUFFER_SETUP, "Render texture buffer setup failed.")                        \
    X(94, ENV_RENDERTEX_FRAME_SETUP, "Render texture frame setup failed.")                          \
    X(95, VOLUME_BUFFER_SETUP, "Stencil volume buffer setup failed.")                               \
    X(96, VOLUME_BAD_BUFFER, "Bad texture buffer for stencil volume.")                              \
    X(97, FBCTRL_COLORFILTER_SETUP, "Color filter buffer setup failed.")                            \
    X(98, FBCTRL_GLARE_SETUP, "Glare filter buffer setup failed.")                                  \
    X(99, BAD_TEXTURE_OFFSET_UVSET, "Bad texture uv-set.")                                          \
    X(100, OBJ3D_BAD_TEXTURE_STAGE, "Bad multi texture stage number.")                              \
    X(101, OBJ3D_ATTACH_FAIL, "Object Attach failed.")                                              \
    X(102, PRIM_BEGIN_REENTER, "Primitive begin re-entered.")                                       \
    X(103, PRIM_END_MISMATCH, "Primitive end mismatched.")                                          \
    X(104, PRIM_NOT_BEGIN, "Primitive begin is missing.")                                           \
    X(105, PRIM_NO_TYPE_SET, "Primitive type is not set.")                                          \
    X(106, PRIM_BAD_VERTEX_TYPE, "Bad primitive vertex type.")                                      \
    X(107, PRIM_BAD_DIRECT_FUNCTION_CALL, "Primitive function call was not correct.")               \
    X(108, UNEXPECTED_ERROR, "Unexpected system error.")                                            \
    X(109, BSP_MODEL_BAD_CHUNK, "Bad BSP model chunk data.")                                        \
    X(110, BSP_MODEL_BAD_TYPE, "Bad BSP model data type.")                                          \
    X(111, BSP_MODEL_BAD_METHOD, "BSP model called bad method.")                                    \
    X(112, SPRITE_CREATE, "Sprite creation failed.")                                                \
    X(113, SPRITE_ALLOCATION, "Sprite memory allocation failed.")                                   \
    X(114, LOD_BAD_LEVEL, "Bad LOD Level.")                                                         \
    X(115, TEXCAPTURE_ALLOCATION, "Texture capturing memory allocation failed.")                    \
    X(116, TEXCAPTURE_TEXSURFACE_CREATE, "Texture capture surface creation failed.")                \
    X(117, TEXCAPTURE_BAD_TEXTURE, "Bad Texture Surface.")                                          \
    X(118, TEXCAPTURE_FAIL, "Texture capture failed.")                                              \
    X(119, NOT_IMPLEMENTED, "Not implemented function.")                                           

// To add an error, append a row to the list with the next number and raise DV_ERRNO_MAX by one.
// The table in DvNotify.cpp has one entry per row plus an end entry, 119 + 1 = 120, and a
// static_assert compares that with DV_ERRNO_MAX, so forgetting one of the two steps fails to
// compile. A repeated number is not caught there: both rows land in the same chain, and the later
// one, linked in front, is the one found.
enum DvErrno : PxSint32 {
    // Has no row in the list. Reported anyway, it searches chain 0, which holds 32, 64 and 96,
    // finds no match and is printed as the number 0.
    DV_ERRNO_NONE = 0,
// Turns a row into an enumerator and drops the text: the row with 73 and MORPH_BAD_TARGET_INDEX
// becomes DV_ERRNO_MORPH_BAD_TARGET_INDEX = 73. The table's row macro in DvNotify.cpp does the
// reverse, dropping the number and using this enumerator, so the number is written down in one
// place only.
#define DV_ERRNO_ENUM(n, name, text) DV_ERRNO_##name = n,
    // Each value is set explicitly, so moving a row does not renumber anything, but leaving a gap
    // in the numbers breaks the match between the row count and DV_ERRNO_MAX. The helper macro is
    // removed right after use; the list macro has to stay defined for DvNotify.cpp.
    DV_ERRNO_LIST(DV_ERRNO_ENUM)
#undef DV_ERRNO_ENUM
    DV_ERRNO_MAX = 120,
};

// Hashes the table into 32 chains by number modulo 32; trap level error.
// Run first by DvSystemInit.
void _dvInitNotify();
// Only the chain heads are cleared. The records keep their old links, which does no harm because
// _dvInitNotify empties the heads and rewrites each link, so the pair can be run again. The trap
// level is left as it is, and a debug build can still stop on a report made afterwards.
void _dvFinishNotify();   // empties the chains: later reports take the number form; run last by DvSystemFinish
// Searches the chain at number modulo 32: for 73 that is chain 9, which holds 105, 73, 41 and 9 in
// that order, so the second record matches. A negative number has no chain and is printed as a
// number. The line is printed before the signal is raised, so the message is out when the program
// stops. When it does not stop, the call simply returns, and the caller must still take its own
// failure path.
void DvNotify(DvErrorLevel level, DvErrno number);
// Reports at or above this level stop the program.
void         DvNotifySetTrapLevel(DvErrorLevel level);
// Lets a caller save the level, change it for a while and put it back. The level is stored without
// a range check, and _dvInitNotify resets it to DV_ERRORLEVEL_ERROR, so a level chosen before the
// initialisation is lost.
DvErrorLevel DvNotifyGetTrapLevel();
