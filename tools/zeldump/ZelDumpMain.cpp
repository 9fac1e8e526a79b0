// zeldump [--frames N] [--input SCRIPT] [--set NAME=VALUE].. [--label L]
//         [--bmp PREFIX] FILE.zel
// Plays a .zel file headless and prints the renderer calls of every frame.
// --input plays a scripted input (lines "FRAME [key K].. [pointer X Y] [down]"),
// --set gives the root clip a variable before the first frame, --label jumps
// there first, --bmp writes each frame's picture as PREFIX_NNN.bmp.
#include "ZelCanvas.h"
#include "PxError.h"
#include "zelDecoder.h"
#include "zelMovieClip.h"
#include "zelReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

int Usage()
{
    fprintf(stderr, "usage: zeldump [--frames N] [--input SCRIPT] [--set NAME=VALUE].. [--label L] [--bmp PREFIX] FILE.zel\n");
    return 2;
}

bool ReadText(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

void Print(zel::RecordingRenderer* renderer)
{
    for (const std::string& call : renderer->Take()) printf("  %s\n", call.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = 1;
    const char* inputPath = nullptr;
    const char* label = nullptr;
    const char* bmp = nullptr;
    const char* path = nullptr;
    std::vector<std::pair<std::string, std::string>> sets;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = atoi(argv[++i]);
        else if (strcmp(argv[i], "--input") == 0 && i + 1 < argc) inputPath = argv[++i];
        else if (strcmp(argv[i], "--label") == 0 && i + 1 < argc) label = argv[++i];
        else if (strcmp(argv[i], "--bmp") == 0 && i + 1 < argc) bmp = argv[++i];
        else if (strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            const char* eq = strchr(argv[++i], '=');
            if (!eq) return Usage();
            sets.push_back({std::string(argv[i], size_t(eq - argv[i])), std::string(eq + 1)});
        } else if (!path && argv[i][0] != '-') path = argv[i];
        else return Usage();
    }
    if (!path || frames < 0) return Usage();
    _pxErrorSystemInit();   // the player's warnings go to the error stream

    // The picture takes the movie's size from the file's header.
    std::string image;
    if (!ReadText(path, image)) {
        fprintf(stderr, "zeldump: cannot open %s\n", path);
        return 1;
    }
    zel::ZEL header;
    int width = 640, height = 480;
    if (zel::zel_Read(image.data(), image.size(), &header) == 0) {
        width = std::clamp((header.movieSize.xmax - header.movieSize.xmin) / 20, 1, 4096);
        height = std::clamp((header.movieSize.ymax - header.movieSize.ymin) / 20, 1, 4096);
        zel::tag_FreeAll(header.firstTag);
    }

    auto* canvas = new ZelCanvas(width, height);
    auto* input = new zel::ScriptedInput;
    zel::system_SetRenderer(canvas);
    zel::system_SetInputDevice(input);
    zel::system_Init();
    int status = 0;
    if (inputPath) {
        std::string script, error;
        if (!ReadText(inputPath, script) || !input->Parse(script, error)) {
            fprintf(stderr, "zeldump: %s: %s\n", inputPath, error.empty() ? "cannot open" : error.c_str());
            zel::system_Uninit();
            return 1;
        }
    }
    {
        zel::Decoder decoder;
        const bool loaded = decoder.Load(path);
        printf("load %s: %s\n", path, loaded ? "ok" : "failed");
        Print(canvas);
        if (!loaded) status = 1;
        for (const auto& s : sets) decoder.SetVariable(s.first, zel::Variable(s.second));
        if (label) decoder.Goto(label);
        for (int f = 0; f < frames && loaded; ++f) {
            printf("frame %d\n", f);
            decoder.Play();
            zel::system_Update();
            if (bmp) {
                char name[64];
                snprintf(name, sizeof name, "_%03d.bmp", f);
                if (!canvas->WriteBMP(std::string(bmp) + name)) {
                    fprintf(stderr, "zeldump: cannot write %s%s\n", bmp, name);
                    status = 1;
                } else {
                    printf("  bmp %s%s: %zu pixels painted\n", bmp, name, canvas->PaintedPixels());
                }
            }
            Print(canvas);
        }
    }
    zel::system_Uninit();
    return status;
}
