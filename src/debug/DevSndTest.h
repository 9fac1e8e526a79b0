// The sound test mode of the debug configuration: a paged list of every
// sound name of the sound table; a click puts the name on the active one of
// sixteen track rows, each with PLAY, STOP and a volume slider; a button
// above the list cycles the stage sound-effect pack in slot 2.
#pragma once
#include "UInterface.h"
#include "sound/SoundMgr.h"
#include "task/VlTask.h"

class UITrackList : public UInterface {
public:
    class UITrack : public UInterface {
    public:
        explicit UITrack(int sliderWidth = 160);
        void play();    // the row's sound at the slider's volume; the one before stops
        void stop();
        void setVolume(float v);
        void onPlay(UInterface*) { play(); }
        void onStop(UInterface*) { stop(); }
        void onVolume(UInterface*) { setVolume(m_volume->getValue()); }
        UISlider* m_volume;
        UIButton* m_play;
        UIButton* m_stop;
        sndHandle m_handle;
    };

    explicit UITrackList(int rows = 16, int sliderWidth = 160);
    void onClick(UInterface* row);   // the row becomes the active one
    void onDraw(UInterface*);
    UITrack* getActiveTrack() const { return m_activeTrack; }
    UITrack* track(int i) const { return m_trackList[size_t(i)]; }

    std::vector<UITrack*> m_trackList;   // sixteen rows where the screen has room, also children
    UITrack* m_activeTrack;
};

class UISoundBank : public UIButton {
public:
    UISoundBank();   // selects bank 0
    ~UISoundBank() override;
    void setBank();   // text, packs freed, the selected file into slot 2, the notice
    void click(UInterface*);
    int m_index = 0;
    callback* m_onEvent = nullptr;
};

struct SoundBankRow {
    PxSint32    slot;
    const char* file;
};
extern const SoundBankRow g_bankTbl[5];   // slot 2, "Stage_1.cbc" .. "Stage_5.cbc", from "se+"

class CDevSndTest : public VlTask {
public:
    explicit CDevSndTest(VlTask* parent);
    ~CDevSndTest() override;   // every sound stops, the packs are freed
    void Main() override;
    void Draw() override;      // into render pass 33
    void Init();
    void FreeSoundPack();
    void onSoundListClick(UInterface* item);

    UInterface*  m_ui = nullptr;
    UIList*      m_soundList = nullptr;
    UITrackList* m_trackList = nullptr;
    UISoundBank* m_bankSwitch = nullptr;
};

VlTask* NewDEVSNDTEST();   // the mode controller's current mode task
