/*
 * Records the OpenGL draws of one render pass, with the state they depend on, and plays them back
 * into the back buffer. While recording is on, the draw hooks and the glBegin/glEnd hooks read the
 * state back from GL, copy vertex and index bytes into blobs_ and append to draws_. Replay uploads
 * those blobs once and issues the draws in order, sending a state group only where it differs from
 * the draw before. Textures and programs are kept by name only, so they must still exist at
 * replay. Replay changes GL state and program parameters freely; KeepGameState and SavePrograms
 * with RestorePrograms are the means to put them back.
 */
#include "GlFrameRecord.h"
#include "EnvMgr.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace framebench {

namespace {


// GL promises at least eight lights and six clip planes in the fixed-function pipeline, so
// GL_LIGHT0 + i and GL_CLIP_PLANE0 + i are valid names over the whole range of these loops.
constexpr int kLights = 8;
constexpr int kFixedUnits = 8;     // units with fixed-function state
constexpr int kImageUnits = 16;    // units a program may sample (KeepGameState keeps as many)
constexpr int kClipPlanes = 6;
constexpr int kArbLocals = 192;    // the standard shaders' highest local parameter is below this
constexpr int kAttribs = 8;        // generic attributes 0..7 (the skinning and tangent frame use 1, 5, 6, 7)

// Vertex array slots: the fixed ones, the texture units' coordinates, the generic attributes.
enum Slot : int { kVertex, kNormal, kColour, kColour2, kTexCoord0, kAttrib0 = kTexCoord0 + kFixedUnits, kSlots = kAttrib0 + kAttribs };

// The position in this table is also the position in Raster::caps, so capture and replay have to
// walk the same table. Light and texture enables are not listed because Lights and Textures::Unit
// hold them. The clip planes are switched here, while their equations sit in Lights.
const GLenum kCaps[] = {
    GL_DEPTH_TEST,   GL_BLEND,          GL_CULL_FACE,         GL_ALPHA_TEST,      GL_LIGHTING,
    GL_NORMALIZE,    GL_RESCALE_NORMAL, GL_POLYGON_OFFSET_FILL, GL_STENCIL_TEST,  GL_SCISSOR_TEST,
    GL_COLOR_SUM,    GL_COLOR_MATERIAL, GL_FOG,               GL_DITHER,          GL_COLOR_LOGIC_OP,
    GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB, GL_VERTEX_PROGRAM_TWO_SIDE, GL_VERTEX_PROGRAM_POINT_SIZE,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4,
    GL_CLIP_PLANE5,
};
constexpr int kCapCount = int(sizeof(kCaps) / sizeof(kCaps[0]));

// Integer texture environment state, set and read per unit. An entry's position is its index in
// Textures::Unit::env.
const GLenum kEnvInts[] = {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,   GL_COMBINE_ALPHA,  GL_SRC0_RGB,
                           GL_SRC1_RGB,         GL_SRC2_RGB,      GL_SRC0_ALPHA,     GL_SRC1_ALPHA,
                           GL_SRC2_ALPHA,       GL_OPERAND0_RGB,  GL_OPERAND1_RGB,   GL_OPERAND2_RGB,
                           GL_OPERAND0_ALPHA,   GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
constexpr int kEnvIntCount = int(sizeof(kEnvInts) / sizeof(kEnvInts[0]));
// kGenCoords and kGenCaps run in parallel: index c names the same coordinate in both, and in the
// gen, genMode, objectPlane and eyePlane fields of a unit.
const GLenum kGenCoords[] = {GL_S, GL_T, GL_R, GL_Q};
const GLenum kGenCaps[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

// Reads a state that has a single value. A query GL rejects leaves v alone, so the answer is then
// 0. A name with several values, such as GL_VIEWPORT, would write past v and needs glGetIntegerv
// with an array instead.
GLint Int(GLenum pname)
{
    GLint v = 0;
    glGetIntegerv(pname, &v);
    return v;
}

// Size of one component or one index, not of a whole vertex: an array of three GL_SHORT takes 3 *
// 2 = 6 bytes an element. The default of 4 serves GL_FLOAT, GL_INT and GL_UNSIGNED_INT.
size_t TypeBytes(GLenum type)
{
    switch (type) {
    case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: return 2;
    case GL_DOUBLE: return 8;
    default: return 4;
    }
}

}  // namespace

// ---- [the recorded state] ----------------------------------------------------
// Groups of plain 4-byte fields, compared whole between two draws.

struct Matrices {
    // Column-major, the order in which glGetFloatv hands them out and glLoadMatrixf takes them, so
    // nothing is transposed on the way.
    GLfloat modelview[16], projection[16], texture[kFixedUnits][16];
};
struct Lights {
    struct One {
        GLint on;
        GLfloat ambient[4], diffuse[4], specular[4], position[4], direction[3], exponent, cutoff, attenuation[3];
    } light[kLights];
    GLfloat modelAmbient[4];
    GLint twoSide, localViewer, colourControl;
    // Doubles, because glGetClipPlane and glClipPlane have no float form.
    GLdouble clip[kClipPlanes][4];   // eye space, as stored
};
struct Material {
    GLfloat face[2][4][4];   // front, back: ambient, diffuse, specular, emission
    GLfloat shininess[2];
    // What glColorMaterial was told to track. Whether tracking is on is a capability and lives in
    // Raster::caps.
    GLint colourFace, colourParameter;
};
struct Fog {
    GLint mode, coordSource;
    GLfloat density, start, end, colour[4];
};
struct Raster {
    // One answer of glIsEnabled for each entry of kCaps, in that order.
    GLint caps[kCapCount];
    // blend holds source RGB, destination RGB, source alpha and destination alpha, the argument
    // order of glBlendFuncSeparate. The masks are widened to GLint so that the group stays free of
    // gaps for the byte compare in Same.
    GLint depthFunc, depthMask, blend[4], blendEquation[2], alphaFunc, colourMask[4], cullMode, frontFace;
    GLint stencilFunc, stencilRef, stencilMask, stencilOps[3], stencilWriteMask, shadeModel, polygonMode[2];
    GLint scissor[4], viewport[4];
    GLfloat blendColour[4], alphaRef, polygonOffset[2], depthRange[2];
};
struct Textures {
    // Texture names only. The images are not copied, so a replay samples whatever the textures
    // hold at that time.
    GLint bound2d[kImageUnits], boundCube[kImageUnits];
    struct Unit {
        // Fixed-function state, which exists for the first kFixedUnits units alone; higher units
        // have just the two bindings above.
        GLint on2d, onCube, env[kEnvIntCount], gen[4], genMode[4];
        GLfloat envColour[4], rgbScale, alphaScale, lodBias, objectPlane[4][4], eyePlane[4][4];
    } unit[kFixedUnits];
};
struct Current {
    // The values a vertex takes when no array supplies them. attrib[0] is not captured and keeps
    // its zeros, so it compares equal between draws. normal and colour2 have a fourth float
    // although GL lets only three be set.
    GLfloat colour[4], colour2[4], normal[4], texCoord[kFixedUnits][4], attrib[kAttribs][4];
};

// One vertex array as the replay will set it: its layout plus a place in a recorded blob, in place
// of the game's own buffer or pointer.
struct Array {
    bool on = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    GLboolean normalised = GL_FALSE;
    // Not owned: the blob belongs to blobs_ and must outlive the draw.
    const FrameRecord::Blob* blob = nullptr;
    std::uintptr_t offset = 0;
    // Two arrays that are off are equal whatever else they hold, so Replay does not resend a
    // pointer for a disabled slot. Blobs are compared by address. That finds unchanged buffers,
    // since Source hands back the same blob for them, but client memory gets a new blob at each
    // draw and so counts as changed.
    bool operator==(const Array& o) const
    {
        if (on != o.on) return false;
        return !on || (size == o.size && type == o.type && stride == o.stride && normalised == o.normalised &&
                       blob == o.blob && offset == o.offset);
    }
};

// One settable value of a GLSL program; an array of three gives three of these. count is the
// number of components, not of array elements, and integer tells whether i or f holds them. type
// is still needed, as a vec4 and a mat2 both have count 4.
struct Uniform {
    GLint location;
    GLenum type;
    bool integer;
    GLint count;
    GLfloat f[16];
    GLint i[4];
};

// The names of the bound programs, 0 where none is bound. Whether an ARB program takes effect
// depends on its enable in Raster::caps.
struct Programs {
    GLint program, vertexProgram, fragmentProgram;
    bool operator==(const Programs& o) const
    {
        return program == o.program && vertexProgram == o.vertexProgram && fragmentProgram == o.fragmentProgram;
    }
};

struct FrameRecord::Blob {
    // Source finds a blob again by this name together with the bytes, as a buffer may be refilled
    // under the same name.
    GLuint source = 0;   // the game's buffer, 0 for client memory
    std::vector<std::uint8_t> bytes;
    // Stays 0 until Upload creates the buffer.
    GLuint copy = 0;     // ours
};

// Everything needed to issue one draw again without the draws before it. It may stand for several
// glBegin/glEnd pairs, which OnEnd merges by adding ranges to first and count.
struct RecordedDraw {
    Programs programs{};
    // Empty when no ARB program of that kind was bound, otherwise kArbLocals * 4 = 768 floats,
    // with parameter i starting at 4 * i.
    std::vector<GLfloat> vertexLocals, fragmentLocals;   // 4 a parameter
    std::vector<Uniform> uniforms;
    Matrices matrices{};
    Lights lights{};
    Material material{};
    Fog fog{};
    Raster raster{};
    Textures textures{};
    Current current{};
    Array arrays[kSlots];
    // The draw itself.
    bool elements = false;
    GLenum mode = GL_TRIANGLES;
    // The ranges of the draw. count goes with first for array draws and with indexOffsets for
    // indexed ones, entry by entry, so the lists in use must stay equally long.
    std::vector<GLint> first;
    std::vector<GLsizei> count;
    GLenum indexType = GL_UNSIGNED_SHORT;
    const FrameRecord::Blob* indices = nullptr;
    // Byte offsets into the indices blob, not element numbers.
    std::vector<std::uintptr_t> indexOffsets;
};

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, which costs a needless Apply or a
// separate batch but cannot hide a change. T has to be a plain struct without pointers to owned
// data.
template <typename T>
bool Same(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// GL_TEXTURE_MATRIX answers for the active unit, so the loop selects each unit in turn. The game's
// own selection is put back at the end, because recording must not disturb the calls that follow.
void CaptureMatrices(Matrices* m)
{
    glGetFloatv(GL_MODELVIEW_MATRIX, m->modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, m->projection);
    const GLint active = Int(GL_ACTIVE_TEXTURE);
    for (int u = 0; u < kFixedUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glGetFloatv(GL_TEXTURE_MATRIX, m->texture[u]);
    }
    glActiveTexture(GLenum(active));
}

// GL stores light positions and spot directions after transforming them by the model-view of the
// moment they were set, and returns them so. These are eye-space values, independent of the
// model-view in Matrices; the clip planes are likewise returned in eye space.
void CaptureLights(Lights* l)
{
    for (int i = 0; i < kLights; ++i) {
        const GLenum n = GL_LIGHT0 + GLenum(i);
        Lights::One& o = l->light[i];
        o.on = glIsEnabled(n);
        glGetLightfv(n, GL_AMBIENT, o.ambient);
        glGetLightfv(n, GL_DIFFUSE, o.diffuse);
        glGetLightfv(n, GL_SPECULAR, o.specular);
        glGetLightfv(n, GL_POSITION, o.position);
        glGetLightfv(n, GL_SPOT_DIRECTION, o.direction);
        glGetLightfv(n, GL_SPOT_EXPONENT, &o.exponent);
        glGetLightfv(n, GL_SPOT_CUTOFF, &o.cutoff);
        glGetLightfv(n, GL_CONSTANT_ATTENUATION, &o.attenuation[0]);
        glGetLightfv(n, GL_LINEAR_ATTENUATION, &o.attenuation[1]);
        glGetLightfv(n, GL_QUADRATIC_ATTENUATION, &o.attenuation[2]);
    }
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, l->modelAmbient);
    l->twoSide = Int(GL_LIGHT_MODEL_TWO_SIDE);
    l->localViewer = Int(GL_LIGHT_MODEL_LOCAL_VIEWER);
    l->colourControl = Int(GL_LIGHT_MODEL_COLOR_CONTROL);
    for (int i = 0; i < kClipPlanes; ++i) glGetClipPlane(GL_CLIP_PLANE0 + GLenum(i), l->clip[i]);
}

// The face and what tables fix the indices of Material::face: face[1][2] is the back side's
// specular colour. ApplyMaterial uses the same two tables, and the orders must agree.
void CaptureMaterial(Material* m)
{
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    const GLenum what[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 4; ++k) glGetMaterialfv(faces[f], what[k], m->face[f][k]);
        glGetMaterialfv(faces[f], GL_SHININESS, &m->shininess[f]);
    }
    m->colourFace = Int(GL_COLOR_MATERIAL_FACE);
    m->colourParameter = Int(GL_COLOR_MATERIAL_PARAMETER);
}

void CaptureFog(Fog* f)
{
    f->mode = Int(GL_FOG_MODE);
    f->coordSource = Int(GL_FOG_COORD_SRC);
    glGetFloatv(GL_FOG_DENSITY, &f->density);
    glGetFloatv(GL_FOG_START, &f->start);
    glGetFloatv(GL_FOG_END, &f->end);
    glGetFloatv(GL_FOG_COLOR, f->colour);
}

void CaptureRaster(Raster* r)
{
    for (int i = 0; i < kCapCount; ++i) r->caps[i] = glIsEnabled(kCaps[i]);
    r->depthFunc = Int(GL_DEPTH_FUNC);
    r->depthMask = Int(GL_DEPTH_WRITEMASK);
    r->blend[0] = Int(GL_BLEND_SRC_RGB);
    r->blend[1] = Int(GL_BLEND_DST_RGB);
    r->blend[2] = Int(GL_BLEND_SRC_ALPHA);
    r->blend[3] = Int(GL_BLEND_DST_ALPHA);
    r->blendEquation[0] = Int(GL_BLEND_EQUATION_RGB);
    r->blendEquation[1] = Int(GL_BLEND_EQUATION_ALPHA);
    r->alphaFunc = Int(GL_ALPHA_TEST_FUNC);
    // The colour mask is read as GLboolean, one byte a channel, and then widened into the GLint
    // fields.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) r->colourMask[i] = mask[i];
    r->cullMode = Int(GL_CULL_FACE_MODE);
    r->frontFace = Int(GL_FRONT_FACE);
    r->stencilFunc = Int(GL_STENCIL_FUNC);
    r->stencilRef = Int(GL_STENCIL_REF);
    r->stencilMask = Int(GL_STENCIL_VALUE_MASK);
    r->stencilOps[0] = Int(GL_STENCIL_FAIL);
    r->stencilOps[1] = Int(GL_STENCIL_PASS_DEPTH_FAIL);
    r->stencilOps[2] = Int(GL_STENCIL_PASS_DEPTH_PASS);
    r->stencilWriteMask = Int(GL_STENCIL_WRITEMASK);
    r->shadeModel = Int(GL_SHADE_MODEL);
    // One query fills several values here: two for the polygon mode, front then back, and four
    // each for the scissor box and the viewport. The fields must keep at least these sizes.
    glGetIntegerv(GL_POLYGON_MODE, r->polygonMode);
    glGetIntegerv(GL_SCISSOR_BOX, r->scissor);
    glGetIntegerv(GL_VIEWPORT, r->viewport);
    glGetFloatv(GL_BLEND_COLOR, r->blendColour);
    glGetFloatv(GL_ALPHA_TEST_REF, &r->alphaRef);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &r->polygonOffset[0]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &r->polygonOffset[1]);
    glGetFloatv(GL_DEPTH_RANGE, r->depthRange);
}

