// The attract loop's screens. The loop enters a screen with Init, runs it a
// frame at a time and leaves it with Reset; a screen ends itself by asking
// its owner for the next phase. Layout screens end when their layout ends,
// movie screens when movie slot 0 stops playing.
#pragma once
#include "PxTypes.h"
#include "sound/SoundMgr.h"

namespace zel {
class Decoder;
}
class AdvertiseRoop;

class AdvertiseChild {
public:
    explicit AdvertiseChild(AdvertiseRoop* owner) : pOwner_(owner) {}
    virtual ~AdvertiseChild() = default;
    AdvertiseChild(const AdvertiseChild&) = delete;
    AdvertiseChild& operator=(const AdvertiseChild&) = delete;

    virtual void Create() {}
    virtual void Update() {}
    virtual void Reset() {}
    virtual void Init() {}

    void Run()
    {
        if (!Pause_) Update();
    }
    void SetPause(bool pause) { Pause_ = pause; }
    AdvertiseRoop* GetOwner() const { return pOwner_; }

protected:
    AdvertiseRoop* pOwner_;
    bool Pause_ = false;
};

// The maker logo, then the middleware logo when it is due.
class adLogo : public AdvertiseChild {
public:
    explicit adLogo(AdvertiseRoop* owner);
    ~adLogo() override;
    void Create() override;
    void Update() override;
    void Reset() override;
    void Init() override;
    void CRILogoOn() { criOn_ = true; }
    bool IsCRILogoOn() const { return criOn_; }
    PxSint32 IsPlaying() const { return isPlay_; }

private:
    zel::Decoder* pZelLogo_CRI_ = nullptr;
    zel::Decoder* pZelLogo_VOLK_ = nullptr;
    PxSint32 isPlay_ = 0;   // 1 the maker logo, 0 the middleware logo
    bool criOn_ = true;
};

// The title with the attract music; answers start presses itself.
class adTitle : public AdvertiseChild {
public:
    explicit adTitle(AdvertiseRoop* owner);
    ~adTitle() override;
    void Create() override;
    void Update() override;
    void Reset() override;
    void Init() override;
    void isInput();   // the layout's "input_" to 1
    sndHandle GetSound() const { return sound_; }
    zel::Decoder* GetLayout() const { return pZelTitle_; }

private:
    void StopMusic();

    zel::Decoder* pZelTitle_ = nullptr;
    sndHandle sound_;
};

// A movie in slot 0, loaded anew at every entry.
class adMovieChild : public AdvertiseChild {
public:
    adMovieChild(AdvertiseRoop* owner, PxSint32 next) : AdvertiseChild(owner), next_(next) {}
    ~adMovieChild() override;
    void Update() override;
    void Reset() override;
    void Init() override;

protected:
    void End();

    PxSint32 SofdNum_ = 0;
    PxSint32 next_;
};

class adDemoMovie : public adMovieChild {
public:
    explicit adDemoMovie(AdvertiseRoop* owner) : adMovieChild(owner, 1) { Create(); }
    void Create() override;
};

class adTutorial : public adMovieChild {
public:
    explicit adTutorial(AdvertiseRoop* owner) : adMovieChild(owner, 3) { Create(); }
    void Create() override;
};

class adDemoPlay : public adMovieChild {
public:
    explicit adDemoPlay(AdvertiseRoop* owner) : adMovieChild(owner, 5) {}   // loads nothing until entered
    void Create() override;
    PxSint32 GetPlayNum() const { return PlayNum_; }

private:
    PxSint32 PlayNum_ = 0;
};

class adBrekker : public adMovieChild {
public:
    explicit adBrekker(AdvertiseRoop* owner) : adMovieChild(owner, 1) { Create(); }
    void Create() override;
};

// The ranking table, a layout borrowed from the heads-up display.
class adRanking : public AdvertiseChild {
public:
    explicit adRanking(AdvertiseRoop* owner);
    void Create() override;
    void Update() override;
    void Init() override;

private:
    zel::Decoder* pZelRanking_ = nullptr;
};

// Shown once per cabinet: its end leaves the marker file behind.
class adWarning : public AdvertiseChild {
public:
    explicit adWarning(AdvertiseRoop* owner);
    ~adWarning() override;
    void Create() override;
    void Update() override;
    void Reset() override;
    void Init() override;

private:
    zel::Decoder* pZelWarning_ = nullptr;
};

class adRating : public AdvertiseChild {
public:
    explicit adRating(AdvertiseRoop* owner);
    ~adRating() override;
    void Create() override;
    void Update() override;
    void Reset() override;
    void Init() override;

private:
    zel::Decoder* pZelRating_ = nullptr;
};
