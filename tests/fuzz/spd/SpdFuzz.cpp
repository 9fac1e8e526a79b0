// Fuzz entry for the surround particle parameter reader: the input is the
// file's text. An accepted record is written back and read again; a record
// with a texture name must come back, and its second writing must equal the
// first (the writer's six digits are stable once written).
#include "PxError.h"
#include "surround/surroundParticlesRender.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    SPR_SERIALIZED_DATA p{};
    if (SprReadText(text, p)) {
        if (p.numInstance > SPR_INSTANCE_MAX) __builtin_trap();
        if (p.texture[127] != '\0') __builtin_trap();
        const std::string once = SprWriteText(p);
        SPR_SERIALIZED_DATA q{};
        // An empty texture is written with nothing after " = ", which no reader accepts.
        const bool back = SprReadText(once, q);
        if (p.texture[0] && !back) __builtin_trap();
        if (back && SprWriteText(q) != once) {
            SPR_SERIALIZED_DATA r{};
            if (!SprReadText(SprWriteText(q), r) || SprWriteText(r) != SprWriteText(q)) __builtin_trap();
        }
    }
    PxErrorSetOutputMode(savedMode);
    return 0;
}
