// The math layer's numbered error report: "Zantrel <level> : <error>" to the
// message callback (the framework's error output once the framework has
// started) or to standard error, then the error callback, and a stop with the
// trap signal at or above the trap level. The release configuration only
// calls the error callback: it prints nothing and never stops.
#pragma once
#include "ZtTypes.h"

// Gives the math layer its severity scale, its numbered error codes and the signatures used to
// report them. A caller hands ZtNotify a level and a number; the message callback receives text,
// while the error callback receives the two values themselves. Levels are ordered integers because
// they are compared with the trap level, and the error constants are generated from ZT_ERRNO_LIST,
// so number, name and text stay together in one row. ZtInitNotify clears both callbacks, so
// install them after it has run.
enum ZtErrorLevel : ZtSint32 {
    // Lowest value of the scale. As a trap level it would be met by all the other levels, since 1
    // to 4 are at or above 0.
    ZT_ERRORLEVEL_NONE    = 0,
    ZT_ERRORLEVEL_NOTE    = 1,
    ZT_ERRORLEVEL_WARNING = 2,
    // The trap level ZtInitNotify sets: levels 3 and 4 then stop a trapping build, while 1 and 2
    // are only reported.
    ZT_ERRORLEVEL_ERROR   = 3,
    ZT_ERRORLEVEL_FATAL   = 4,
    // One above FATAL. Used as the trap level it lets the four real severities through, because
    // even 4 is below 5.
    ZT_ERRORLEVEL_MAX     = 5,
};

// X(number, name, text): the message table, numbers 1 to 69 in order.
#define ZT_ERRNO_LIST(X)                                                                     \
    X(1, BAD_COMPILER_SETTING, "Bad compiler setting.")                                     \
    X(2, BAD_DATA_TAG, "Bad data tag.")                                                     \
    X(3, BAD_DATA_ALIGN, "Bad data align.")                                                 \
    X(4, BAD_MEMORY_ALIGN, "Bad memory align.")                                             \
    X(5, BAD_HANDLE, "Bad handle.")                                                         \
    X(6, BAD_MODEL_DATA, "Bad model data.")                                                 \
    X(7, BAD_MOTION_DATA, "Bad motion data.")                                               \
    X(8, BAD_TEXTURE_DATA, "Bad texture data.")                                             \
    X(9, BAD_CLUT_DATA, "Bad CLUT data.")                                                   \
    X(10, BAD_CAMERA_DATA, "Bad camera data.")                                              \
    X(11, BAD_CAMERA_MOTION_DATA, "Bad camera-motion data.")                                \
    X(12, BAD_LIGHT_DATA, "Bad light data.")                                                \
    X(13, BAD_LIGHT_MOTION_DATA, "Bad light-motion data.")                                  \
    X(14, BAD_SCREEN_DATA, "Bad screen data.")                                              \
    X(15, BAD_SCREEN_MOTION_DATA, "Bad screen-motion data.")                                \
    X(16, BAD_MOTION_BLEND_DATA, "Bad motion blend data.")                                  \
    X(17, BAD_STACK_RELEASE, "Bad stack release.")                                          \
    X(18, STACK_OVERFLOW, "Stack overflowed.")                                              \
    X(19, BAD_TEXTURE_ID, "Bad texture id.")                                                \
    X(20, BAD_TEXTURE_STAGE, "Bad texture stage.")                                          \
    X(21, BAD_TEXTURE_SCROLL_LAYER, "Bad texture scroll layer.")                            \
    X(22, INVALID_TEXTURE_HANDLE, "Invalid texture handle.")                                \
    X(23, INVALID_CLUT_HANDLE, "Invalid clut handle.")                                      \
    X(24, BAD_MOTION_VERSION, "Bad motion version.")                                        \
    X(25, BAD_NODE_NUMBER, "Bad node number.")                                              \
    X(26, BAD_NODE_COUNT, "Bad node count.")                                                \
    X(27, UNKNOWN_TEXTURE_TYPE, "Unknown texture type.")                                    \
    X(28, UNKNOWN_CLUT_TYPE, "Unknown clut type.")                                          \
    X(29, NO_POF0, "POF0 is not found.")                                                    \
    X(30, POF0_ALREADY_APPLIED, "POF0 is already applied.")                                 \
    X(31, POF0_NOT_APPLIED, "POF0 is not applied.")                                         \
    X(32, DOUBLEBUFFER_MEMORY_SHORT, "Doublebuffer memory short.")                          \
    X(33, DOUBLEBUFFER_REENTER, "Doublebuffer re-enter.")                                   \
    X(34, DOUBLEBUFFER_NOT_BEGIN, "Doublebuffer not begin.")                                \
    X(35, DOUBLEBUFFER_NOT_END, "Doublebuffer not end.")                                    \
    X(36, DOUBLEBUFFER_OVERRUN_OP, "OP tag buffer overruns.")                               \
    X(37, DOUBLEBUFFER_OVERRUN_PT, "PT tag buffer overruns.")                               \
    X(38, DOUBLEBUFFER_OVERRUN_TR, "TR tag buffer overruns.")                               \
    X(39, DOUBLEBUFFER_OVERRUN_DATA, "Data buffer overruns.")                               \
    X(40, DOUBLEBUFFER_CRUSH, "Doublebuffer clushed.")                                      \
    X(41, PLUGIN_NOT_FOUND, "Plugin id is not found.")                                      \
    X(42, VUCODE_BAD_SETUP_STORE, "Bad store setup.")                                       \
    X(43, PACKET_NULL, "Null packet.")                                                      \
    X(44, PRIMITIVE_BAD_PACKET, "Bad primitive packet.")                                    \
    X(45, BAD_RENDER_TEXTURE_SIZE, "Bad render texture size.")                              \
    X(46, BAD_RENDER_TEXTURE_FORMAT, "Bad render texture format.")                          \
    X(47, BAD_MACROBLOCK_TEXTURE_FORMAT, "Bad MacroBlock texture format.")                  \
    X(48, BAD_MATRIX_ACCESS, "Bad matrix access.")                                          \
    X(49, FRAME_CAPTURE_FAIL, "Frame buffer capture failed.")                               \
    X(50, TEXTURE_CAPTURE_FAIL, "Texture capture failed.")                                  \
    X(51, UNKNOWN_TEXTURE_SURFACE_FORMAT, "Unknown texture surface format.")                \
    X(52, BAD_TEXTURE_MIPMAP_LEVEL, "Bad texture mipmap level.")                            \
    X(53, NOT_IMPLEMENTED, "Function is not implemented.")                                  \
    X(54, BAD_ARGUMENT, "Bad Argument.")                                                    \
    X(55, BAD_SHAPE_DATA, "Bad shape data.")                                                \
    X(56, BAD_MORPH_DATA, "Bad morph data.")                                                \
    X(57, BAD_MORPH_LIST_DATA, "Bad morph list data.")                                      \
    X(58, BAD_MORPH_MOTION_DATA, "Bad morph motion data.")                                  \
    X(59, BAD_PARTICLE_BIRTH_TYPE, "Bad particle birth type.")                              \
    X(60, BAD_PARTICLE_DIVISHION_TYPE, "Bad particle divishion type.")                      \
    X(61, BAD_PARTICLE_ROTPAT_TYPE, "Bad particle rotation pattern anime type.")            \
    X(62, BAD_SPRITE_DATA, "Bad sprite data.")                                              \
    X(63, BAD_SPRITE_ACTION_NUMBER, "Bad sprite action number.")                            \
    X(64, BAD_SPRITE_SHOT, "Bad sprite shot data.")                                         \
    X(65, BAD_IK_DATA, "Bad Ik data.")                                                      \
    X(66, BAD_IK_DATA_NUMBER, "Bad Ik data number.")                                        \
    X(67, BAD_LOD_LEVEL, "Bad LOD level.")                                                  \
    X(68, BAD_ATTACH_SETTING, "Bad Attach setting.")                                        \
    X(69, ZANTREL_BUFFER_NOT_ENOUGH, "Zantrel Buffer is not enough.")

