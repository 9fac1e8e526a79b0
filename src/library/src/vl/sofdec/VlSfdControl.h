// Playback core of one movie: its file list (several files play as one
// seamless movie), the header analysis, the kit's create record, the decoder
// and sound work, the player handle, start, loop, pause and stop, volume,
// luminance key and channels, and once per frame the kit's status and the
// frame handed to the display part. Abstract: the display part makes the
// textures and uploads frames, the work part supplies decoder memory.
#pragma once
#include "sofdec/VlSfdAnalyze.h"
#include "sofdec/VlSfdServer.h"

#include "KitMovie.h"

class PxAfsManager;

enum VlSfd_Ftype {
    VLSFD_FTYPE_SFD      = 1,
    VLSFD_FTYPE_MPV      = 2,
    VLSFD_FTYPE_VONLYSFD = 3,
    VLSFD_FTYPE_M2TS     = 5,
};

enum VlSfd_Compo {
    VLSFD_COMPO_AUTO     = 0,
    VLSFD_COMPO_OPAQ     = 17,
    VLSFD_COMPO_ALPHFULL = 33,
    VLSFD_COMPO_ALPHLUMI = 49,
    VLSFD_COMPO_ALPH3    = 65,
    VLSFD_COMPO_Z        = 257,
};

enum VlSfd_BufFmt {
    VLSFD_BUFFMT_DEFAULT    = 0,
    VLSFD_BUFFMT_YCC420     = 1,
    VLSFD_BUFFMT_ARGB8888   = 2,
    VLSFD_BUFFMT_PLN_YCC420 = 3,
};

enum VlSfd_LumiKey {
    VLSFD_LUMIKEY_BLACK = 0,
    VLSFD_LUMIKEY_WHITE = 1,
};

enum VlSfd_SoundType {
    VLSFD_SND_TYPE_ADX   = 0,
    VLSFD_SND_TYPE_AHX   = 1,
    VLSFD_SND_TYPE_DOLBY = 2,
    VLSFD_SND_TYPE_MULTI = 3,
};

struct VlSfdParam {
    PxUint32        bps;      // the movie's largest bit rate
    PxUint32        pool;     // decoded frames the kit pools
    PxUint32        stm;      // largest number of streams
    VlSfd_Compo     compo;
    VlSfd_BufFmt    buffmt;
    VlSfd_SoundType sndfmt;
    const char*     keycd;    // not read
    VlSfd_Ftype     ftype;    // ftype, h and v: only without a header analysis
    PxUint32        h;
    PxUint32        v;
    PxUint32        reserve[6];
};

// User status bits of the control.
enum : PxUint16 {
    VLSFD_STATUS_SOUND_ATTACHED = 0x800,
    VLSFD_STATUS_LOOP           = 0x4000,
};

constexpr PxUint32 VLSFD_CIPHER_KEY_MAX = 32;
constexpr PxSint32 VLSFD_VOLUME_MIN = -960;

class VlSfdControl : public VlSfdBase {
public:
    VlSfdControl();
    ~VlSfdControl() override;

    PxBool   RegistMovie(const char* dir, const char* fname);
    PxBool   RegistMovie(PxAfsManager* ptman, PxSint32 fid);
    PxBool   RegistMovie(const void* data, PxUint32 dsize);
    PxUint32 CalcAnalyzeBufferSize() const;
    PxBool   AnalyzeDataStart(PxHeap* heap);
    PxBool   AnalyzeDataStart(void* buffer);
    PxBool   AnalyzeDataStart();
    PxUint32 CalcWorkSize(const VlSfdParam* param);
    PxBool   PlayStart(const VlSfdParam* param, PxBool loop);
    void     PlayStop() override;
    void     ReleaseLoop();
    void     SetPause(PxBool on);
    PxBool   IsPause() const;
    void     SetVolume(PxSint32 volume);   // 0.1 dB, -960 .. 0
    PxSint32 GetVolume() const;
    void     SetLumiParam(PxSint32 in, PxSint32 out, VlSfd_LumiKey key);
    PxBool   SetAudioCh(PxUint32 ch);
    PxBool   SetVideoCh(PxUint32 ch);
    PxUint32 GetAudioCh() const { return vl_audio_ch; }
    PxUint32 GetVideoCh() const { return vl_video_ch; }
    PxSint32 GetCurrentFrameNo() const { return vl_frame_info.fno; }
    PxSint32 GetCurrentFrameNoPerFile() const { return vl_frame_info.fno_per_file; }
    PxSint32 GetCurrentFileOrder() const { return vl_frame_info.concat_cnt; }
    MWPLY    GetHandle() const { return vl_handle; }
    const MwsfdCrePrm* GetHandleParam() const { return &vl_create_param; }
    const MwsfdFrmObj* GetFrameInfo() const { return &vl_frame_info; }
    void     DestorySofdecResource();
    void     SetCipherKeycode(const char* key);
    void     Main() override;

    void ShowControlInfo() const;
    void DrawControlInfo(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) const;
    void DrawFrameInfo(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) const;

    virtual PxBool CreateTexture() = 0;
    virtual void   _setupFrame(MWPLY handle, MwsfdFrmObj* frame) = 0;
    virtual PxBool IsWorkDivide(PxUint32 size) = 0;
    virtual void*  AllocWork(PxUint32 size, PxUint32 align) = 0;
    virtual void   FreeWork(void* ptr) = 0;

    // The kit's allocation callbacks (registered in the release build when
    // the work cannot be taken in one piece).
    static void* _usrMwsfdMalloc(void* object, PxUint32 size);
    static void  _usrMwsfdFree(void* object, void* ptr);

protected:
    struct _fileInfo {
        VlSfd_AcsType mode;
        char*         dir;
        char*         fname;
        char*         fpath;
        PxAfsManager* ptman;
        PxSint32      fid;
        const void*   data;
        PxUint32      dsize;
        _fileInfo*    next;
    };

    // Kit resources: with freeWork 0 the decoder work is only dropped (the
    // work part that gave it is gone).
    void _releaseSofdecResource(PxBool freeWork);

private:
    PxBool _append(_fileInfo* info);
    PxBool _analyzeStart(int how, void* arg);
    PxBool _setHandleParam(const VlSfdParam* param);
    PxBool _allocWork();
    void   _freeWork(PxBool freeWork);
    PxBool _createHandle();
    void   _destroyHandle();
    PxBool _attachSoundWork();
    void   _detachSoundWork();
    PxBool _startSingle();
    PxBool _startSeamless();
    void   _updateFrame();
    PxUint32 _fileCount() const;

    _fileInfo*      vl_file;
    VlSfd_SoundType vl_sound_type;
    void*           vl_sound_work;
    VlSfdAnalyze*   vl_analyze;
    MwsfdCrePrm     vl_create_param;
    MWPLY           vl_handle;
    MwsfdFrmObj     vl_frame_info;
    PxUint32        vl_audio_ch;
    PxUint32        vl_video_ch;
    char            vl_cipher_key[VLSFD_CIPHER_KEY_MAX + 1];
};
