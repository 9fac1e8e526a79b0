// One playing animation as the host sees it: load a file, place it, pass
// values in and out, call its functions, jump to labels and play it one
// frame at a time. Operations on a decoder that has loaded nothing do
// nothing and answer neutral values.
#pragma once
#include "zelSystem.h"
#include "zelVariable.h"

#include <string>
#include <vector>

namespace zel {

class Decoder {
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // One-shot: false once a root clip exists (even one left by a failed
    // load), for a file that cannot be opened, or for a stream whose header
    // is wrong.
    bool Load(const std::string& filename);
    bool Load(const void* ptr, unsigned long size, const std::string& identifer);

    void  SetX(float x) { m_posture.tx = x; }   // screen pixels
    void  SetY(float y) { m_posture.ty = y; }
    void  SetSx(float sx) { m_posture.sx = sx; }
    void  SetSy(float sy) { m_posture.sy = sy; }
    float GetX() const { return m_posture.tx; }
    float GetY() const { return m_posture.ty; }
    float GetSx() const { return m_posture.sx; }
    float GetSy() const { return m_posture.sy; }

    std::string GetSourceName() const;
    Variable    GetVariable(const std::string& name) const;
    void        SetVariable(const std::string& name, const Variable& value);
    Variable    Invoke(std::string name, const std::vector<Variable>& args) const;
    void        Goto(const std::string& label);   // the queue cleared, then the label's frame queued
    void        SetPlayFlag(bool play);
    void        Play();                            // advance, frame actions and drawing of one frame
    bool        IsEnded();
    void        Reset();

    MovieClip* GetRootClip() const { return m_state; }

private:
    MovieClip* m_state = nullptr;
    POSTURE    m_posture = c_postureInit;
};

}  // namespace zel
