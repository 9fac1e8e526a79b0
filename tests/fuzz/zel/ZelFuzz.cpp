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

#include <cstring>
#include <vector>

namespace {

constexpr int kFrames = 8;

void Start()
{
    static bool started;
    if (started) return;
    started = true;
    PxErrorSetOutputMode(0);
    auto* renderer = new zel::RecordingRenderer;
    renderer->SetRecording(false);
    auto* input = new zel::ScriptedInput;
    zel::InputState key, press, release;
    key.keys = {49};
    key.x = 12;
    press.x = release.x = 14;
    press.y = release.y = 14;
    press.button = true;
    for (int f = 0; f < 1 << 20; f += 4) {
        input->Set(f, key);
        input->Set(f + 1, press);
        input->Set(f + 2, release);
        input->Set(f + 3, zel::InputState());
    }
    zel::system_SetRenderer(renderer);
    zel::system_SetInputDevice(input);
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
    zel::action_Init();
    zel::Variable::sm_constant.clear();
    return 0;
}