void CaptureTextures(Textures* t)
{
    // The queries below answer for the active unit, so it is changed in the loop and restored
    // after it.
    const GLint active = Int(GL_ACTIVE_TEXTURE);
    for (int u = 0; u < kImageUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        t->bound2d[u] = Int(GL_TEXTURE_BINDING_2D);
        t->boundCube[u] = Int(GL_TEXTURE_BINDING_CUBE_MAP);
        // Units 8 to 15 can be sampled by programs but have no environment or coordinate
        // generation to ask for.
        if (u >= kFixedUnits) continue;
        Textures::Unit& x = t->unit[u];
        x.on2d = glIsEnabled(GL_TEXTURE_2D);
        x.onCube = glIsEnabled(GL_TEXTURE_CUBE_MAP);
        for (int k = 0; k < kEnvIntCount; ++k) glGetTexEnviv(GL_TEXTURE_ENV, kEnvInts[k], &x.env[k]);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, x.envColour);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &x.rgbScale);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &x.alphaScale);
        // The bias belongs to the unit, not to the texture, though it is queried under a target of
        // its own.
        glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &x.lodBias);
        for (int c = 0; c < 4; ++c) {
            x.gen[c] = glIsEnabled(kGenCaps[c]);
            glGetTexGeniv(kGenCoords[c], GL_TEXTURE_GEN_MODE, &x.genMode[c]);
            glGetTexGenfv(kGenCoords[c], GL_OBJECT_PLANE, x.objectPlane[c]);
            // Returned as GL stored it, already carried into eye space by the model-view in force
            // when it was set. ApplyTextures therefore sends it under an identity matrix.
            glGetTexGenfv(kGenCoords[c], GL_EYE_PLANE, x.eyePlane[c]);
        }
    }
    glActiveTexture(GLenum(active));
}

