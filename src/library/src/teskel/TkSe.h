// Sound-effect side of the sound library: the start parameters, the play
// request record, the enumerations and the flat C interface that forwards
// to the one package manager held by the sound system.
#pragma once
#include "PxTypes.h"

struct PxChunk;

struct TkSeAu30Parameter {   // not used by this implementation
    PxSint32 max_voices;
    PxSint32 sample_frame;
    PxSint32 reset_flag;
    PxSint32 max_voice_channels;
    PxSint32 max_software_voices;
};

struct TkSeAu10Parameter {   // handed to the kit's start parameters
    PxSint32 resetflag;
    PxSint32 voicenum;
    PxSint32 voicebuffersize;
    PxSint32 databuffersize;
    PxSint32 tmppcmbuffersize;
};

struct TkSeInitParameter {
    PxUint32          maxPackage;   // packages registered at once
    PxUint32          maxUnit;      // kit players created at start
    PxUint32          workSize;     // bytes of the SE work heap
    TkSeAu30Parameter au30;
    TkSeAu10Parameter au10;
};

enum TK_SE_UNIT_STATUS {
    TK_SE_UNIT_STATUS_EMPTY = 0,
    TK_SE_UNIT_STATUS_WAIT  = 1,
    TK_SE_UNIT_STATUS_PLAY  = 2,
};

enum TK_FX_SLOT {
    TK_FX_SLOT_0   = 0,
    TK_FX_SLOT_1   = 1,
    TK_FX_SLOT_2   = 2,
    TK_FX_SLOT_3   = 3,
    TK_FX_SLOT_MAX = 4,
};

enum TK_EFFECT_TYPE {
    TK_EFFECT_NON               = -1,
    TK_EFFECT_REVERB            = 0,
    TK_EFFECT_AGC_COMPRESSOR    = 1,
    TK_EFFECT_AUTOWAH           = 2,
    TK_EFFECT_CHORUS            = 3,
    TK_EFFECT_DISTORTION        = 4,
    TK_EFFECT_ECHO              = 5,
    TK_EFFECT_EQUALIZER         = 6,
    TK_EFFECT_FLANGER           = 7,
    TK_EFFECT_FREQUENCY_SHIFTER = 8,
    TK_EFFECT_VOCAL_MORPHER     = 9,
    TK_EFFECT_PITCH_SHIFTER     = 10,
    TK_EFFECT_RING_MODULATOR    = 11,
    TK_EFFECT_TYPE_MAX          = 12,
};

// One play request: a unit (kit player), a package and a cue, with the
// sound parameters applied after the cue has started.
struct TkSeUnit {
    PxUint32   unitId;         // 0 .. maxUnit - 1
    PxUint32   packageHandle;
    PxUint32   cueId;
    PxFloat32  volume;
    PxSint32   pitch;
    PxFloat32  ang_ofst;       // 3D pan angle offset
    PxFloat32  ang_gain;       // carried, not used
    PxUint32   control;        // of an interactive cue
    PxSint32   partnum;        // 0 or less: a plain cue
    PxFloat32  wet0_ofst;
    TK_FX_SLOT fxslot;
    PxUint32   priorityMode;   // 0 higher last, 1 higher first

    TkSeUnit() = default;
    // The priority mode comes eleventh and the effect slot twelfth.
    TkSeUnit(PxUint32 unit, PxUint32 package, PxUint32 cue, PxFloat32 vol, PxSint32 pit, PxFloat32 angOfst,
             PxFloat32 angGain, PxUint32 ctrl, PxSint32 parts, PxFloat32 wet0, PxUint32 priority, TK_FX_SLOT slot)
        : unitId(unit), packageHandle(package), cueId(cue), volume(vol), pitch(pit), ang_ofst(angOfst),
          ang_gain(angGain), control(ctrl), partnum(parts), wet0_ofst(wet0), fxslot(slot), priorityMode(priority)
    {
    }
};

typedef void (*TkCriAudioErrorCallBack)(PxSint32 code);

PxBool   TkSeUnitInitCriAu(TkSeInitParameter* param);
PxBool   TkSeUnitFinishCriAu();
PxUint32 TkSeUnitEntry(PxChunk* chunk);          // the package handle, 0 on failure
void     TkSeUnitDestruct(PxUint32 handle);      // 0: every package
void*    TkSeHeapAlloc(PxUint32 size);
void     TkSeHeapFree(void* address);
TK_SE_UNIT_STATUS TkSeUnitCheck(TkSeUnit* unit);
PxBool   TkSeUnitCheckBlockReady();              // always 1
void     TkSeUnitPlay(TkSeUnit* unit);
void     TkSeUnitStop(TkSeUnit* unit);
void     TkSeUnitStopAll();
void     TkSeUnitExecute();
void     TkCryAudioEntryUserErrorCallBack(TkCriAudioErrorCallBack function);
void     TkSeUnitUpdate(TkSeUnit* unit);
void     TkSeUnitSetVolume(TkSeUnit* unit);
void     TkSeUnitSetPitch(TkSeUnit* unit);
void     TkSeUnitSetPan3dAngle(TkSeUnit* unit);
void     TkSeUnitSetControlIcs(TkSeUnit* unit);
void     TkSeUnitSetWet0OffsetLevel(TkSeUnit* unit);
void     TkSeUnitSetPriorityMode(TkSeUnit* unit);
void     TkSeUnitSet(TkSeUnit* unit);
PxFloat32 TkConvertPanpot2Pan3dAngle(PxFloat32 pan);
void     TkSetEffect(TK_FX_SLOT slot, TK_EFFECT_TYPE type);
void     TkSetEffectParameter(TK_FX_SLOT slot, PxSint32 property, const void* value, PxSint32 size);
void     TkSetEffectVolume(TK_FX_SLOT slot, PxFloat32 volume);