// The fixed 32-bit underlying type lets an integer outside the table be converted to this enum and
// still keep its value, so code that takes a ZtErrno must not assume that it names a row.
enum ZtErrno : ZtSint32 {
    // Zero stays free for "no error"; the table's rows start at 1.
    ZT_ERRNO_NONE = 0,
// Turns one row into one enumerator: X(5, BAD_HANDLE, "Bad handle.") becomes ZT_ERRNO_BAD_HANDLE =
// 5, with the text dropped. The number is written out from the row, so moving a row doesn't
// renumber it. The comma belongs to the macro because the rows have no separator of their own.
#define ZT_ERRNO_ENUM(n, name, text) ZT_ERRNO_##name = n,
    // ZT_ERRNO_MAX after this list is a literal, not derived from it. A new row 70 would compile
    // and silently share its value, so raise the maximum along with the table.
    ZT_ERRNO_LIST(ZT_ERRNO_ENUM)
#undef ZT_ERRNO_ENUM
    ZT_ERRNO_MAX = 70,
};

// ZtSystem.cpp passes a framework function of type PxSint32 (*)(const char*) straight to the
// setter, so changing the return or parameter type here breaks that call. The level and number are
// not passed separately, so a receiver can only find them in the text.
typedef int (*ZtErrorMessageCallback)(const char* text);
// Gets the raw values, so a handler can compare with the ZT_ERRNO constants instead of parsing
// text. There is no user-data argument, so any state a handler needs must be reachable without
// one, and the void return gives it no way to answer the reporter.
typedef void (*ZtErrorCallback)(ZtErrorLevel level, ZtErrno number);

// Hashes the table into 32 buckets by the number's low five bits; trap level
// error; both callbacks cleared. Run by the framework's system start.
void ZtInitNotify();
// Getting the texts back takes another ZtInitNotify, which also clears both callbacks and resets
// the trap level, so custom settings must be made again afterwards.
void ZtFinishNotify();   // empties the buckets: later reports take the number form
// Bucket choice uses only the low five bits, so numbers 1, 33 and 65 all fall in bucket 1 and only
// the full number tells them apart. Code after a call must cope with both outcomes: the program
// may stop here, or the call may return and leave the bad condition in place.
void ZtNotify(ZtErrorLevel level, ZtErrno number);
// Reports at or above this level stop the program.
void         ZtSetErrorTrapLevel(ZtErrorLevel level);
// Read this before a temporary change, since the setter does not return the old level. With FATAL
// set, for example, an ERROR report no longer traps because 3 is below 4.
ZtErrorLevel ZtGetErrorTrapLevel();
// Receives the formatted text instead of standard error; null for none.
void                   ZtSetErrorMessageCallback(ZtErrorMessageCallback func);
// The setter returns nothing, so fetch the current callback here first if it is to be put back
// later.
ZtErrorMessageCallback ZtGetErrorMessageCallback();
// Called with every report, in both configurations; null for none.
void            ZtSetErrorCallback(ZtErrorCallback func);
// A handler that wants to pass reports on to its predecessor must fetch that pointer before
// installing itself; afterwards this returns the new handler.
ZtErrorCallback ZtGetErrorCallback();