void CaptureCurrent(Current* c)
{
    glGetFloatv(GL_CURRENT_COLOR, c->colour);
    glGetFloatv(GL_CURRENT_SECONDARY_COLOR, c->colour2);
    glGetFloatv(GL_CURRENT_NORMAL, c->normal);
    // GL returns three floats for the normal. The fourth is given a fixed value, so the byte
    // compare of Current does not depend on it.
    c->normal[3] = 0;
    const GLint active = Int(GL_ACTIVE_TEXTURE);
    for (int u = 0; u < kFixedUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, c->texCoord[u]);
    }
    glActiveTexture(GLenum(active));
    // Starts at 1 because attribute 0 stands for the vertex position and has no current value to
    // query.
    for (int a = 1; a < kAttribs; ++a) glGetVertexAttribfv(GLuint(a), GL_CURRENT_VERTEX_ATTRIB, c->attrib[a]);
}

// Reads the parameters of the program now bound to target, so the caller must have bound the one
// it wants. The list has the same length for each program, with parameter i at 4 * i, and starts
// as zeros.
void CaptureLocals(GLenum target, std::vector<GLfloat>* out)
{
    out->assign(size_t(kArbLocals) * 4, 0.0f);
    for (int i = 0; i < kArbLocals; ++i) glGetProgramLocalParameterfvARB(target, GLuint(i), &(*out)[size_t(i) * 4]);
}

// Flattens the active uniforms into single elements: a vec4 array of size 3 gives three entries,
// each with its own location. The order is that of GL's active index and then the element, so two
// captures of the same linked program line up entry by entry. Replay relies on this when it
// compares by position.
void CaptureUniforms(GLuint program, std::vector<Uniform>* out)
{
    out->clear();
    // Program 0 means no GLSL program is in use; the list is left empty.
    if (!program) return;
    GLint active = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> name(size_t(std::max(longest, 1)) + 16);
    for (GLint k = 0; k < active; ++k) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(k), GLsizei(name.size()), nullptr, &size, &type, name.data());
        // Names with gl_ are built-in state that GL fills in itself. They have no location and
        // cannot be set with glUniform.
        if (std::strncmp(name.data(), "gl_", 3) == 0) continue;
        // GL may report an array under a name ending in [0]. The name is cut at the bracket so
        // that the loop below can add its own index.
        char* bracket = std::strchr(name.data(), '[');
        if (bracket) *bracket = 0;
        Uniform u{};
        u.type = type;
        switch (type) {
        case GL_FLOAT: u.count = 1; break;
        case GL_FLOAT_VEC2: u.count = 2; break;
        case GL_FLOAT_VEC3: u.count = 3; break;
        case GL_FLOAT_VEC4: case GL_FLOAT_MAT2: u.count = 4; break;
        case GL_FLOAT_MAT3: u.count = 9; break;
        case GL_FLOAT_MAT4: u.count = 16; break;
        case GL_INT_VEC2: case GL_BOOL_VEC2: u.count = 2, u.integer = true; break;
        case GL_INT_VEC3: case GL_BOOL_VEC3: u.count = 3, u.integer = true; break;
        case GL_INT_VEC4: case GL_BOOL_VEC4: u.count = 4, u.integer = true; break;
        default: u.count = 1, u.integer = true; break;   // int, bool and the samplers
        }
        for (GLint e = 0; e < size; ++e) {
            std::string element = name.data();
            // An array of size 1 keeps its index too: bracket still tells that the name had one,
            // even though the text was cut there.
            if (size > 1 || bracket) element += "[" + std::to_string(e) + "]";
            u.location = glGetUniformLocation(program, element.c_str());
            // A location of -1 marks a uniform that glUniform cannot reach, so there is nothing to
            // replay for it.
            if (u.location < 0) continue;
            // u is reused from element to element; location and values are overwritten before the
            // copy is stored.
            if (u.integer) glGetUniformiv(program, u.location, u.i);
            else glGetUniformfv(program, u.location, u.f);
            out->push_back(u);
        }
    }
}

// Sends one captured element to the program in use, so glUseProgram must have been called with the
// program it was captured from; locations mean nothing in another one.
void ApplyUniform(const Uniform& u)
{
    // Booleans and samplers go through the integer calls as well, which GL accepts for both. A
    // sampler's value is the number of its texture unit.
    if (u.integer) {
        switch (u.count) {
        case 1: glUniform1iv(u.location, 1, u.i); break;
        case 2: glUniform2iv(u.location, 1, u.i); break;
        case 3: glUniform3iv(u.location, 1, u.i); break;
        default: glUniform4iv(u.location, 1, u.i); break;
        }
        return;
    }
    switch (u.type) {
    case GL_FLOAT: glUniform1fv(u.location, 1, u.f); break;
    case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, u.f); break;
    case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, u.f); break;
    case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, u.f); break;
    // GL_FALSE for the transpose flag, as glGetUniformfv returned the matrix in column order
    // already.
    case GL_FLOAT_MAT2: glUniformMatrix2fv(u.location, 1, GL_FALSE, u.f); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(u.location, 1, GL_FALSE, u.f); break;
    default: glUniformMatrix4fv(u.location, 1, GL_FALSE, u.f); break;
    }
}

// Compares just the components in use: for a vec3 that is 12 bytes of f, and the rest of the array
// is ignored. Type and count are taken from a, so both entries should come from the same program.
bool SameUniform(const Uniform& a, const Uniform& b)
{
    return a.location == b.location && (a.integer ? std::memcmp(a.i, b.i, sizeof(GLint) * size_t(a.count)) == 0
                                                  : std::memcmp(a.f, b.f, sizeof(GLfloat) * size_t(a.count)) == 0);
}

void Enable(GLenum cap, GLint on) { on ? glEnable(cap) : glDisable(cap); }

// Eye-space values (light positions, clip and eye planes) are given again under
// an identity model-view, so they stay as they were stored.
void ApplyLights(const Lights& l)
{
    // The identity stays on the model-view stack when this returns. Replay therefore calls
    // ApplyMatrices after it, even if the draw's matrices are those of the draw before.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int i = 0; i < kLights; ++i) {
        const GLenum n = GL_LIGHT0 + GLenum(i);
        const Lights::One& o = l.light[i];
        Enable(n, o.on);
        glLightfv(n, GL_AMBIENT, o.ambient);
        glLightfv(n, GL_DIFFUSE, o.diffuse);
        glLightfv(n, GL_SPECULAR, o.specular);
        glLightfv(n, GL_POSITION, o.position);
        glLightfv(n, GL_SPOT_DIRECTION, o.direction);
        glLightf(n, GL_SPOT_EXPONENT, o.exponent);
        glLightf(n, GL_SPOT_CUTOFF, o.cutoff);
        glLightf(n, GL_CONSTANT_ATTENUATION, o.attenuation[0]);
        glLightf(n, GL_LINEAR_ATTENUATION, o.attenuation[1]);
        glLightf(n, GL_QUADRATIC_ATTENUATION, o.attenuation[2]);
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, l.modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, l.twoSide);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, l.localViewer);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, l.colourControl);
    // Sets the equations only; ApplyRaster turns the planes on or off.
    for (int i = 0; i < kClipPlanes; ++i) glClipPlane(GL_CLIP_PLANE0 + GLenum(i), l.clip[i]);
}

void ApplyMaterial(const Material& m)
{
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    const GLenum what[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
    // The colour-material binding first: the values below are then what it left.
    glColorMaterial(GLenum(m.colourFace), GLenum(m.colourParameter));
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 4; ++k) glMaterialfv(faces[f], what[k], m.face[f][k]);
        glMaterialf(faces[f], GL_SHININESS, m.shininess[f]);
    }
}

void ApplyFog(const Fog& f)
{
    glFogi(GL_FOG_MODE, f.mode);
    glFogi(GL_FOG_COORD_SRC, f.coordSource);
    glFogf(GL_FOG_DENSITY, f.density);
    glFogf(GL_FOG_START, f.start);
    glFogf(GL_FOG_END, f.end);
    glFogfv(GL_FOG_COLOR, f.colour);
}

// The capabilities include GL_VERTEX_PROGRAM_ARB and GL_FRAGMENT_PROGRAM_ARB, so this is the step
// that switches ARB programs on or off. Binding them in Replay is not enough.
void ApplyRaster(const Raster& r)
{
    for (int i = 0; i < kCapCount; ++i) Enable(kCaps[i], r.caps[i]);
    glDepthFunc(GLenum(r.depthFunc));
    glDepthMask(GLboolean(r.depthMask));
    glBlendFuncSeparate(GLenum(r.blend[0]), GLenum(r.blend[1]), GLenum(r.blend[2]), GLenum(r.blend[3]));
    glBlendEquationSeparate(GLenum(r.blendEquation[0]), GLenum(r.blendEquation[1]));
    glBlendColor(r.blendColour[0], r.blendColour[1], r.blendColour[2], r.blendColour[3]);
    glAlphaFunc(GLenum(r.alphaFunc), r.alphaRef);
    glColorMask(GLboolean(r.colourMask[0]), GLboolean(r.colourMask[1]), GLboolean(r.colourMask[2]),
                GLboolean(r.colourMask[3]));
    glCullFace(GLenum(r.cullMode));
    glFrontFace(GLenum(r.frontFace));
    glStencilFunc(GLenum(r.stencilFunc), r.stencilRef, GLuint(r.stencilMask));
    glStencilOp(GLenum(r.stencilOps[0]), GLenum(r.stencilOps[1]), GLenum(r.stencilOps[2]));
    glStencilMask(GLuint(r.stencilWriteMask));
    glShadeModel(GLenum(r.shadeModel));
    // Front and back are given separately because the two modes were recorded separately and may
    // differ.
    glPolygonMode(GL_FRONT, GLenum(r.polygonMode[0]));
    glPolygonMode(GL_BACK, GLenum(r.polygonMode[1]));
    glScissor(r.scissor[0], r.scissor[1], r.scissor[2], r.scissor[3]);
    glViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
    glPolygonOffset(r.polygonOffset[0], r.polygonOffset[1]);
    glDepthRange(r.depthRange[0], r.depthRange[1]);
}

