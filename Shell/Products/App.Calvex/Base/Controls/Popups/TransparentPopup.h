// A small translucent popup that carries a toolbar beside a selected area:
// shown, it fades in quickly, stays opaque while the mouse is over it or for
// a hold time, then fades to a semi-transparent minimum where it stays until
// it is hidden. The animation runs on a one-shot timer rescheduled each tick.
#pragma once

#include "SharedToolset/Timer.h"
#include "Tesk/FrameWindow.h"

class CTransparentPopup : public Tesk::CFrameWindow, public CTimer {
public:
    struct CParameters {
        int MaxOpacity;
        int MinOpacity;
        int FadeInTime;
        int HoldTime;
        int FadeOutTime;
        int HideOnClose;
        int Tick;
    };
    enum TState { S_FadingIn = 0, S_FadingOut = 1, S_Holding = 2 };

    // A tick of 0 and a fade time shorter than a tick are internal errors.
    explicit CTransparentPopup(const CParameters& parameters = DefaultParameters());
    ~CTransparentPopup() override;
    static CParameters DefaultParameters();

    // A layered popup owned by the window.
    bool Create(HWND owner);
    // Makes the window a child at (0, 0) and returns the popup's outer size for it.
    SIZE AdoptChild(HWND child);
    // Hidden: reset. Shown while not showing: the fade-in starts. Shown again:
    // back to full opacity unless keepFade.
    void Show(bool visible, bool keepFade = false);
    void Reset();
    bool IsShowing() const { return IsScheduled(); }

    int GetOpacity() const { return opacity; }
    TState GetState() const { return state; }
    int GetFadeInStep() const { return fadeInStep; }
    int GetFadeOutStep() const { return fadeOutStep; }

protected:
    void OnTimer() override;
    void OnClose() override;

private:
    void Start();
    void ApplyOpacity();
    bool IsMouseOver() const;
    void OnMouseChange(bool over);

    CParameters parameters;
    int fadeInStep;
    int fadeOutStep;
    int opacity = 0;
    bool mouseOver = false;
    TState state = S_Holding;
    int holdCounter = 0;
};
