// Fuzz entry for the UI player: the input is a .zel file whose body is not
// scrambled (so mutations reach the tags); it is scrambled here, loaded,
// played for a few frames under changing keys and pointer, driven through
// the decoder's calls, and released. A per-frame step limit keeps endless
// scripts short; the interpreter is restarted at the end so that objects
// holding each other are freed and leaks stay visible.
#include "PxError.h"
#include "zelDecoder.h"
#include "zelReader.h"
#include "zelRecordDevice.h"
#include "zelAction.h"
#include "zelDisplayObject.h"
#include "zelScriptObject.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kFrames = 8;

// Keys, a press and a release inside the usual boxes, and nothing, in turn.
class CyclingInput : public zel::InputDevice {
public:
    bool IsPressAnyKey() override { return Phase() == 0; }
    bool IsPushKey(zel::u8 code) override { return Phase() == 0 && code == 49; }
    zel::u16 GetPointingEvent(const zel::RECT16&) override
    {
        static const zel::u16 bits[4] = {0x21, 0x0E, 0x13, 0x01};
        return bits[Phase()];
    }
    zel::u16 GetCursorX() override { return zel::u16(12 + Phase()); }
    zel::u16 GetCursorY() override { return 14; }
    void     UpdateFrame() override { ++m_frame; }

private:
    int Phase() const { return m_frame & 3; }
    int m_frame = 0;
};

void Start()
{
    static bool started;
    if (started) return;
    started = true;
    PxErrorSetOutputMode(0);
    if (!freopen("/dev/null", "w", stdout)) return;   // Trace lines would flood the fuzzer's output
    auto* renderer = new zel::RecordingRenderer;
    renderer->SetRecording(false);
    zel::system_SetRenderer(renderer);
    zel::system_SetInputDevice(new CyclingInput);
    zel::system_Init();
    zel::action_SetStepLimit(20000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    Start();
    std::vector<uint8_t> image(data, data + size);
    zel::keyStream key(zel::zel_GetKeySeed());
    for (size_t i = 8; i < image.size(); ++i) image[i] ^= key.Next();
    {
        zel::Decoder decoder;
        decoder.Load(image.data(), image.size(), "fuzz.zel");
        decoder.SetVariable("score", zel::Variable(12));
        for (int f = 0; f < kFrames; ++f) {
            if (f == 3) decoder.Goto("end");
            if (f == 5) decoder.Reset();
            decoder.Play();
            zel::system_Update();
        }
        decoder.Invoke("sum", {zel::Variable(1), zel::Variable("2")});
        decoder.GetVariable("total").ToStringValue();
        decoder.IsEnded();
    }
    zel::system_Update();
    zel::action_Uninit();
    // With the file gone nothing may stay alive: an exported definition
    // still held, a display object or a script object is a lost reference.
    for (const auto& entry : zel::g_exportedObjects) {
        if (entry.second) __builtin_trap();
    }
    if (zel::DisplayObject::LiveCount() != 0 || zel::asobject_LiveCount() != 0) __builtin_trap();
    zel::action_Init();
    zel::Variable::sm_constant.clear();
    return 0;
}