// Brings the units to the state t, skipping those that equal before; with before null, every unit
// is sent. The active unit is left at the last one touched, so later code must select its own.
void ApplyTextures(const Textures& t, const Textures* before)
{
    for (int u = 0; u < kImageUnits; ++u) {
        const bool fixed = u < kFixedUnits;
        // For units 8 to 15 the two bindings decide; the fixed-function compare would index past
        // unit[].
        if (before && before->bound2d[u] == t.bound2d[u] && before->boundCube[u] == t.boundCube[u] &&
            (!fixed || Same(before->unit[u], t.unit[u])))
            continue;
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glBindTexture(GL_TEXTURE_2D, GLuint(t.bound2d[u]));
        glBindTexture(GL_TEXTURE_CUBE_MAP, GLuint(t.boundCube[u]));
        if (!fixed) continue;
        const Textures::Unit& x = t.unit[u];
        Enable(GL_TEXTURE_2D, x.on2d);
        Enable(GL_TEXTURE_CUBE_MAP, x.onCube);
        for (int k = 0; k < kEnvIntCount; ++k) glTexEnvi(GL_TEXTURE_ENV, kEnvInts[k], x.env[k]);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, x.envColour);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, x.rgbScale);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, x.alphaScale);
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, x.lodBias);
        // Eye planes are transformed by the inverse of the current model-view when set, and an
        // identity keeps them as recorded. Here the matrix is pushed and popped, unlike in
        // ApplyLights, because Replay reloads the matrices only when they or the lights changed,
        // and a changed texture alone must not lose them.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (int c = 0; c < 4; ++c) {
            Enable(kGenCaps[c], x.gen[c]);
            glTexGeni(kGenCoords[c], GL_TEXTURE_GEN_MODE, x.genMode[c]);
            glTexGenfv(kGenCoords[c], GL_OBJECT_PLANE, x.objectPlane[c]);
            glTexGenfv(kGenCoords[c], GL_EYE_PLANE, x.eyePlane[c]);
        }
        glPopMatrix();
    }
}

// The model-view comes last, so the matrix mode is GL_MODELVIEW on return. Replay sets the same
// mode itself when it skips this call.
void ApplyMatrices(const Matrices& m)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m.projection);
    for (int u = 0; u < kFixedUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(m.texture[u]);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m.modelview);
}

void ApplyCurrent(const Current& c)
{
    glColor4fv(c.colour);
    // Only three components can be set; the fourth captured float is not sent.
    glSecondaryColor3fv(c.colour2);
    glNormal3fv(c.normal);
    for (int u = 0; u < kFixedUnits; ++u) glMultiTexCoord4fv(GL_TEXTURE0 + GLenum(u), c.texCoord[u]);
    // Attribute 0 is left out, as in CaptureCurrent.
    for (int a = 1; a < kAttribs; ++a) glVertexAttrib4fv(GLuint(a), c.attrib[a]);
}

// Slots 0 to 3 are the vertex, normal and two colour arrays, 4 to 11 the coordinates of units 0 to
// 7, and 12 to 19 the generic attributes 0 to 7. Slot 6 is thus the coordinates of unit 2 and slot
// 18 is attribute 6. The client active unit is changed for coordinate slots and not put back.
void ApplyArray(int slot, const Array& a)
{
    const auto state = [](GLenum cap, bool on) { on ? glEnableClientState(cap) : glDisableClientState(cap); };
    if (slot >= kAttrib0) {
        const GLuint index = GLuint(slot - kAttrib0);
        // The old pointer stays set in GL but is unused while the array is off. A later draw that
        // turns it on compares unequal to this one, and its pointer is sent then.
        if (!a.on) return glDisableVertexAttribArray(index);
        glEnableVertexAttribArray(index);
    } else if (slot >= kTexCoord0) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(slot - kTexCoord0));
        state(GL_TEXTURE_COORD_ARRAY, a.on);
        if (!a.on) return;
    } else {
        const GLenum caps[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY};
        state(caps[slot], a.on);
        if (!a.on) return;
    }
    // The pointer calls below store whichever buffer is bound here and read p as a byte offset
    // into it, so the bind has to come first. copy is valid only after Upload.
    glBindBuffer(GL_ARRAY_BUFFER, a.blob ? a.blob->copy : 0);
    const void* p = reinterpret_cast<const void*>(a.offset);
    switch (slot) {
    case kVertex: glVertexPointer(a.size, a.type, a.stride, p); break;
    case kNormal: glNormalPointer(a.type, a.stride, p); break;
    case kColour: glColorPointer(a.size, a.type, a.stride, p); break;
    case kColour2: glSecondaryColorPointer(a.size, a.type, a.stride, p); break;
    default:
        // Only generic attributes take a normalised flag; for the fixed arrays GL decides the
        // conversion by the kind of array.
        if (slot >= kAttrib0) glVertexAttribPointer(GLuint(slot - kAttrib0), a.size, a.type, a.normalised, a.stride, p);
        else glTexCoordPointer(a.size, a.type, a.stride, p);
        break;
    }
}

}  // namespace

// Saves the GL state on construction and puts it back on destruction, so one of these is kept in
// scope around a replay. The attribute stacks do not cover current programs, framebuffer bindings
// or matrix contents, so these are saved by hand. GL promises just two levels on the projection
// and texture matrix stacks, so two of these objects should not be nested.
KeepGameState::KeepGameState()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    program_ = Int(GL_CURRENT_PROGRAM);
    glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &vertex_);
    glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &fragment_);
    draw_ = Int(GL_DRAW_FRAMEBUFFER_BINDING);
    read_ = Int(GL_READ_FRAMEBUFFER_BINDING);
    array_ = Int(GL_ARRAY_BUFFER_BINDING);
    element_ = Int(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    active_ = Int(GL_ACTIVE_TEXTURE);
    client_ = Int(GL_CLIENT_ACTIVE_TEXTURE);
    for (int u = 0; u < kImageUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        bound2d_[u] = Int(GL_TEXTURE_BINDING_2D);
        boundCube_[u] = Int(GL_TEXTURE_BINDING_CUBE_MAP);
        // Only the fixed-function units have a matrix stack to push; the destructor pops under the
        // same condition, and the two must stay in step.
        if (u < kFixedUnits) {
            glMatrixMode(GL_TEXTURE);
            glPushMatrix();
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

KeepGameState::~KeepGameState()
{
    for (int u = 0; u < kImageUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glBindTexture(GL_TEXTURE_2D, GLuint(bound2d_[u]));
        glBindTexture(GL_TEXTURE_CUBE_MAP, GLuint(boundCube_[u]));
        if (u < kFixedUnits) {
            glMatrixMode(GL_TEXTURE);
            glPopMatrix();
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The loop above moved the active unit, so the game's choice is set again only after it.
    glActiveTexture(GLenum(active_));
    glClientActiveTexture(GLenum(client_));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(array_));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(element_));
    // The framebuffers are bound before glPopAttrib because the attribute stack also holds the
    // draw and read buffer choice, which GL applies to the framebuffer bound at that moment.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, GLuint(vertex_));
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(fragment_));
    glUseProgram(GLuint(program_));
    // The stacks are popped last, so the matrix mode changed by the loops above returns to the
    // saved one as well.
    glPopClientAttrib();
    glPopAttrib();
}


// ---- [recording] -------------------------------------------------------------

FrameRecord::FrameRecord() = default;
// Defined here and not in the header because the owning containers need the full definitions of
// the nested types and of RecordedDraw to destroy them.
FrameRecord::~FrameRecord() = default;   // our buffers go with the GL context

// Only selects the pass and opens the hooks. Earlier draws, blobs and the chosen target are kept,
// so a second call adds to the same record.
void FrameRecord::BeginRecording(int pass)
{
    pass_ = pass;
    recording_ = true;
}

// Stops new draws and new glBegin pairs. A pair already open is still finished, as its hooks look
// at batch_ and not at recording_.
void FrameRecord::EndRecording() { recording_ = false; }

// Returns a blob with the present content of a buffer, making one if needed. The whole buffer is
// read back on each call, since only its bytes tell whether the game changed it. The pointer stays
// valid while blobs_ grows, because the vector moves the owning pointers and not the blobs.
const FrameRecord::Blob* FrameRecord::Source(GLuint buffer, GLenum target)
{
    // The target has its own binding, which is restored once the bytes are read, so the game does
    // not notice the call.
    const GLint was = Int(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING);
    glBindBuffer(target, buffer);
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<std::uint8_t> bytes(size_t(std::max(size, 0)));
    if (!bytes.empty()) glGetBufferSubData(target, 0, GLsizeiptr(bytes.size()), bytes.data());
    glBindBuffer(target, GLuint(was));
    // A buffer the pass filled again between two draws is kept once a content.
    for (auto it = blobs_.rbegin(); it != blobs_.rend(); ++it) {
        // Searching from the end finds the newest blob of this buffer, and only that one is
        // compared. Contents A, A, B, A give three blobs: the second A is shared, the last A is
        // stored again.
        if ((*it)->source != buffer) continue;
        if ((*it)->bytes == bytes) return it->get();
        break;
    }
    auto blob = std::make_unique<Blob>();
    blob->source = buffer;
    blob->bytes = std::move(bytes);
    blobs_.push_back(std::move(blob));
    return blobs_.back().get();
}

namespace {

// The array of a slot as GL has it now.
struct LiveArray {
    // The fields are GLint because the query calls write that type. When buffer is not 0, pointer
    // is a byte offset into it and not an address.
    bool on = false;
    GLint size = 4, type = GL_FLOAT, stride = 0, normalised = 0, buffer = 0;
    const void* pointer = nullptr;
};

// Asks GL for a slot, numbered as in ApplyArray. For coordinate slots it moves the client active
// unit and does not restore it; both callers save it before their loop and put it back after.
LiveArray ReadArray(int slot)
{
    LiveArray a;
    if (slot >= kAttrib0) {
        const GLuint i = GLuint(slot - kAttrib0);
        GLint on = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        a.on = on;
        // An array that is off is returned with default values; callers check on before they use
        // the rest.
        if (!a.on) return a;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalised);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
        void* p = nullptr;
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
        a.pointer = p;
        return a;
    }
    // The query names of a fixed array, so that one piece of code below can read whichever slot
    // was chosen. A size of 0 means GL has no size query for it.
    struct Names {
        GLenum cap, size, type, stride, buffer, pointer;
    };
    Names n{};
    if (slot >= kTexCoord0) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(slot - kTexCoord0));
        n = {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
             GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, GL_TEXTURE_COORD_ARRAY_POINTER};
    } else if (slot == kVertex) {
        n = {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
             GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER};
    } else if (slot == kNormal) {
        n = {GL_NORMAL_ARRAY, 0, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE, GL_NORMAL_ARRAY_BUFFER_BINDING,
             GL_NORMAL_ARRAY_POINTER};
    } else if (slot == kColour) {
        n = {GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
             GL_COLOR_ARRAY_BUFFER_BINDING, GL_COLOR_ARRAY_POINTER};
    } else {
        n = {GL_SECONDARY_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY_SIZE, GL_SECONDARY_COLOR_ARRAY_TYPE,
             GL_SECONDARY_COLOR_ARRAY_STRIDE, GL_SECONDARY_COLOR_ARRAY_BUFFER_BINDING,
             GL_SECONDARY_COLOR_ARRAY_POINTER};
    }
    a.on = glIsEnabled(n.cap);
    if (!a.on) return a;
    // Normals have three components by definition, hence the 3 where there is no size to ask for.
    a.size = n.size ? Int(n.size) : 3;
    a.type = Int(n.type);
    a.stride = Int(n.stride);
    a.buffer = Int(n.buffer);
    void* p = nullptr;
    glGetPointerv(n.pointer, &p);
    a.pointer = p;
    return a;
}

}  // namespace


