// "Don't show again" is remembered per message text and cleared by the reset.
#include "OxObj/Setup.h"
#include "Base/Controls/Popups/OxbelMessageBox.h"
#include "Base/Controls/Popups/SplashScreen.h"
#include "Tesk/QtAccess.h"
#include "TestSupport/UiTestSupport.h"

#include <QImage>
#include <QWidget>

namespace {

class MarkedMessageBoxes : public UiTest::CUiTest {};

TEST_F(MarkedMessageBoxes, AMarkedMessageIsNotShownAgainUntilTheReset) {
    const OxObj::CUnicodeString first = u"First hint for the test.";
    const OxObj::CUnicodeString second = u"Second hint for the test.";
    // Without a display the box answers its default button (the second here).
    const UINT style = MB_YESNO | MB_DEFBUTTON2 | MB_DONT_SHOW_AGAIN;
    COxbelMessageBox box(nullptr, first, u"", style);
    EXPECT_TRUE(box.HasMark());
    EXPECT_FALSE(box.IsSuppressed());
    box.OnDestroyed(true);
    EXPECT_TRUE(COxbelMessageBox(nullptr, first, u"", style).IsSuppressed());
    EXPECT_FALSE(COxbelMessageBox(nullptr, second, u"", style).IsSuppressed());
    EXPECT_EQ(ShowMessageBoxWithMark(nullptr, first, u"", style), IDNO);

    // A box without the style bit neither shows the mark nor writes it.
    COxbelMessageBox plain(nullptr, second, u"", MB_OK);
    EXPECT_FALSE(plain.HasMark());
    plain.OnDestroyed(true);
    EXPECT_FALSE(COxbelMessageBox(nullptr, second, u"", style).IsSuppressed());

    ResetMessageBoxMarks();
    EXPECT_FALSE(COxbelMessageBox(nullptr, first, u"", style).IsSuppressed());
    // A second reset with every mark clear changes nothing.
    ResetMessageBoxMarks();
    EXPECT_FALSE(COxbelMessageBox(nullptr, first, u"", style).IsSuppressed());
}

TEST_F(MarkedMessageBoxes, AMarkThatDoesNotReadAsABooleanCountsAsNotSet) {
    const OxObj::CUnicodeString text = u"Odd mark for the test.";
    OxObj::CSetup<OxObj::CUnicodeString>(u"Shell\\OxbelMessageBox", text, u"", OxObj::ST_User).Set(u"maybe");
    EXPECT_FALSE(COxbelMessageBox(nullptr, text, u"", MB_OK | MB_DONT_SHOW_AGAIN).IsSuppressed());
}

} // namespace

// The splash screen shows its picture centred on the screen and closes with
// its object; a picture no module holds is refused.
TEST_F(MarkedMessageBoxes, SplashScreenShowsCentredAndClosesWithItsObject) {
    HWND shown = nullptr;
    {
        CSplashScreen splash;
        ASSERT_TRUE(splash.Show(u"#101", u"IDR_CV_OPEN_PDF_ICON", u"Calvex"));
        shown = splash;
        EXPECT_TRUE(splash.IsWindowVisible());
        EXPECT_EQ(splash.GetWindowText(), u"Calvex");
        const RECT rect = splash.GetWindowRect();
        // The deep-colour picture on this screen: 256 pixels square, centred.
        ASSERT_TRUE(splash.IsDeepColour());
        EXPECT_EQ(rect.right - rect.left, 256);
        EXPECT_EQ(rect.bottom - rect.top, 256);
        EXPECT_EQ(rect.left, (::GetSystemMetrics(SM_CXSCREEN) - 256) / 2);
        EXPECT_EQ(rect.top, (::GetSystemMetrics(SM_CYSCREEN) - 256) / 2);
        // Its picture is painted: not a plain background.
        const QImage picture = Tesk::GetWidget(splash)->grab().toImage();
        EXPECT_NE(picture.pixel(128, 128), picture.pixel(1, 1));
    }
    EXPECT_FALSE(::IsWindow(shown));
    CSplashScreen missing;
    EXPECT_ANY_THROW(missing.Show(u"#101", u"NO_SUCH_PICTURE", u"Calvex"));
    EXPECT_FALSE(missing.IsWindow());
}
