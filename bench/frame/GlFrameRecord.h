// A record of the draws one render pass made in one frame, read from GL
// itself at each draw call (the benchmark's link wraps the draw calls): the
// programs with their uniforms and parameters, matrices, lights, material,
// fog, enables, blending, depth, textures and the vertex and index data (the
// game's buffers and client arrays copied). The replay draws the same list in
// plain GL: static buffers uploaded once, one draw a mesh, only the state
// that changed from the draw before set again.
#pragma once
#include "GL/qnGL.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace framebench {

struct RecordedDraw;

class FrameRecord {
public:
    struct Blob;   // vertex or index bytes, with our buffer once uploaded

    FrameRecord();
    ~FrameRecord();

    // The draws made while the render system renders pass `pass` are kept
    // from the next frame's start until EndRecording.
    void BeginRecording(int pass);
    void EndRecording();
    bool Recording() const { return recording_; }

    // Called by the draw-call wrappers before the driver's own.
    void OnDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei n);
    void OnDrawElements(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei n);
    // Immediate-mode draws, between the wrapped glBegin and glEnd: the
    // vertices they send become a vertex array of their own.
    void OnBegin(GLenum mode);
    void OnEnd();
    bool InBatch() const { return batch_ != nullptr; }
    void OnVertex(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    void OnNormal(GLfloat x, GLfloat y, GLfloat z);
    void OnColour(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void OnColour2(GLfloat r, GLfloat g, GLfloat b);
    void OnTexCoord(int unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
    void OnAttrib(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    void OnArrayElement(GLint i);
    // Called by the pass wrapper once the recorded pass has rendered: its
    // picture is read from the target it drew into.
    void OnPassDone(int pass);

    int Pass() const { return pass_; }
    size_t Draws() const { return draws_.size(); }
    size_t Calls() const { return Draws() - Immediate() + Batches(); }   // as the game made them
    size_t Immediate() const { return immediate_; }   // of the draws, those sent in immediate mode ...
    size_t Batches() const { return batches_; }       // ... as so many glBegin and glEnd
    size_t OtherTarget() const { return otherTarget_; }
    size_t Vertices() const { return vertices_; }
    GLint Width() const { return viewport_[2]; }
    GLint Height() const { return viewport_[3]; }
    GLint DepthBits() const { return depthBits_; }
    GLint StencilBits() const { return stencilBits_; }
    // The pass's picture as it rendered (RGBA rows from the bottom).
    const std::vector<std::uint8_t>& GamePicture() const { return gamePicture_; }

    // Uploads the recorded vertex and index data into buffers of its own;
    // once, after the recording.
    void Upload();
    // Draws the list into the window's back buffer, cleared as the pass's
    // target was (inside a KeepGameState, when the game draws again after it).
    void Replay();
    // The uniforms and local parameters of the programs the record draws
    // with, as the game left them, and put back (inside a KeepGameState):
    // a replay leaves them as the recorded frame had them.
    void SavePrograms();
    void RestorePrograms();
    // The back buffer's picture after Replay (RGBA rows from the bottom).
    std::vector<std::uint8_t> ReadBack() const;

private:
    struct Batch;
    // Fills the draw's state and data; false (nothing kept) when it went to another target.
    bool CaptureState(RecordedDraw* draw);
    void Capture(std::unique_ptr<RecordedDraw> draw, GLint lastVertex);
    const Blob* Source(GLuint buffer, GLenum target);

    bool recording_ = false;
    int pass_ = -1;
    GLint target_ = -1;    // the framebuffer the pass's first draw went to
    GLint viewport_[4] = {0, 0, 0, 0};
    GLfloat clearColour_[4] = {0, 0, 0, 0};
    GLfloat clearDepth_ = 1;
    GLint clearStencil_ = 0;
    GLint depthBits_ = 0, stencilBits_ = 0;   // the target's
    size_t immediate_ = 0, batches_ = 0, otherTarget_ = 0, vertices_ = 0;
    RecordedDraw* lastBatch_ = nullptr;   // the last immediate draw, which the next may join
    Blob* batchBlob_ = nullptr;           // its vertices
    std::vector<std::unique_ptr<RecordedDraw>> draws_;
    std::vector<std::unique_ptr<Blob>> blobs_;
    std::vector<std::uint8_t> gamePicture_;
    std::unique_ptr<Batch> batch_;
    struct SavedProgram;
    std::vector<SavedProgram> saved_;
    bool uploaded_ = false;
};

// The GL state the game set (attributes, bindings, programs, matrices) while
// it lives, put back at its end.
class KeepGameState {
public:
    KeepGameState();
    ~KeepGameState();
    KeepGameState(const KeepGameState&) = delete;
    KeepGameState& operator=(const KeepGameState&) = delete;

private:
    GLint program_ = 0, vertex_ = 0, fragment_ = 0, draw_ = 0, read_ = 0, array_ = 0, element_ = 0, active_ = 0,
          client_ = 0;
    GLint bound2d_[16] = {}, boundCube_[16] = {};
};


}  // namespace framebench