// Hook for array draws, taking n ranges so that single and multiple draws share one path. It keeps
// the non-empty ranges and finds the highest vertex they reach, which tells Capture how much
// client memory to copy.
void FrameRecord::OnDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei n)
{
    // Draws outside the chosen pass are ignored, judged by the render environment that is current
    // now.
    if (!recording_ || EnvMgr_GetCurrentRenderEnvID() != pass_ || n <= 0) return;
    auto draw = std::make_unique<RecordedDraw>();
    GLint last = -1;
    for (GLsizei k = 0; k < n; ++k) {
        if (count[k] <= 0) continue;
        draw->first.push_back(first[k]);
        draw->count.push_back(count[k]);
        // A range starting at 10 with 6 vertices ends at vertex 15, so last becomes at least 15.
        last = std::max(last, first[k] + count[k] - 1);
    }
    // Still -1 when the ranges were all empty: nothing would be drawn, so nothing is recorded.
    if (last < 0) return;
    draw->mode = mode;
    Capture(std::move(draw), last);
}

namespace {

// Reads index k of a packed list. memcpy is used because the list may start at an address not
// aligned for its type. A type other than byte or short is read as four bytes.
GLuint ReadIndex(const std::uint8_t* p, GLenum type, GLsizei k)
{
    if (type == GL_UNSIGNED_BYTE) return p[k];
    if (type == GL_UNSIGNED_SHORT) {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * size_t(k), 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p + 4 * size_t(k), 4);
    return v;
}

}  // namespace

// Hook for indexed draws. With an element buffer bound, indices[k] is an offset into it and the
// buffer is kept whole; otherwise it is an address, and the lists are copied one after another
// into a new blob. The indices are scanned either way for the highest vertex, which Capture needs
// to size its copies of client arrays.
void FrameRecord::OnDrawElements(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices,
                                 GLsizei n)
{
    if (!recording_ || EnvMgr_GetCurrentRenderEnvID() != pass_ || n <= 0) return;
    auto draw = std::make_unique<RecordedDraw>();
    draw->elements = true;
    draw->mode = mode;
    draw->indexType = type;
    const size_t bytes = TypeBytes(type);
    const GLuint buffer = GLuint(Int(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    GLint last = -1;
    if (buffer) {
        const Blob* blob = Source(buffer, GL_ELEMENT_ARRAY_BUFFER);
        for (GLsizei k = 0; k < n; ++k) {
            const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(indices[k]);
            // A list that would run past the end of the buffer is left out before it is read. With
            // 2-byte indices, offset 12 and 6 indices reach byte 24, so a buffer of 20 bytes skips
            // it.
            if (count[k] <= 0 || offset + bytes * size_t(count[k]) > blob->bytes.size()) continue;
            for (GLsizei j = 0; j < count[k]; ++j)
                last = std::max(last, GLint(ReadIndex(blob->bytes.data() + offset, type, j)));
            draw->count.push_back(count[k]);
            // The offset holds for the copy too, because the blob begins where the game's buffer
            // does.
            draw->indexOffsets.push_back(offset);
        }
        draw->indices = blob;
    } else {
        auto blob = std::make_unique<Blob>();
        for (GLsizei k = 0; k < n; ++k) {
            if (count[k] <= 0 || !indices[k]) continue;
            const auto* p = static_cast<const std::uint8_t*>(indices[k]);
            for (GLsizei j = 0; j < count[k]; ++j) last = std::max(last, GLint(ReadIndex(p, type, j)));
            draw->count.push_back(count[k]);
            // Taken before the append, so it is where this list will start: two lists of six
            // 2-byte indices get offsets 0 and 12.
            draw->indexOffsets.push_back(blob->bytes.size());
            blob->bytes.insert(blob->bytes.end(), p, p + bytes * size_t(count[k]));
        }
        blobs_.push_back(std::move(blob));
        draw->indices = blobs_.back().get();
    }
    if (last < 0) return;
    Capture(std::move(draw), last);
}

// Fills in everything but the arrays and the draw's ranges, for Capture and OnBegin alike. Returns
// false, and the caller must then drop the draw, when it goes to another framebuffer than the
// first recorded draw did.
bool FrameRecord::CaptureState(RecordedDraw* draw)
{
    const GLint target = Int(GL_DRAW_FRAMEBUFFER_BINDING);
    // A negative target_ means no draw has been seen yet. The first one fixes the framebuffer, the
    // viewport that both pictures are read from, and the clear values with which Replay starts.
    if (target_ < 0) {
        target_ = target;
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour_);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
        clearStencil_ = Int(GL_STENCIL_CLEAR_VALUE);
        depthBits_ = Int(GL_DEPTH_BITS);
        stencilBits_ = Int(GL_STENCIL_BITS);
    }
    if (target != target_) {
        // Counted so that skipped draws can be told from a pass that had none.
        ++otherTarget_;
        return false;
    }
    RecordedDraw& d = *draw;
    d.programs.program = Int(GL_CURRENT_PROGRAM);
    glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &d.programs.vertexProgram);
    glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &d.programs.fragmentProgram);
    // Read only when a program is bound, since CaptureLocals asks the bound program.
    if (d.programs.vertexProgram) CaptureLocals(GL_VERTEX_PROGRAM_ARB, &d.vertexLocals);
    if (d.programs.fragmentProgram) CaptureLocals(GL_FRAGMENT_PROGRAM_ARB, &d.fragmentLocals);
    CaptureUniforms(GLuint(d.programs.program), &d.uniforms);
    CaptureMatrices(&d.matrices);
    CaptureLights(&d.lights);
    CaptureMaterial(&d.material);
    CaptureFog(&d.fog);
    CaptureRaster(&d.raster);
    // Without a stencil (or depth) buffer the test passes every fragment; the
    // back buffer has both, so the test is left off where the target had none.
    for (int i = 0; i < kCapCount; ++i)
        if ((kCaps[i] == GL_STENCIL_TEST && stencilBits_ == 0) || (kCaps[i] == GL_DEPTH_TEST && depthBits_ == 0))
            d.raster.caps[i] = 0;
    CaptureTextures(&d.textures);
    CaptureCurrent(&d.current);
    return true;
}

