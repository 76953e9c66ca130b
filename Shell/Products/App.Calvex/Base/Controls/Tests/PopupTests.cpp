// The fading popup: fade-in, hold while the mouse is over it, fade-out to its
// minimum, driven tick by tick.
#include "Tesk/Controls.h"
#include "Base/Controls/Popups/TransparentPopup.h"
#include "TestSupport/UiTestSupport.h"

namespace {

// Lets a test advance the fade by hand, without waiting for real time.
class CTickedPopup : public CTransparentPopup {
public:
    // The timer fires: it is no longer scheduled when its handler runs.
    void Tick() {
        if (IsScheduled()) {
            SetTimeout(0);
        }
        OnTimer();
    }
    // Reads the alpha back from the window itself, which can differ from GetOpacity: late in the
    // fade-out the popup counts 96 while the window stays at 100.
    BYTE Applied() const {
        BYTE alpha = 0;
        ::GetLayeredWindowAttributes(m_hWnd, nullptr, &alpha, nullptr);
        return alpha;
    }
};

class FadingPopup : public UiTest::CUiTest {
protected:
    void SetUp() override {
        CUiTest::SetUp();
        ASSERT_TRUE(frame.Create(400, 300));
        ASSERT_TRUE(popup.Create(frame));
        child.CreateControlWindow(Tesk::StaticClass, u"Table tools", WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 120, 30},
                                  frame, 50);
        // The popup takes the size AdoptChild returns and sits at 100,100, away from the cursor
        // parked at 0,0, so no test starts with the mouse over it.
        const SIZE size = popup.AdoptChild(child);
        ::SetWindowPos(popup, nullptr, 100, 100, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetCursorPos(0, 0);
    }
    void TearDown() override {
        // The popup goes before the frame it was created on.
        popup.Show(false);
        popup.DestroyWindow();
        frame.DestroyWindow();
        CUiTest::TearDown();
    }
    UiTest::CTestFrame frame;
    CTickedPopup popup;
    Tesk::CStatic child;
};

TEST_F(FadingPopup, FadesInHoldsThenFadesToItsMinimum) {
    EXPECT_EQ(popup.GetFadeInStep(), 127);
    EXPECT_EQ(popup.GetFadeOutStep(), 5);
    popup.Show(true);
    EXPECT_TRUE(popup.IsShowing());
    EXPECT_EQ(popup.GetOpacity(), 1);
    // Opacity starts at 1 and gains 127 a tick: 1, 128, 255, so two ticks complete the fade-in.
    popup.Tick();
    EXPECT_EQ(popup.Applied(), 128);
    EXPECT_TRUE(popup.IsWindowVisible());
    popup.Tick();
    EXPECT_EQ(popup.Applied(), 255);
    EXPECT_EQ(popup.GetState(), CTransparentPopup::S_Holding);
    // 500 ms of hold at a 10 ms tick.
    for (int i = 0; i < 50; ++i) {
        popup.Tick();
    }
    // The fiftieth tick only switches the state; the first step down comes with the next one.
    EXPECT_EQ(popup.GetState(), CTransparentPopup::S_FadingOut);
    EXPECT_EQ(popup.Applied(), 255);
    // 31 steps of 5 take the alpha from 255 to 100.
    for (int i = 0; i < 31; ++i) {
        popup.Tick();
    }
    EXPECT_EQ(popup.Applied(), 100);
    popup.Tick();
    EXPECT_EQ(popup.GetOpacity(), 96);
    EXPECT_EQ(popup.Applied(), 100);
    // Reaching the minimum does not hide the popup; only Show(false) does that in these tests.
    popup.Tick();
    EXPECT_TRUE(popup.IsShowing());
    EXPECT_TRUE(popup.IsWindowVisible());
}

TEST_F(FadingPopup, MouseOverBringsItBackAndHoldsIt) {
    popup.Show(true);
    // 2 ticks fade in, 50 hold and 8 fade out, so the alpha is down to about 255 - 8 * 5 = 215.
    for (int i = 0; i < 60; ++i) {
        popup.Tick();
    }
    ASSERT_EQ(popup.GetState(), CTransparentPopup::S_FadingOut);
    ASSERT_LT(popup.Applied(), 255);
    const RECT rect = popup.GetWindowRect();
    ::SetCursorPos(rect.left + 5, rect.top + 5);
    popup.Tick();
    EXPECT_EQ(popup.Applied(), 255);
    // Twice the 50-tick hold, so only the mouse can be keeping the popup opaque.
    for (int i = 0; i < 100; ++i) {
        popup.Tick();
    }
    EXPECT_EQ(popup.GetState(), CTransparentPopup::S_Holding);
    ::SetCursorPos(0, 0);
    popup.Tick();
    EXPECT_EQ(popup.GetState(), CTransparentPopup::S_FadingOut);
    // Shown again with the fade kept, it goes on fading; without, it is opaque.
    popup.Show(true, true);
    EXPECT_EQ(popup.GetState(), CTransparentPopup::S_FadingOut);
    popup.Show(true, false);
    EXPECT_EQ(popup.GetOpacity(), 255);
    popup.Show(false);
    EXPECT_FALSE(popup.IsShowing());
    EXPECT_FALSE(popup.IsWindowVisible());
}

TEST(FadingPopupParameters, ATickOfZeroIsAnInternalError) {
    CTransparentPopup::CParameters parameters = CTransparentPopup::DefaultParameters();
    parameters.Tick = 0;
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { CTransparentPopup popup(parameters); }));
    // Starts from the defaults again, so that the fade-in time, shorter than one 10 ms tick, is
    // the only bad value.
    parameters = CTransparentPopup::DefaultParameters();
    parameters.FadeInTime = 5;
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { CTransparentPopup popup(parameters); }));
}

} // namespace
