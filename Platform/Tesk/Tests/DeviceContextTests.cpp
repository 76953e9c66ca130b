// Tests of text measuring contexts, clipboard format names and the
// foreground permission.
#include "Tesk/Clipboard.h"
#include "Tesk/DeviceContext.h"
#include "Tesk/Foreground.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Window.h"
#include "Win/Errors.h"

#include "TeskTestSupport.h"

#include <QFont>
#include <QWidget>

#include <unistd.h>

namespace {

class DeviceContextTest : public TeskTests::TeskTest {
protected:
    void SetUp() override {
        // The base set-up runs before the window is created. A failed assertion in SetUp keeps the
        // test body from running, so the tests can rely on the window.
        TeskTest::SetUp();
        ASSERT_TRUE(window.Create(u"MeasureWindow", u"Measure", WS_POPUP, RECT{0, 0, 200, 50}));
    }
    Tesk::CWindow window;
};

SIZE Extent(HDC dc, const std::u16string& text) {
    // Starts from -1, a size no text has, so a call that fails without filling it in is also
    // caught by the callers' comparisons.
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
    return size;
}

} // namespace

TEST_F(DeviceContextTest, TextIsMeasuredInTheSelectedFont) {
    QWidget* widget = Tesk::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    QFont large = widget->font();
    // Three times the size makes the widget's font clearly larger than the system font, so the
    // comparisons below do not hang on rounding.
    large.setPointSize(large.pointSize() * 3);
    widget->setFont(large);

    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    // A new context measures in the system font, not in the window's, so the enlarged font has no
    // effect until it is selected.
    const SIZE systemFont = Extent(dc, u"Measured text");
    EXPECT_GT(systemFont.cx, 0);
    EXPECT_GT(systemFont.cy, 0);
    EXPECT_EQ(Extent(dc, u"").cx, 0);

    HFONT font = GetWindowFont(window);
    ASSERT_NE(font, nullptr);
    // Asking again gives the same handle, not a new font for each call.
    EXPECT_EQ(GetWindowFont(window), font);
    HGDIOBJ previous = SelectObject(dc, font);
    ASSERT_NE(previous, nullptr);
    const SIZE windowFont = Extent(dc, u"Measured text");
    EXPECT_GT(windowFont.cx, systemFont.cx);
    EXPECT_GT(windowFont.cy, systemFont.cy);
    // Only the given length counts.
    SIZE part{};
    // The first 8 characters are "Measured", which must come out narrower than the whole text.
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Measured text", 8, &part));
    EXPECT_LT(part.cx, windowFont.cx);

    // SelectObject returns the font it replaces. Getting the window's font back shows that it was
    // in use, and the width then returns to that of the system font.
    EXPECT_EQ(SelectObject(dc, previous), font);
    EXPECT_EQ(Extent(dc, u"Measured text").cx, systemFont.cx);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
}

TEST_F(DeviceContextTest, UnknownHandlesAreRefused) {
    // The address of a plain int serves as a handle the library never gave out. It has to be
    // turned down by looking it up, as there is nothing of a context or font behind it.
    int notAContext = 0;
    SIZE size{};
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7fff1234)), nullptr);
    EXPECT_EQ(GetWindowFont(reinterpret_cast<HWND>(0x7fff1234)), nullptr);
    EXPECT_FALSE(GetTextExtentPoint32W(&notAContext, u"x", 1, &size));
    HDC dc = GetDC(window);
    EXPECT_EQ(SelectObject(dc, &notAContext), nullptr);
    // The context is valid here; it is the negative length that is refused.
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", -1, &size));
    // Releasing with the wrong window fails and leaves the context alive, so the next call still
    // succeeds. The one after that finds it already gone.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
}

TEST(ClipboardFormat, SameNameSameNumberSharedWithMessages) {
    const UINT format = RegisterClipboardFormatW(u"FileGroupDescriptorW");
    // Clipboard formats and window messages are numbered from one table of names, which ignores
    // case, so a name registered for either use gives the same number. An empty name gives 0.
    EXPECT_GE(format, RegisteredMessageFirst);
    EXPECT_EQ(RegisterClipboardFormatW(u"filegroupdescriptorw"), format);
    EXPECT_EQ(RegisterWindowMessageW(u"FileGroupDescriptorW"), format);
    EXPECT_NE(RegisterClipboardFormatW(u"FileContents"), format);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
}

TEST(Foreground, PermissionForAnyOrRunningProcesses) {
    EXPECT_TRUE(AllowSetForegroundWindow(ASFW_ANY));
    // The test's own process id is sure to belong to a running process. Id 0 is refused, and the
    // reason is left in the last error.
    EXPECT_TRUE(AllowSetForegroundWindow(static_cast<DWORD>(getpid())));
    EXPECT_FALSE(AllowSetForegroundWindow(0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