// Completes a draw by moving its enabled arrays into blobs, then takes it into draws_. lastVertex
// is the highest vertex the draw uses and bounds what is read from client memory.
void FrameRecord::Capture(std::unique_ptr<RecordedDraw> draw, GLint lastVertex)
{
    if (!CaptureState(draw.get())) return;
    RecordedDraw& d = *draw;
    const GLint client = Int(GL_CLIENT_ACTIVE_TEXTURE);
    for (int slot = 0; slot < kSlots; ++slot) {
        const LiveArray live = ReadArray(slot);
        Array& a = d.arrays[slot];
        a.on = live.on;
        if (!a.on) continue;
        a.size = live.size;
        a.type = GLenum(live.type);
        a.stride = live.stride;
        a.normalised = GLboolean(live.normalised);
        const std::uintptr_t pointer = reinterpret_cast<std::uintptr_t>(live.pointer);
        if (live.buffer) {
            a.blob = Source(GLuint(live.buffer), GL_ARRAY_BUFFER);
            // With a buffer bound, GL's pointer is already an offset, and it stays right because
            // Source copies from byte 0.
            a.offset = pointer;
            continue;
        }
        // Client memory: the vertices the draw reads, from vertex 0.
        const size_t element = size_t(a.size) * TypeBytes(a.type);
        // A stride of 0 means tightly packed, so the step is the size of the element.
        const size_t stride = a.stride ? size_t(a.stride) : element;
        // The last vertex needs its own element only, not a full stride, which keeps the read
        // inside an interleaved array. Three floats with stride 32 and lastVertex 99 give 32 * 99
        // + 12 = 3180 bytes.
        const size_t bytes = stride * size_t(lastVertex) + element;
        auto blob = std::make_unique<Blob>();
        const auto* p = reinterpret_cast<const std::uint8_t*>(pointer);
        // With a null pointer the blob stays empty, but the array still refers to it.
        if (p) blob->bytes.assign(p, p + bytes);
        blobs_.push_back(std::move(blob));
        a.blob = blobs_.back().get();
        a.offset = 0;
    }
    glClientActiveTexture(GLenum(client));
    // Counts the span from vertex 0 to lastVertex, which can be more than the draw uses.
    vertices_ += size_t(lastVertex) + 1;
    draws_.push_back(std::move(draw));
}

namespace {

// The pixels of a framebuffer's colour buffer (RGBA rows from the bottom), the
// read bindings kept.
std::vector<std::uint8_t> ReadPixels(GLint framebuffer, const GLint* viewport)
{
    // Four bytes a pixel: a viewport of 640 by 480 gives 1228800 bytes. Negative sizes count as 0
    // and give an empty result.
    std::vector<std::uint8_t> rgba(size_t(std::max(viewport[2], 0)) * size_t(std::max(viewport[3], 0)) * 4);
    if (rgba.empty()) return rgba;
    const GLint read = Int(GL_READ_FRAMEBUFFER_BINDING), readBuffer = Int(GL_READ_BUFFER);
    const GLint pack = Int(GL_PIXEL_PACK_BUFFER_BINDING), align = Int(GL_PACK_ALIGNMENT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(framebuffer));
    // A framebuffer object is read from its first colour attachment, the window's framebuffer from
    // its back buffer.
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    // With a pack buffer bound, glReadPixels would take the address as an offset into that buffer
    // and write there.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Rows then follow each other without padding, as the size above assumes. With an alignment of
    // 8, a row of 3 pixels would take 16 bytes and not 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, align);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pack));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    // The read buffer is a property of the framebuffer, so it is set again only once the earlier
    // framebuffer is bound.
    glReadBuffer(GLenum(readBuffer));
    return rgba;
}

}  // namespace

// Keeps the picture the game itself drew, for comparison with ReadBack. It needs recording to be
// still on, so it has to come before EndRecording, and at least one recorded draw, which set
// target_ and viewport_.
void FrameRecord::OnPassDone(int pass)
{
    if (!recording_ || pass != pass_ || target_ < 0) return;
    gamePicture_ = ReadPixels(target_, viewport_);
}

// ---- [immediate mode] --------------------------------------------------------

namespace {

constexpr int kBatchUnits = 4;   // the texture units an immediate draw gives coordinates for

// A vertex as an immediate draw sends it: position, colours, normal, texture
// coordinates and the tangent frame (attributes 6 and 7).
struct ImmediateVertex {
    // Floats only, so there are no gaps: 160 bytes, with position at 0, colour at 16, colour2 at
    // 32, normal at 48, texCoord at 64 and frame at 128. OnEnd uses this size as the stride of its
    // arrays.
    GLfloat position[4], colour[4], colour2[4], normal[4], texCoord[kBatchUnits][4], frame[2][4];
};

// Converts one array component to float by GL's rules. Normalised unsigned types map to 0..1, so
// byte 255 gives 1.0, and signed ones to -1..1. The signed range has one value more below zero,
// hence the clamp: -128 / 127 is about -1.008 and becomes -1.
GLfloat Component(const std::uint8_t* p, GLenum type, bool normalised)
{
    // The argument only chooses the type; its value is overwritten. memcpy allows p to be
    // unaligned.
    const auto get = [p](auto v) {
        std::memcpy(&v, p, sizeof(v));
        return v;
    };
    switch (type) {
    case GL_UNSIGNED_BYTE: return normalised ? GLfloat(get(std::uint8_t())) / 255.0f : GLfloat(get(std::uint8_t()));
    case GL_BYTE: return normalised ? std::max(GLfloat(get(std::int8_t())) / 127.0f, -1.0f) : GLfloat(get(std::int8_t()));
    case GL_UNSIGNED_SHORT:
        return normalised ? GLfloat(get(std::uint16_t())) / 65535.0f : GLfloat(get(std::uint16_t()));
    case GL_SHORT:
        return normalised ? std::max(GLfloat(get(std::int16_t())) / 32767.0f, -1.0f) : GLfloat(get(std::int16_t()));
    // Divided as double, since a float cannot hold each 32-bit integer exactly.
    case GL_UNSIGNED_INT: return normalised ? GLfloat(double(get(std::uint32_t())) / 4294967295.0) : GLfloat(get(std::uint32_t()));
    case GL_INT: return normalised ? std::max(GLfloat(double(get(std::int32_t())) / 2147483647.0), -1.0f) : GLfloat(get(std::int32_t()));
    case GL_DOUBLE: return GLfloat(get(double()));
    default: return get(GLfloat());
    }
}

}  // namespace

// The glBegin/glEnd pair being recorded. now plays the part of GL's current values: the attribute
// hooks change it, and each vertex stores a copy of it.
struct FrameRecord::Batch {
    std::unique_ptr<RecordedDraw> draw;
    ImmediateVertex now{};
    std::vector<ImmediateVertex> vertices;
    LiveArray arrays[kSlots];                  // as glArrayElement reads them
    const std::uint8_t* base[kSlots] = {};     // their vertex 0
};

// Opens a batch and reads all that it needs from GL at once, because GL refuses state queries
// between glBegin and glEnd. The hook must therefore run before the real glBegin is issued.
void FrameRecord::OnBegin(GLenum mode)
{
    if (!recording_ || EnvMgr_GetCurrentRenderEnvID() != pass_) return;
    batch_ = std::make_unique<Batch>();
    Batch& b = *batch_;
    b.draw = std::make_unique<RecordedDraw>();
    if (!CaptureState(b.draw.get())) {
        // Without a batch the hooks up to OnEnd return at once, so the whole pair is skipped.
        batch_.reset();
        return;
    }
    b.draw->mode = mode;
    const Current& c = b.draw->current;
    ImmediateVertex& v = b.now;
    // now starts from GL's current values, so a vertex sent before any colour or normal call still
    // gets what the game set earlier.
    v.position[3] = 1;
    std::memcpy(v.colour, c.colour, sizeof v.colour);
    std::memcpy(v.colour2, c.colour2, sizeof v.colour2);
    std::memcpy(v.normal, c.normal, sizeof v.normal);
    for (int u = 0; u < kBatchUnits; ++u) std::memcpy(v.texCoord[u], c.texCoord[u], sizeof v.texCoord[u]);
    std::memcpy(v.frame[0], c.attrib[6], sizeof v.frame[0]);
    std::memcpy(v.frame[1], c.attrib[7], sizeof v.frame[1]);
    const GLint client = Int(GL_CLIENT_ACTIVE_TEXTURE);
    for (int slot = 0; slot < kSlots; ++slot) {
        b.arrays[slot] = ReadArray(slot);
        const LiveArray& a = b.arrays[slot];
        if (!a.on) continue;
        const std::uintptr_t pointer = reinterpret_cast<std::uintptr_t>(a.pointer);
        // The bytes come from our copy, as the buffer cannot be read once glBegin is open. Their
        // address holds until OnEnd, because blobs are not moved and only the merged batch blob
        // grows. Client memory is used in place and read at each OnArrayElement.
        if (a.buffer) b.base[slot] = Source(GLuint(a.buffer), GL_ARRAY_BUFFER)->bytes.data() + pointer;
        else b.base[slot] = reinterpret_cast<const std::uint8_t*>(pointer);
    }
    glClientActiveTexture(GLenum(client));
    // Counts the pairs begun; immediate_ counts the draws left after merging.
    ++batches_;
}

