// Test helper: captures what the framework's print functions write by
// routing the sinks to a callback for the lifetime of the object.
#pragma once
#include "PxError.h"

#include <string>

class PxCaptureOutput {
public:
    PxCaptureOutput()
    {
        _pxErrorSystemInit();
        s_text.clear();
        PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
        PxErrorSetOutputCallback(&Sink);
    }
    ~PxCaptureOutput() { _pxErrorSystemInit(); }
    const std::string& Text() const { return s_text; }
    void Clear() { s_text.clear(); }

private:
    static PxSint32 Sink(const char* text)
    {
        s_text += text;
        return 7;
    }
    static inline std::string s_text;
};
