// Writer of the swing data images: a 16-byte header ("SWNG" read as a
// little-endian word, so "GNWS" on disk; the kind "JINT", "OBJT" or "COLI";
// version 2; the body's size rounded up to 16) and the body, zero-padded.
// Joint data: a 40-byte header (chain count, offset 40 of the chains, collider
// count, offset of the colliders, wind type, blend rate, wind x y z w), the
// 80-byte chain records, the 72-byte collider records. Object data: a 124-byte
// header (collider count, offset 124, the pendulum's values and limits, wind
// type, wind, the model's translation, rotation and scale), the colliders.
// Collision data: a count and the colliders.
//
// Text form, one item a line ('#' starts a comment); the first item is the kind:
//
//   kind joint|object|collision
//   wind X Y Z [type N]                     joint, object: maximum wind, wind type
//   blend R                                 joint: share of the animated rotation kept
//   chain START END [OPTION..]              joint: a chain over nodes START..END
//       fixed LEN        the last joint LEN long instead of reaching node END + 1
//       weight W  wdiff D  spring S  air A  gravity G  radius R  connect S  push 0|1
//       prev  next       springs to the same joints of the previous or next chain
//       circle DEG | square MINY MAXY MINZ MAXZ      the angle limit (degrees)
//   pendulum LENGTH [OPTION..]              object: weight, spring, air, gravity,
//                                           radius, circle or square (MINX MAXX MINZ MAXZ)
//   draw TX TY TZ RX RY RZ SX SY SZ         object: the model in the swung frame
//   collider KIND [OPTION..]                any kind: a collider record
//       KIND: cap-global cap-parent cap-sgl cap-own flat-global flat-parent
//             flat-sgl flat-own none (or its number)
//       node N  radius R  sprate S  refrate F  offset X Y Z  from X Y Z  to X Y Z
//
// Defaults: chains weight 1, wdiff 0, spring 0, air 0.1, gravity 1, radius 0.1,
// connect 0.1, push 1, circle 45; the pendulum likewise; draw 0 0 0 0 0 0 1 1 1;
// colliders node -1 and zeros.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SwngChain {
    int32_t start = 1, end = 1, jointType = 0;
    float   length = 1.0f, weight = 1.0f, wdiff = 0.0f, spring = 0.0f, air = 0.1f, gravity = 1.0f, radius = 0.1f;
    int32_t push = 1, prev = 0, next = 0;
    float   connect = 0.1f;
    int32_t limitType = 0, limit = 45, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

struct SwngCollider {
    int32_t type = 0, sglid = 0, node = -1;
    float   radius = 0.0f, sprate = 0.0f, refrate = 0.0f;
    float   offset[4] = {0, 0, 0, 0}, from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0};
};

struct SwngPendulum {
    float   length = 1.0f, weight = 1.0f, spring = 0.0f, air = 0.1f, gravity = 1.0f, radius = 0.1f;
    int32_t limitType = 0, limit = 45, minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    float   trans[4] = {0, 0, 0, 0}, rotate[4] = {0, 0, 0, 0}, scale[4] = {1, 1, 1, 0};
};

enum class SwngKind { Joint, Object, Collision };

struct SwngImage {
    SwngKind                  kind = SwngKind::Joint;
    int32_t                   windType = 0;
    float                     wind[4] = {0, 0, 0, 0};
    float                     blend = 0.0f;
    std::vector<SwngChain>    chains;      // joint
    SwngPendulum              pendulum;    // object
    std::vector<SwngCollider> colliders;
};

// The image's bytes.
std::vector<uint8_t> SwngWrite(const SwngImage& image);

struct SwngParseResult {
    bool        ok = false;
    SwngImage   image;
    std::string error;   // "line N: message"
};
SwngParseResult SwngParse(const std::string& text);
