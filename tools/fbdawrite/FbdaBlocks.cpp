// The geometry modules' parameter blocks by name, with their defaults.
#include "FbdaBlocks.h"

#include <algorithm>
#include <cstdlib>

namespace fbda {

// Turns named field values into the flat word list of a geometry module, starting from a table of
// blocks that gives the position, type and default text of each field. A caller finds the block by
// module id with FindBlock and passes it to BuildBlock with its name and value pairs. BuildBlock
// sends first the defaults and then the given values through FieldWords, so both are parsed and
// bounds-checked alike. FieldWords splits number lists itself and hands nested sets to
// ParseParamText. The table is the one piece of shared state, and it doesn't change once built.
bool ParseParamText(std::string_view s, std::vector<Param>* out);  // FbdaWriter.cpp

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. An index counts words, not fields: a default with two numbers takes
// two words, so in billboard dirx fills words 1 and 2 and diry starts at 3. A nested set takes a
// single word however many numbers it holds. A new field in the middle therefore shifts the index
// of each field after it and raises the block's word count.
const std::vector<Block>& Blocks()
{
    // The screen-texture blocks: a common head (drawing mode, scrolling,
    // depth, UV rectangle), then their own fields; a corner's default key.
    const auto screen = [](std::initializer_list<BlockField> own) {
        // The head covers words 0 to 13, because uv starts at 10 and holds four numbers, so the
        // block's own fields start at 14. Word 4 has no field here: it can't be set by name and
        // keeps the zero that BuildBlock fills in first.
        std::vector<BlockField> f = {
            {"mode", 0, 'i', "2"}, {"sort", 1, 'i', "0"}, {"blend", 2, 'i', "3"}, {"punch", 3, 'i', "0"},
            {"uscroll", 5, 'f', "0"}, {"vscroll", 6, 'f', "0"}, {"scrollstart", 7, 'i', "0"}, {"scrollend", 8, 'i', "0"},
            {"z", 9, 'f', "0"}, {"uv", 10, 'f', "0,0,1,1"},
        };
        // The order of the list doesn't place the words, the index of each field does. An own
        // field must therefore carry its full position in the block, not one counted from the end
        // of the head.
        f.insert(f.end(), own);
        return f;
    };
    // The outer brackets hold the list of keys and the inner ones a single key of 16 numbers: four
    // for the corners, two frames, eight colour values and two frames. The fields keep only the
    // pointer, which is sound because a string literal lives as long as the program.
    constexpr const char* kCorner = "[[0.0,0.0,0.0,0.0,0,0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,0,0]]";
    // Each entry gives module id, name, word count and fields, and the word count must reach past
    // the last word of the last field. In blurbelt, buffer starts at 33 with four numbers, which
    // ends at word 36 and makes 37 words; blurbelt2 adds uvscale at 37 and so has 38. The ids
    // 5021, 5022, 5031 and 10155 also stand in the module table of FbdaMoms.cpp with the same word
    // counts, so a change of size here has to be made there too, or the layout check will work
    // with the old one.
    static const std::vector<Block> blocks = {
        {101, "billboard", 66, {
            {"orient", 0, 'i', "0"}, {"dirx", 1, 'f', "0,0"}, {"diry", 3, 'f', "0,0"}, {"dirz", 5, 'f', "1,1"},
            {"shape", 7, 'i', "0"}, {"world", 8, 'i', "0"}, {"offset", 9, 'f', "0,0,0"}, {"camrel", 12, 'i', "0"},
            {"radius", 13, 'f', "0"}, {"box", 14, 'f', "0,0,0"}, {"width", 17, 'f', "1,1"}, {"height", 19, 'f', "1,1"},
            {"aspect", 21, 'i', "0"}, {"scaleon", 22, 'i', "0"}, {"scalekeys", 23, 's', "[]"}, {"scaleloop", 24, 'i', "0"},
            {"colormode", 25, 'i', "0"}, {"blend", 26, 'i', "3"}, {"pool", 27, 'i', "16"}, {"interval", 28, 'f', "1"},
            {"peremit", 29, 'i', "1"}, {"limitmode", 30, 'i', "0"}, {"limit", 31, 'f', "0"}, {"roll", 32, 'f', "0,0"},
            {"rotmode", 34, 'i', "0"}, {"velmode", 35, 'i', "0"}, {"velx", 36, 'f', "0,0"}, {"vely", 38, 'f', "0,0"},
            {"velz", 40, 'f', "0,0"}, {"speed", 42, 'f', "0,0"}, {"accx", 44, 'f', "0,0"}, {"accy", 46, 'f', "0,0"},
            {"accz", 48, 'f', "0,0"}, {"lifetest", 50, 'i', "0"}, {"life", 51, 'f', "30"}, {"warmup", 52, 'f', "0"},
            {"colorkeys", 53, 's', "[[0.0,1.0,1.0,1.0,1.0]]"}, {"colorloop", 54, 'i', "0"}, {"pattern", 55, 'i', "0"},
            {"texture", 56, 'i', "0"}, {"surface", 57, 'i', "0"}, {"celltime", 58, 'f', "1"}, {"cellloop", 59, 'i', "0"},
            {"cols", 60, 'i', "1"}, {"rows", 61, 'i', "1"}, {"cellstart", 62, 'i', "0"}, {"cellend", 63, 'i', "0"},
            {"celldir", 64, 'i', "0"}, {"cellrandom", 65, 'i', "0"},
        }},
        {611, "texscreen", 19, screen({
            // x0,y0,x1,y1 (pixels), frame0,frame1, alpha,red,green,blue at start and end (0-255), frame0,frame1
            {"corner0", 14, 's', kCorner},
            {"corner1", 15, 's', kCorner},
            {"corner2", 16, 's', kCorner},
            {"corner3", 17, 's', kCorner},
            {"matcolor", 18, 'i', "0"},
        })},
        // The game's rectangle form: one set, placed in percent and sized in pixels.
        {5021, "texscreen2", 16, screen({
            // x,y (percent), w,h (pixels), w,h scale (percent), end x,y (percent), frame0,frame1,
            // alpha,red,green,blue at start and end (0-255), frame0,frame1
            {"rect", 14, 's', "[[0.0,0.0,64,64,100.0,100.0,0.0,0.0,0,0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,0,0]]"},
            {"matcolor", 15, 'i', "0"},
        })},
        {5022, "texscreenp", 19, screen({
            // x0,y0,x1,y1 (percent of the screen), frame0,frame1, alpha,red,green,blue at start and end (0-255), frame0,frame1
            {"corner0", 14, 's', kCorner},
            {"corner1", 15, 's', kCorner},
            {"corner2", 16, 's', kCorner},
            {"corner3", 17, 's', kCorner},
            {"matcolor", 18, 'i', "0"},
        })},
        {600, "thunder", 13, {
            {"points", 0, 'i', "15"}, {"towards", 1, 'f', "0"}, {"segments", 2, 'i', "1"}, {"tiling", 3, 'i', "1"},
            {"blend", 4, 'i', "3"}, {"colormode", 5, 'i', "0"}, {"width", 6, 's', "[0.2,0.0]"},
            // jitter x,y,z, then red, green, blue, alpha as base,tolerance pairs
            {"start", 7, 's', "[0.0,0.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0]"}, {"middle", 8, 's', "[0.0,0.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0]"}, {"end", 9, 's', "[0.0,0.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0]"},
            {"refresh", 10, 's', "[0.0,0.0]"}, {"gradient", 11, 's', "[0,0]"},
            // time, kind (0 local, 1 world, 2 offset, -1 node), node, x,tol, y,tol, z,tol, tension, continuity, bias, ease to, ease from
            {"keys", 12, 's', "[[0.0,0,0,-3.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],[1.0,0,0,3.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]"},
        }},
        {613, "lensflare", 10, {
            {"reach", 0, 'f', "0"}, {"strength", 1, 'f', "0"}, {"z", 2, 'f', "0"},
            // camera distance, factor of two scale points
            {"camscale", 3, 'f', "0,1,1,1"}, {"facing", 7, 'i', "0"}, {"colormode", 8, 'i', "0"},
            // surface, position, speed, from frame, two (distance, factor) size points, outer radius, alpha
            // beyond, middle radius, alpha, inner radius, alpha, red, green, blue min,max
            {"elements", 9, 's', "[[0,0.0,0.0,-1.0,0.0,1.0,1.0,1.0,2.0,0.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0]]"},
        }},
        {122, "billboardtail", 28, {
            {"nodelay", 0, 'i', "0"}, {"delay", 1, 'f', "0"}, {"life", 2, 'f', "-1"}, {"fade", 3, 'f', "10"},
            {"keys", 4, 'i', "15"}, {"segments", 5, 'i', "15"}, {"alphastep", 6, 'f', "0"}, {"uvmode", 7, 'i', "0"},
            {"blend", 8, 'i', "3"}, {"node", 9, 'i', "-1"}, {"width", 10, 'f', "0.5"}, {"endwidth", 11, 'f', "0.5"},
            {"twist", 12, 'i', "0"}, {"lines", 13, 'i', "0"}, {"offset", 14, 'f', "0,0,0"}, {"color", 17, 'f', "1,1,1"},
            {"alpha", 20, 'f', "1"}, {"colormode", 21, 'i', "0"}, {"pull", 22, 'f', "0"},
            {"buffer", 23, 'f', "0,640,0,480"}, {"repeat", 27, 'i', "1"},
        }},
        {102, "line", 38, {
            {"form", 0, 'i', "1"}, {"points", 1, 'i', "8"}, {"spread", 2, 'i', "0"}, {"base", 3, 'f', "0,0,0"},
            {"camrel", 6, 'i', "0"}, {"radius", 7, 'f', "0"}, {"box", 8, 'f', "0,0,0"}, {"width", 11, 'f', "0.1"},
            {"surface", 12, 'i', "0"}, {"blend", 13, 'i', "3"}, {"emitend", 14, 'f', "-1"}, {"interval", 15, 'f', "1"},
            {"life", 16, 'f', "30"}, {"preroll", 17, 'f', "0"}, {"peremit", 18, 'i', "1"}, {"velmode", 19, 'i', "0"},
            {"velx", 20, 'f', "0,0"}, {"vely", 22, 'f', "0,0"}, {"velz", 24, 'f', "0,0"}, {"speed", 26, 'f', "0,0"},
            {"accx", 28, 'f', "0,0"}, {"accy", 30, 'f', "0,0"}, {"accz", 32, 'f', "0,0"}, {"resist", 34, 'f', "0"},
            {"resistclamp", 35, 'i', "0"}, {"colorkeys", 36, 's', "[[0.0,1.0,1.0,1.0,1.0]]"}, {"colorloop", 37, 'i', "0"},
        }},
        {103, "billboardpv", 59, {
            {"shape", 0, 'i', "0"}, {"coord", 1, 'i', "0"}, {"offset", 2, 'f', "0,0,0"}, {"camrel", 5, 'i', "0"},
            {"radius", 6, 'f', "0"}, {"box", 7, 'f', "0,0,0"}, {"width", 10, 'f', "1,1"}, {"height", 12, 'f', "1,1"},
            {"aspect", 14, 'i', "0"}, {"scaleon", 15, 'i', "0"}, {"scalekeys", 16, 's', "[]"}, {"scaleloop", 17, 'i', "0"},
            {"colormode", 18, 'i', "0"}, {"blend", 19, 'i', "3"}, {"pool", 20, 'i', "16"}, {"interval", 21, 'f', "1"},
            {"peremit", 22, 'i', "1"}, {"limitmode", 23, 'i', "0"}, {"limit", 24, 'f', "0"}, {"roll", 25, 'f', "0,0"},
            {"rotmode", 27, 'i', "0"}, {"velmode", 28, 'i', "0"}, {"velx", 29, 'f', "0,0"}, {"vely", 31, 'f', "0,0"},
            {"velz", 33, 'f', "0,0"}, {"speed", 35, 'f', "0,0"}, {"accx", 37, 'f', "0,0"}, {"accy", 39, 'f', "0,0"},
            {"accz", 41, 'f', "0,0"}, {"lifetest", 43, 'i', "0"}, {"life", 44, 'f', "30"}, {"warmup", 45, 'f', "0"},
            {"colorkeys", 46, 's', "[[0.0,1.0,1.0,1.0,1.0]]"}, {"colorloop", 47, 'i', "0"}, {"pattern", 48, 'i', "0"},
            {"texture", 49, 'i', "0"}, {"surface", 50, 'i', "0"}, {"celltime", 51, 'f', "1"}, {"cellloop", 52, 'i', "0"},
            {"cols", 53, 'i', "1"}, {"rows", 54, 'i', "1"}, {"cellstart", 55, 'i', "0"}, {"cellend", 56, 'i', "0"},
            {"celldir", 57, 'i', "0"}, {"cellrandom", 58, 'i', "0"},
        }},
        {10155, "billboardpvn", 60, {
            // the light particles' slant in degrees stands after the rotation mode
            {"shape", 0, 'i', "0"}, {"coord", 1, 'i', "0"}, {"offset", 2, 'f', "0,0,0"}, {"camrel", 5, 'i', "0"},
            {"radius", 6, 'f', "0"}, {"box", 7, 'f', "0,0,0"}, {"width", 10, 'f', "1,1"}, {"height", 12, 'f', "1,1"},
            {"aspect", 14, 'i', "0"}, {"scaleon", 15, 'i', "0"}, {"scalekeys", 16, 's', "[]"}, {"scaleloop", 17, 'i', "0"},
            {"colormode", 18, 'i', "0"}, {"blend", 19, 'i', "3"}, {"pool", 20, 'i', "16"}, {"interval", 21, 'f', "1"},
            {"peremit", 22, 'i', "1"}, {"limitmode", 23, 'i', "0"}, {"limit", 24, 'f', "0"}, {"roll", 25, 'f', "0,0"},
            {"rotmode", 27, 'i', "0"}, {"slant", 28, 'f', "0"}, {"velmode", 29, 'i', "0"}, {"velx", 30, 'f', "0,0"},
            {"vely", 32, 'f', "0,0"}, {"velz", 34, 'f', "0,0"}, {"speed", 36, 'f', "0,0"}, {"accx", 38, 'f', "0,0"}, {"accy", 40, 'f', "0,0"},
            {"accz", 42, 'f', "0,0"}, {"lifetest", 44, 'i', "0"}, {"life", 45, 'f', "30"}, {"warmup", 46, 'f', "0"},
            {"colorkeys", 47, 's', "[[0.0,1.0,1.0,1.0,1.0]]"}, {"colorloop", 48, 'i', "0"}, {"pattern", 49, 'i', "0"},
            {"texture", 50, 'i', "0"}, {"surface", 51, 'i', "0"}, {"celltime", 52, 'f', "1"}, {"cellloop", 53, 'i', "0"},
            {"cols", 54, 'i', "1"}, {"rows", 55, 'i', "1"}, {"cellstart", 56, 'i', "0"}, {"cellend", 57, 'i', "0"},
            {"celldir", 58, 'i', "0"}, {"cellrandom", 59, 'i', "0"},
        }},
        {106, "billboardnd", 52, {
            {"surfacestart", 0, 'i', "0"}, {"decay", 1, 'f', "0.1,0.1"}, {"width", 3, 'f', "1,1"}, {"height", 5, 'f', "1,1"},
            {"aspect", 7, 'i', "0"}, {"scaleon", 8, 'i', "0"}, {"scalekeys", 9, 's', "[]"}, {"scaleloop", 10, 'i', "0"},
            {"colormode", 11, 'i', "0"}, {"blend", 12, 'i', "3"}, {"pool", 13, 'i', "32"}, {"interval", 14, 'f', "1"},
            {"limitmode", 15, 'i', "0"}, {"limit", 16, 'f', "0"}, {"roll", 17, 'f', "0,0"}, {"rotmode", 19, 'i', "0"},
            {"velmode", 20, 'i', "0"}, {"velx", 21, 'f', "0,0"}, {"vely", 23, 'f', "0,0"}, {"velz", 25, 'f', "0,0"},
            {"accx", 27, 'f', "0,0"}, {"accy", 29, 'f', "0,0"}, {"accz", 31, 'f', "0,0"}, {"drag", 33, 'f', "0"},
            {"dragfloor", 34, 'i', "0"}, {"life", 35, 'f', "30,30"}, {"fade", 37, 'f', "0"}, {"warmup", 38, 'f', "0"},
            {"colorkeys", 39, 's', "[[0.0,1.0,1.0,1.0,1.0]]"}, {"colorloop", 40, 'i', "0"}, {"pattern", 41, 'i', "0"},
            {"texture", 42, 'i', "0"}, {"surface", 43, 'i', "0"}, {"celltime", 44, 'f', "1"}, {"cellloop", 45, 'i', "0"},
            {"cols", 46, 'i', "1"}, {"rows", 47, 'i', "1"}, {"cellstart", 48, 'i', "0"}, {"cellend", 49, 'i', "0"},
            {"cellrandom", 50, 'i', "0"},
            // node, radius, direction x,y,z, camera pull, count, turn velocity, turn acceleration
            {"nodes", 51, 's', "[[0,0.0,0.0,0.0,0.0,0.0,1,0,0]]"},
        }},
        {105, "sparklingtail", 54, {
            {"curve", 0, 'i', "0"}, {"delay", 1, 'f', "0"}, {"count", 2, 'i', "1,1"}, {"node", 4, 'i', "-1"},
            {"offset", 5, 'f', "0,0,0"}, {"width", 8, 'f', "1,1"}, {"height", 10, 'f', "1,1"}, {"aspect", 12, 'i', "0"},
            {"scaleon", 13, 'i', "0"}, {"scalekeys", 14, 's', "[]"}, {"scaleloop", 15, 'i', "0"}, {"colormode", 16, 'i', "0"},
            {"blend", 17, 'i', "3"}, {"pool", 18, 'i', "64"}, {"limitmode", 19, 'i', "0"}, {"limit", 20, 'f', "0"},
            {"roll", 21, 'f', "0,0"}, {"rotmode", 23, 'i', "0"}, {"velmode", 24, 'i', "0"}, {"velx", 25, 'f', "0,0"},
            {"vely", 27, 'f', "0,0"}, {"velz", 29, 'f', "0,0"}, {"speed", 31, 'f', "0,0"}, {"accx", 33, 'f', "0,0"},
            {"accy", 35, 'f', "0,0"}, {"accz", 37, 'f', "0,0"}, {"lifetest", 39, 'i', "0"}, {"life", 40, 'f', "30"},
            {"colorkeys", 41, 's', "[[0.0,1.0,1.0,1.0,1.0]]"}, {"colorloop", 42, 'i', "0"}, {"pattern", 43, 'i', "0"},
            {"texture", 44, 'i', "0"}, {"texindex", 45, 'i', "0"}, {"celltime", 46, 'f', "1"}, {"cellloop", 47, 'i', "0"},
            {"cols", 48, 'i', "1"}, {"rows", 49, 'i', "1"}, {"cellstart", 50, 'i', "0"}, {"cellend", 51, 'i', "0"},
            {"celldir", 52, 'i', "0"}, {"cellrandom", 53, 'i', "0"},
        }},
        {120, "blurbelt", 37, {
            {"timesource", 0, 'i', "0"}, {"start", 1, 'f', "0"}, {"life", 2, 'f', "-1"}, {"fade", 3, 'f', "10"},
            {"keys", 4, 'i', "15"}, {"segments", 5, 'i', "15"}, {"alphastep", 6, 'f', "0"}, {"uvmode", 7, 'i', "0"},
            {"blend", 8, 'i', "3"}, {"node1", 9, 'i', "0"}, {"offset1", 10, 'f', "0,0,0"}, {"color1", 13, 'f', "1,1,1"},
            {"alpha1", 16, 'f', "1"}, {"widen1", 17, 'i', "0"}, {"amount1", 18, 'f', "0"}, {"spread1", 19, 'f', "0"},
            {"node2", 20, 'i', "1"}, {"offset2", 21, 'f', "0,0,0"}, {"color2", 24, 'f', "1,1,1"}, {"alpha2", 27, 'f', "1"},
            {"widen2", 28, 'i', "0"}, {"amount2", 29, 'f', "0"}, {"spread2", 30, 'f', "0"}, {"colormode", 31, 'i', "0"},
            {"pull", 32, 'f', "0"}, {"buffer", 33, 'f', "0,640,0,480"},
        }},
        // The game's blur belt: the same block and the length a unit of U.
        {5031, "blurbelt2", 38, {
            {"timesource", 0, 'i', "0"}, {"start", 1, 'f', "0"}, {"life", 2, 'f', "-1"}, {"fade", 3, 'f', "10"},
            {"keys", 4, 'i', "15"}, {"segments", 5, 'i', "15"}, {"alphastep", 6, 'f', "0"}, {"uvmode", 7, 'i', "0"},
            {"blend", 8, 'i', "3"}, {"node1", 9, 'i', "0"}, {"offset1", 10, 'f', "0,0,0"}, {"color1", 13, 'f', "1,1,1"},
            {"alpha1", 16, 'f', "1"}, {"widen1", 17, 'i', "0"}, {"amount1", 18, 'f', "0"}, {"spread1", 19, 'f', "0"},
            {"node2", 20, 'i', "1"}, {"offset2", 21, 'f', "0,0,0"}, {"color2", 24, 'f', "1,1,1"}, {"alpha2", 27, 'f', "1"},
            {"widen2", 28, 'i', "0"}, {"amount2", 29, 'f', "0"}, {"spread2", 30, 'f', "0"}, {"colormode", 31, 'i', "0"},
            {"pull", 32, 'f', "0"}, {"buffer", 33, 'f', "0,640,0,480"}, {"uvscale", 37, 'f', "1"},
        }},
    };
    return blocks;
}

// Looks a block up by module id. The pointer leads into the static table, so the caller must not
// free it and may keep it.
const Block* FindBlock(int32_t momId)
{
    for (const Block& b : Blocks())
        if (b.momId == momId) return &b;
    // Null tells the caller that this module has no named fields; BuildBlock takes a reference, so
    // this has to be tested first.
    return nullptr;
}

namespace {

// The words of one field's value text.
bool FieldWords(const BlockField& f, const std::string& text, std::vector<Param>* out)
{
    // A set contains commas of its own, so it must not reach the splitting loop below. The whole
    // text is parsed as one value instead.
    if (f.type == 's') {
        std::vector<Param> words;
        // The text has to give exactly one value and that value has to be a set, so a plain number
        // or two sets side by side are refused. The count is tested before words[0] is read, which
        // keeps an empty result from being indexed.
        if (!ParseParamText(text, &words) || words.size() != 1 || !words[0].isSet) return false;
        out->push_back(std::move(words[0]));
        return true;
    }
    size_t at = 0;
    // The bound includes the end of the text on purpose: empty text and a trailing comma then
    // still get a pass, and that pass fails on the empty item. For "0,1" the first pass takes "0"
    // and moves to 2, the second takes "1" and moves to 4, which is past the length of 3 and ends
    // the loop.
    while (at <= text.size()) {
        // With no comma left, find returns npos, and the minimum turns that into the end of the
        // text, so the last item needs no case of its own.
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        // This test can't be left to the check after the conversion: for an empty string the end
        // pointer would already stand on the terminator, and the item would pass as zero.
        if (item.empty()) return false;
        char* end = nullptr;
        // The type comes from the block, not from how the number is written, so "1" in a float
        // field becomes 1.0 as a float word. Any type other than 's' and 'f' is read as an
        // integer.
        if (f.type == 'f') {
            const float v = std::strtof(item.c_str(), &end);
            out->push_back(Float(v));
        } else {
            // Base 0 lets the prefix choose the number base: "16" and "0x10" both give 16, while
            // "010" is octal and gives 8.
            const long long v = std::strtoll(item.c_str(), &end, 0);
            // Negative numbers are stored as their 32-bit two's complement pattern, so the -1
            // default of node becomes 0xFFFFFFFF.
            out->push_back(Word(uint32_t(v)));
        }
        // The conversion must have used up the whole item. "1.5" in an integer field stops at the
        // point and is refused, as is "2x" or text with no number at all. The word has already
        // been added by then, so on failure the list is partly filled and the caller has to drop
        // it.
        if (!end || *end != '\0') return false;
        // Steps over the comma; after the last item this lands one past the length, which is what
        // ends the loop.
        at = comma + 1;
    }
    return true;
}

}  // namespace

// Later values overwrite earlier ones, so if a name is given twice the second wins for the words
// it covers. A value with fewer numbers than the default changes just the first words: width given
// as "3" in billboard sets word 17 and leaves word 18 at 1. On failure *out holds whatever was
// placed up to then and shouldn't be used. The error pointer may be null.
bool BuildBlock(const Block& block, const std::vector<std::pair<std::string, std::string>>& named,
                std::vector<Param>* out, std::string* error)
{
    // Drops any old content and sets the final size before anything is placed, since the words are
    // written by index and not appended. Words that no field covers stay zero.
    out->assign(block.words, Word(0));
    auto place = [&](const BlockField& f, const std::string& text) {
        std::vector<Param> words;
        // The parse is tested first, then that the words end inside the block. In texscreen,
        // matcolor is word 18 of 19, so "1,2" would need 20 words and is refused before anything
        // is written.
        if (!FieldWords(f, text, &words) || f.index + words.size() > block.words) {
            if (error) *error = std::string("bad value for ") + block.name + "." + f.name + ": " + text;
            return false;
        }
        // Reached only when the whole text has parsed and fits, so a bad value leaves none of its
        // words behind in *out.
        for (size_t i = 0; i < words.size(); ++i) (*out)[f.index + i] = std::move(words[i]);
        return true;
    };
    // The defaults must go in before the named values or they would overwrite them. They are
    // parsed on every call, so a malformed default in the table makes each build of that block
    // fail, even when the caller names that field.
    for (const BlockField& f : block.fields)
        if (!place(f, f.def)) return false;
    for (const auto& [name, text] : named) {
        const BlockField* field = nullptr;
        // The names are compared by content and case matters. The loop runs on after a match, so
        // the last field of a name would be taken; names have to stay unique within a block.
        for (const BlockField& f : block.fields)
            if (name == f.name) field = &f;
        // An unknown name stops the build, so a misspelled field is reported and doesn't quietly
        // leave the default in place.
        if (!field) {
            if (error) *error = std::string("no field ") + name + " in " + block.name;
            return false;
        }
        if (!place(*field, text)) return false;
    }
    return true;
}

}  // namespace fbda