// A position completes the vertex. now is copied whole and keeps its values, so attributes not
// given again carry over to the next vertex, as they do in GL.
void FrameRecord::OnVertex(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    if (!batch_) return;
    GLfloat* p = batch_->now.position;
    p[0] = x, p[1] = y, p[2] = z, p[3] = w;
    batch_->vertices.push_back(batch_->now);
}

void FrameRecord::OnNormal(GLfloat x, GLfloat y, GLfloat z)
{
    // Outside a batch nothing has to be stored: GL has the value, and the next captured draw reads
    // it through CaptureCurrent.
    if (!batch_) return;
    GLfloat* n = batch_->now.normal;
    n[0] = x, n[1] = y, n[2] = z;
}

void FrameRecord::OnColour(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    if (!batch_) return;
    GLfloat* c = batch_->now.colour;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

void FrameRecord::OnColour2(GLfloat r, GLfloat g, GLfloat b)
{
    if (!batch_) return;
    GLfloat* c = batch_->now.colour2;
    c[0] = r, c[1] = g, c[2] = b;
}

void FrameRecord::OnTexCoord(int unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q)
{
    // Units from kBatchUnits on are not carried by the vertices. They keep their value from
    // glBegin, and SameForBatch compares that value for this reason.
    if (!batch_ || unit < 0 || unit >= kBatchUnits) return;
    GLfloat* c = batch_->now.texCoord[unit];
    c[0] = s, c[1] = t, c[2] = r, c[3] = q;
}

void FrameRecord::OnAttrib(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    // Only attributes 6 and 7 have a place in ImmediateVertex.
    if (!batch_ || (index != 6 && index != 7)) return;
    GLfloat* c = batch_->now.frame[index - 6];
    c[0] = x, c[1] = y, c[2] = z, c[3] = w;
}

// Does what glArrayElement does: loads element i of the enabled arrays into now, then emits a
// vertex if there is a vertex array. No upper limit is known here, so i must lie within the game's
// arrays.
void FrameRecord::OnArrayElement(GLint i)
{
    if (!batch_ || i < 0) return;
    Batch& b = *batch_;
    // Reads one element as four floats. Components the array lacks come from defaults, so a pair
    // (s, t) becomes (s, t, 0, 1). With stride 24, element 5 starts at byte 120.
    const auto read = [&](int slot, bool normalised, GLfloat* out) {
        const LiveArray& a = b.arrays[slot];
        const size_t element = size_t(a.size) * TypeBytes(GLenum(a.type));
        const std::uint8_t* p = b.base[slot] + size_t(i) * (a.stride ? size_t(a.stride) : element);
        const GLfloat defaults[4] = {0, 0, 0, 1};
        for (int k = 0; k < 4; ++k)
            out[k] = k < a.size ? Component(p + size_t(k) * TypeBytes(GLenum(a.type)), GLenum(a.type), normalised)
                                : defaults[k];
    };
    // Slot 0, the position, is left for the end, because it emits the vertex and the other values
    // must be in place by then.
    for (int slot = 1; slot < kSlots; ++slot) {
        const LiveArray& a = b.arrays[slot];
        if (!a.on || !b.base[slot]) continue;
        // GL normalises integer normals and colours but takes texture coordinates as they are, so
        // this is used for the first two only. Generic attributes go by their own flag.
        const bool integer = a.type != GL_FLOAT && a.type != GL_DOUBLE;
        GLfloat v[4];
        if (slot == kNormal) {
            read(slot, integer, v);
            // Read through v so that the fourth float of now is not overwritten with the default
            // 1.
            std::memcpy(b.now.normal, v, sizeof(GLfloat) * 3);
        } else if (slot == kColour) {
            read(slot, integer, b.now.colour);
        } else if (slot == kColour2) {
            read(slot, integer, v);
            std::memcpy(b.now.colour2, v, sizeof(GLfloat) * 3);
        } else if (slot >= kTexCoord0 && slot < kTexCoord0 + kBatchUnits) {
            read(slot, false, b.now.texCoord[slot - kTexCoord0]);
        } else if (slot == kAttrib0 + 6 || slot == kAttrib0 + 7) {
            read(slot, a.normalised != 0, b.now.frame[slot - kAttrib0 - 6]);
        }
    }
    // Without a vertex array only the current values change and no vertex is added.
    if (b.arrays[kVertex].on && b.base[kVertex]) {
        GLfloat p[4];
        read(kVertex, false, p);
        OnVertex(p[0], p[1], p[2], p[3]);
    }
}

namespace {

// Two immediate draws with the same state (but for what their vertices carry) draw as one.
bool SameForBatch(const RecordedDraw& a, const RecordedDraw& b)
{
    // Uniforms are compared by position, so equal programs and equal list lengths are checked
    // before the loop below.
    if (!(a.programs == b.programs) || a.mode != b.mode || a.vertexLocals != b.vertexLocals ||
        a.fragmentLocals != b.fragmentLocals || a.uniforms.size() != b.uniforms.size())
        return false;
    for (size_t k = 0; k < a.uniforms.size(); ++k)
        if (!SameUniform(a.uniforms[k], b.uniforms[k])) return false;
    // Byte compares of whole groups; a difference that does not matter only keeps two draws apart.
    if (!Same(a.matrices, b.matrices) || !Same(a.lights, b.lights) || !Same(a.material, b.material) ||
        !Same(a.fog, b.fog) || !Same(a.raster, b.raster) || !Same(a.textures, b.textures))
        return false;
    // Of the current values, those the vertices do not carry.
    for (int u = kBatchUnits; u < kFixedUnits; ++u)
        if (std::memcmp(a.current.texCoord[u], b.current.texCoord[u], sizeof a.current.texCoord[u]) != 0) return false;
    // Attributes 6 and 7 are missing here, as are colours, normal and units 0 to 3: each vertex
    // has its own, so they may differ between merged pairs.
    for (int k = 1; k < 6; ++k)
        if (std::memcmp(a.current.attrib[k], b.current.attrib[k], sizeof a.current.attrib[k]) != 0) return false;
    return true;
}

}  // namespace

// Closes the pair and turns its vertices into a draw with interleaved arrays, or adds them to the
// draw before. Merging is right for strips and fans too, since each pair keeps its own range in
// first and count and is drawn as a separate primitive run.
void FrameRecord::OnEnd()
{
    if (!batch_) return;
    // Taken out of batch_ first, so whichever way this returns no batch stays open.
    std::unique_ptr<Batch> b = std::move(batch_);
    if (b->vertices.empty()) return;
    const auto bytes = reinterpret_cast<const std::uint8_t*>(b->vertices.data());
    const size_t size = b->vertices.size() * sizeof(ImmediateVertex);
    const GLint count = GLint(b->vertices.size());
    vertices_ += size_t(count);
    // The earlier batch must still be the newest draw. If another draw came in between, merging
    // would move this one ahead of it and change the picture.
    if (lastBatch_ && !draws_.empty() && draws_.back().get() == lastBatch_ && SameForBatch(*lastBatch_, *b->draw)) {
        Blob* blob = batchBlob_;
        // The new range begins where the blob ends: 1280 bytes already stored are 1280 / 160 = 8
        // vertices, so first is 8. It has to be computed before the bytes are appended.
        lastBatch_->first.push_back(GLint(blob->bytes.size() / sizeof(ImmediateVertex)));
        lastBatch_->count.push_back(count);
        blob->bytes.insert(blob->bytes.end(), bytes, bytes + size);
        return;
    }
    auto blob = std::make_unique<Blob>();
    blob->bytes.assign(bytes, bytes + size);
    RecordedDraw& d = *b->draw;
    // Describes one field of ImmediateVertex as an array. The slots not named below stay off, and
    // the replay uses the captured current values for them.
    const auto array = [&](int slot, GLint components, std::uintptr_t offset) {
        Array& a = d.arrays[slot];
        a.on = true;
        a.size = components;
        a.type = GL_FLOAT;
        a.stride = GLsizei(sizeof(ImmediateVertex));
        a.blob = blob.get();
        a.offset = offset;
    };
    array(kVertex, 4, offsetof(ImmediateVertex, position));
    array(kNormal, 3, offsetof(ImmediateVertex, normal));
    array(kColour, 4, offsetof(ImmediateVertex, colour));
    array(kColour2, 3, offsetof(ImmediateVertex, colour2));
    for (int u = 0; u < kBatchUnits; ++u)
        array(kTexCoord0 + u, 4, offsetof(ImmediateVertex, texCoord) + sizeof(GLfloat) * 4 * size_t(u));
    array(kAttrib0 + 6, 4, offsetof(ImmediateVertex, frame));
    array(kAttrib0 + 7, 4, offsetof(ImmediateVertex, frame) + sizeof(GLfloat) * 4);
    d.first = {0};
    d.count = {count};
    // The bare pointers are taken before the owners are moved into blobs_ and draws_. They let the
    // next OnEnd find this batch and extend it.
    batchBlob_ = blob.get();
    blobs_.push_back(std::move(blob));
    lastBatch_ = b->draw.get();
    draws_.push_back(std::move(b->draw));
    ++immediate_;
}

// ---- [replay] ----------------------------------------------------------------

void FrameRecord::Upload()
{
    // Runs once for the life of the record. Blobs added or extended later would not reach GL, so
    // recording has to be over before the first Replay.
    if (uploaded_) return;
    uploaded_ = true;
    const GLint was = Int(GL_ARRAY_BUFFER_BINDING);
    for (const auto& b : blobs_) {
        glGenBuffers(1, &b->copy);
        // Index blobs go through this target as well; a buffer object can be bound to another
        // target later, and this way the element binding is not touched.
        glBindBuffer(GL_ARRAY_BUFFER, b->copy);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b->bytes.size()), b->bytes.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(was));
}

