// The host's handle on one playing animation.
#include "zelDecoder.h"

#include "zelMovieClip.h"
#include "zelRender.h"
#include "PxFile.h"

#include <cstdio>

namespace zel {

// Wraps one root clip and forwards the host's calls to it. A Load creates the clip, and the
// decoder owns it until destruction; the other calls test for it first and otherwise do nothing or
// return an empty or false result. Position and scale are kept here, outside the clip, and reach
// the drawing only as a matrix around Render in Play.
Decoder::~Decoder() { delete m_state; }

bool Decoder::Load(const std::string& filename)
{
    if (m_state) return false;
    m_state = new MovieClip;
    FILE* file = PxFileOpenRegular(filename.c_str());
    if (!file) return false;
    // The file is closed right after Build, so the clip must have read all it needs by then.
    const bool built = m_state->Build(file, filename);
    if (built) m_state->SetName(filename);
    fclose(file);
    return built;
}

bool Decoder::Load(const void* ptr, unsigned long size, const std::string& identifer)
{
    // A null pointer is refused before a clip is created, so the decoder can still load
    // afterwards.
    if (m_state || !ptr) return false;
    m_state = new MovieClip;
    const bool built = m_state->Build(ptr, size, identifer);
    if (built) m_state->SetName(identifer);
    return built;
}

std::string Decoder::GetSourceName() const { return m_state ? m_state->GetName() : std::string(); }

Variable Decoder::GetVariable(const std::string& name) const { return m_state ? m_state->GetVariable(name) : Variable(); }

void Decoder::SetVariable(const std::string& name, const Variable& value)
{
    if (m_state) m_state->SetVariable(name, value);
}

Variable Decoder::Invoke(std::string name, const std::vector<Variable>& args) const
{
    if (!m_state) return Variable();
    PlayScope scope;
    // A function is an ordinary variable of the root clip, looked up by name and called with that
    // clip as its context.
    const Variable function = m_state->GetVariable(name);
    return function.CallFunction(m_state, args);
}

void Decoder::Goto(const std::string& label)
{
    if (!m_state) return;
    m_state->ClearJumpFrames();
    m_state->GoToLabel(label);
}

void Decoder::SetPlayFlag(bool play)
{
    if (m_state) m_state->SetPlay(play);
}

void Decoder::Play()
{
    if (!m_state) return;
    PlayScope scope;
    MATRIX m;
    posture_ToMatrix(m_posture, m);
    // The posture applies to everything drawn inside Render; the pop below must match this push,
    // or the next drawing would inherit it.
    matrix_Push(m);
    m_state->Render(nullptr);
    matrix_Pop();
}

bool Decoder::IsEnded() { return m_state ? m_state->IsEnded() : false; }

void Decoder::Reset()
{
    if (m_state) m_state->Reset();
}

}  // namespace zel
