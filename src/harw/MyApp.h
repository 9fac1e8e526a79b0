// The game's application object.
#pragma once
#include "DrovaneApplication.h"

class MyApp : public DrovaneApplication {
public:
    MyApp(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW, PxSint32 resoH, PxSint32 vsync,
          int argc, char** argv);
    ~MyApp() override;

    PxBool Initialize() override;
    PxBool Process() override;
    PxBool Finalize() override;
    PxBool BeginFrame() override;
    PxBool EndFrame() override;
};

extern MyApp* myapp;