// Draws the record into the window's back buffer. The first draw sends its state in full and later
// ones send differences, which holds only as long as nothing else changes GL state during the
// loop. State is left as the last draw set it.
void FrameRecord::Replay()
{
    Upload();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // glClear obeys the scissor test and the colour, depth and stencil masks, so these are opened
    // first. Otherwise the state left by an earlier replay could leave parts of the old picture
    // standing.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    glClearDepth(clearDepth_);
    glClearStencil(clearStencil_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const RecordedDraw* before = nullptr;
    // The uniforms each program was last given in this replay.
    std::vector<std::pair<GLint, const std::vector<Uniform>*>> given;
    for (const auto& p : draws_) {
        const RecordedDraw& d = *p;
        // Programs come first, because the parameters and uniforms below go to the programs bound
        // here.
        if (!before || !(before->programs == d.programs)) {
            glUseProgram(GLuint(d.programs.program));
            glBindProgramARB(GL_VERTEX_PROGRAM_ARB, GLuint(d.programs.vertexProgram));
            glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(d.programs.fragmentProgram));
        }
        // Sends the parameters whose 16 bytes, four floats, differ from was, or the full list when
        // was is null or of another length.
        const auto locals = [&](GLenum target, const std::vector<GLfloat>& now, const std::vector<GLfloat>* was) {
            for (size_t i = 0; i * 4 < now.size(); ++i)
                if (!was || was->size() != now.size() || std::memcmp(&now[4 * i], &(*was)[4 * i], 16) != 0)
                    glProgramLocalParameter4fvARB(target, GLuint(i), &now[4 * i]);
        };
        // Local parameters belong to the program object, so the draw before is a valid reference
        // only if it used the same program. After a change the full list is sent.
        if (d.programs.vertexProgram)
            locals(GL_VERTEX_PROGRAM_ARB, d.vertexLocals,
                   before && before->programs.vertexProgram == d.programs.vertexProgram ? &before->vertexLocals
                                                                                      : nullptr);
        if (d.programs.fragmentProgram)
            locals(GL_FRAGMENT_PROGRAM_ARB, d.fragmentLocals,
                   before && before->programs.fragmentProgram == d.programs.fragmentProgram ? &before->fragmentLocals
                                                                                          : nullptr);
        // Uniform values stay with a GLSL program while others are in use, so the reference is the
        // last draw with this program and not simply the draw before. With programs 3, 5, 3, the
        // third draw is compared with the first. The kept pointers are valid because draws_ does
        // not change here.
        if (d.programs.program) {
            auto it = std::find_if(given.begin(), given.end(),
                                   [&](const auto& g) { return g.first == d.programs.program; });
            const std::vector<Uniform>* was = it != given.end() ? it->second : nullptr;
            for (size_t k = 0; k < d.uniforms.size(); ++k)
                if (!was || k >= was->size() || !SameUniform((*was)[k], d.uniforms[k])) ApplyUniform(d.uniforms[k]);
            if (it != given.end()) it->second = &d.uniforms;
            else given.emplace_back(d.programs.program, &d.uniforms);
        }
        // Remembered because ApplyLights destroys the model-view, which then has to be loaded
        // again below.
        const bool lights = !before || !Same(before->lights, d.lights);
        if (lights) ApplyLights(d.lights);
        if (!before || !Same(before->material, d.material)) ApplyMaterial(d.material);
        if (!before || !Same(before->fog, d.fog)) ApplyFog(d.fog);
        if (!before || !Same(before->raster, d.raster)) ApplyRaster(d.raster);
        if (!before || !Same(before->textures, d.textures)) ApplyTextures(d.textures, before ? &before->textures : nullptr);
        if (lights || !before || !Same(before->matrices, d.matrices)) ApplyMatrices(d.matrices);
        else glMatrixMode(GL_MODELVIEW);
        if (!before || !Same(before->current, d.current)) ApplyCurrent(d.current);
        for (int slot = 0; slot < kSlots; ++slot)
            if (!before || !(before->arrays[slot] == d.arrays[slot])) ApplyArray(slot, d.arrays[slot]);
        if (d.elements) {
            // The element buffer is bound for each indexed draw without a compare; it is not part
            // of the arrays checked above.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices->copy);
            std::vector<const void*> offsets(d.indexOffsets.size());
            // GL takes the offsets as pointers when an element buffer is bound.
            for (size_t k = 0; k < offsets.size(); ++k) offsets[k] = reinterpret_cast<const void*>(d.indexOffsets[k]);
            glMultiDrawElements(d.mode, d.count.data(), d.indexType, offsets.data(), GLsizei(d.count.size()));
        } else {
            glMultiDrawArrays(d.mode, d.first.data(), d.count.data(), GLsizei(d.count.size()));
        }
        before = &d;
    }
}

// The parameter values of one program before a replay overwrites them. A GLSL program uses
// uniforms, an ARB program uses locals, and the other list stays empty.
struct FrameRecord::SavedProgram {
    GLenum target;   // 0 for a GLSL program
    GLint name;
    std::vector<Uniform> uniforms;
    std::vector<GLfloat> locals;
};

// Notes what the programs used by the record hold now, which may differ from what was recorded.
// Call it after recording and before Replay, or the values saved are those of the replay.
void FrameRecord::SavePrograms()
{
    saved_.clear();
    // The target is compared along with the name, since GLSL and ARB programs are numbered
    // separately and may share a number.
    const auto seen = [this](GLenum target, GLint name) {
        return std::any_of(saved_.begin(), saved_.end(),
                           [&](const SavedProgram& p) { return p.target == target && p.name == name; });
    };
    // CaptureLocals reads the bound program, so the loop binds one after another. The two bindings
    // kept here are set again at the end.
    const GLint vertex = [] {
        GLint v = 0;
        glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &v);
        return v;
    }();
    const GLint fragment = [] {
        GLint v = 0;
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &v);
        return v;
    }();
    for (const auto& d : draws_) {
        const Programs& p = d->programs;
        if (p.program && !seen(0, p.program)) {
            // The entry is added first and filled in place, so the list is not copied.
            // glGetUniform takes the program by name, and nothing needs to be bound for it.
            saved_.push_back({0, p.program, {}, {}});
            CaptureUniforms(GLuint(p.program), &saved_.back().uniforms);
        }
        const std::pair<GLenum, GLint> arb[2] = {{GL_VERTEX_PROGRAM_ARB, p.vertexProgram},
                                                 {GL_FRAGMENT_PROGRAM_ARB, p.fragmentProgram}};
        for (const auto& [target, name] : arb) {
            if (!name || seen(target, name)) continue;
            saved_.push_back({target, name, {}, {}});
            glBindProgramARB(target, GLuint(name));
            CaptureLocals(target, &saved_.back().locals);
        }
    }
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, GLuint(vertex));
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(fragment));
}

// Puts the saved values back, and may run again after a further replay because saved_ is kept. The
// programs it selects stay selected, so their bindings must be restored afterwards, as the
// destructor of KeepGameState does.
void FrameRecord::RestorePrograms()
{
    for (const SavedProgram& p : saved_) {
        if (!p.target) {
            glUseProgram(GLuint(p.name));
            for (const Uniform& u : p.uniforms) ApplyUniform(u);
            continue;
        }
        glBindProgramARB(p.target, GLuint(p.name));
        for (size_t i = 0; i * 4 < p.locals.size(); ++i)
            glProgramLocalParameter4fvARB(p.target, GLuint(i), &p.locals[4 * i]);
    }
}

// Covers the same rectangle and pixel format as gamePicture_, so the two can be compared byte by
// byte. Read it before the buffers are swapped, as the back buffer's content is undefined after
// that.
std::vector<std::uint8_t> FrameRecord::ReadBack() const { return ReadPixels(0, viewport_); }

}  // namespace framebench
