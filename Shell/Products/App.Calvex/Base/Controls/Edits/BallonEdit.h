// An edit that shows a balloon tip under itself. The balloon goes as soon as
// the edit moves, changes size or text, is hidden, loses the focus or is
// destroyed: while a balloon shows, a watch timer compares the edit's place
// and text with those it had when the balloon appeared.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/Controls.h"

class CBallonEdit : public Tesk::CEdit {
public:
    CBallonEdit() = default;

    // The balloon with its title, text and icon kind (TTI_ERROR ...).
    void ShowBalloonTip(const OxObj::CUnicodeString& title, const OxObj::CUnicodeString& text, int iconKind);
    void HideBalloonTip();
    // Whether the watch timer runs (a balloon shows).
    bool IsWatching() const { return watchTimer != 0; }
    // The watch timer's identifier (a registered message number) and period.
    static UINT_PTR GetWatchTimerId();
    static constexpr UINT watchPeriod = 100;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTimer(UINT_PTR id) override;

private:
    void StartWatching();
    void StopWatching();

    UINT_PTR watchTimer = 0;
    RECT watchedRect{0, 0, 0, 0};
    std::u16string watchedText;
};
