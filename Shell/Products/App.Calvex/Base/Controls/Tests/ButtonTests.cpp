// Link and push buttons drawn by the program, icon and cursor statics, the
// glyph-centred combo box with its free text, and the drawing tools they
// share, shown offscreen through the window layer.
#include "Base/Controls/Buttons/ButtonExt.h"
#include "Base/Controls/Buttons/CursorStatic.h"
#include "Base/Controls/Combos/CustomComboBoxExt.h"
#include "Base/Controls/Drawing/GdiTools.h"
#include "Base/Controls/Buttons/LinkButton.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Tesk/QtAccess.h"
#include "TestSupport/UiTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace {

// A parent that records the commands of its controls.
class CClickParent : public Tesk::CWindow {
public:
    std::vector<std::pair<WORD, WORD>> Commands;
    // The identifier DM_GETDEFID answers with; 0 for no default button.
    WORD DefaultId = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == DM_GETDEFID) {
            return DefaultId == 0 ? 0 : MAKELPARAM(DefaultId, DC_HASDEFID);
        }
        return Tesk::CWindow::WindowProc(message, wParam, lParam);
    }

protected:
    bool OnCommand(WORD id, WORD code, HWND control) override {
        Commands.emplace_back(id, code);
        return true;
    }
};

// A button that runs a drawing step of the test inside its draw call.
class CDrawProbe : public Tesk::COwnerDrawControl<Tesk::CButton> {
public:
    std::function<void(HDC, const RECT&)> Step;
    bool DrawItem(DRAWITEMSTRUCT* item) override {
        if (Step) {
            Step(item->hDC, item->rcItem);
        }
        return true;
    }
};

class ButtonTest : public UiTest::CUiTest {
protected:
    void SetUp() override {
        CUiTest::SetUp();
        ASSERT_TRUE(parent.Create(u"ButtonParent", u"Buttons", WS_POPUP, RECT{0, 0, 400, 200}));
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        parent.DestroyWindow();
        CUiTest::TearDown();
    }
    // Makes an owner-drawn button of the object at the rectangle.
    void MakeButton(Tesk::CButton& button, const std::u16string& text, DWORD style, const RECT& rect, int id) {
        ASSERT_TRUE(button.CreateControlWindow(Tesk::ButtonClass, text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | style, 0,
                                               rect, parent, static_cast<UINT>(id)));
    }
    static QImage Grab(HWND window) { return Tesk::GetWidget(window)->grab().toImage(); }
    static void Enter(HWND window) {
        QWidget* widget = Tesk::GetWidget(window);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    }
    static void Leave(HWND window) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Tesk::GetWidget(window), &leave);
    }
    CClickParent parent;
};

QRgb PixelOf(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

int CountPixels(const QImage& image, QRgb wanted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

HICON RedIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(1, 1, side - 2, side - 2, QColor(220, 0, 0));
    painter.end();
    return Tesk::CreateIconFromImage(image);
}

} // namespace

TEST_F(ButtonTest, LinkClicksByMouseAndKeyboardAndTracksTheMouse) {
    CLinkButton link(false);
    MakeButton(link, u"Open the folder", 0, RECT{10, 10, 200, 40}, 21);
    // The mouse over the link: the hand cursor and hot; leaving clears hot.
    EXPECT_FALSE(link.IsHot());
    Enter(link);
    EXPECT_EQ(GetWindowCursor(link), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_TRUE(link.IsHot());
    Leave(link);
    EXPECT_FALSE(link.IsHot());

    UiTest::Focus(link);
    UiTest::PressKey(link, Qt::Key_Space);
    ASSERT_EQ(parent.Commands.size(), 1u);
    EXPECT_EQ(parent.Commands[0], std::make_pair(WORD{21}, BN_CLICKED));

    QWidget* widget = Tesk::GetWidget(link);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), widget->mapToGlobal(QPointF(20, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10), widget->mapToGlobal(QPointF(20, 10)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    UiTest::Pump();
    EXPECT_EQ(parent.Commands.size(), 2u);
}

TEST_F(ButtonTest, LinkAsksForThePushButtonLookThatItsFocusAndTheDefaultIdCall) {
    CLinkButton link(false);
    MakeButton(link, u"Open the folder", 0, RECT{10, 10, 200, 40}, 21);
    Tesk::CButton other;
    ASSERT_TRUE(other.CreateControlWindow(Tesk::ButtonClass, u"Other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0,
                                          RECT{10, 50, 200, 80}, parent, 22));
    struct Case {
        bool Focused;
        WORD DefaultId;
        LRESULT Added;
    };
    const Case cases[] = {
            {true, 0, DLGC_DEFPUSHBUTTON},
            {true, 22, DLGC_DEFPUSHBUTTON},
            {true, 21, 0},
            {false, 21, DLGC_UNDEFPUSHBUTTON},
            {false, 22, 0},
            {false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "focused " << c.Focused << ", default " << c.DefaultId);
        UiTest::Focus(c.Focused ? static_cast<HWND>(link) : static_cast<HWND>(other));
        ASSERT_EQ(::GetFocus() == link, c.Focused);
        parent.DefaultId = c.DefaultId;
        EXPECT_EQ(::SendMessageW(link, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | c.Added);
    }

    // The default-button style passed to the link is not taken: it stays owner-drawn.
    EXPECT_EQ(::SendMessageW(link, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE), 0);
    EXPECT_EQ(::GetWindowStyle(link) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(::SendMessageW(link, BM_SETSTYLE, BS_PUSHBUTTON, FALSE), 0);
    EXPECT_EQ(::GetWindowStyle(link) & BS_TYPEMASK, BS_OWNERDRAW);
    // A plain push button takes it and answers as the default one.
    UiTest::Focus(link);
    EXPECT_EQ(::SendMessageW(other, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE), 0);
    EXPECT_EQ(::GetWindowStyle(other) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(::SendMessageW(other, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    other.DestroyWindow();
}

TEST_F(ButtonTest, LinkDrawsColouredGreyAndHighlightedText) {
    CLinkButton link(false);
    MakeButton(link, u"WWWWWWWW", 0, RECT{10, 10, 200, 40}, 22);
    const QRgb hot = PixelOf(GetSysColor(COLOR_HOTLIGHT));
    const QRgb grey = PixelOf(GetSysColor(COLOR_GRAYTEXT));
    const QImage enabled = Grab(link);
    EXPECT_GT(CountPixels(enabled, hot), 0);
    link.EnableWindow(false);
    const QImage disabled = Grab(link);
    EXPECT_EQ(CountPixels(disabled, hot), 0);
    EXPECT_GT(CountPixels(disabled, grey), 0);

    // The highlight tints the button only while hot and only with the member set.
    link.EnableWindow(true);
    const QRgb corner = Grab(link).pixel(185, 2);
    link.HoverHighlight = true;
    Enter(link);
    ASSERT_TRUE(link.IsHot());
    const QRgb tinted = Grab(link).pixel(185, 2);
    EXPECT_NE(tinted & 0xFFFFFF, corner & 0xFFFFFF);
    Leave(link);
    EXPECT_EQ(Grab(link).pixel(185, 2) & 0xFFFFFF, corner & 0xFFFFFF);
}

TEST_F(ButtonTest, LinkFitsToItsContentKeepingItsAlignedEdge) {
    struct Case {
        DWORD style;
        const char* name;
    } cases[] = {{BS_LEFT, "left"}, {BS_CENTER, "centre"}, {BS_RIGHT, "right"}};
    int id = 30;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CLinkButton link(false);
        MakeButton(link, u"Short", each.style, RECT{20, 10, 220, 40}, id++);
        const OxObj::CSize ideal = link.GetIdealSize(1000);
        ASSERT_LT(ideal.cx, 200);
        link.FitToContent(1000);
        const OxObj::CRect placed = GetChildRect(parent, link);
        EXPECT_EQ(placed.Width(), ideal.cx);
        EXPECT_EQ(placed.Height(), 30);
        const int left = each.style == BS_LEFT     ? 20
                         : each.style == BS_CENTER ? 20 + (200 - ideal.cx) / 2
                                                   : 220 - ideal.cx;
        EXPECT_EQ(placed.left, left);
        link.DestroyWindow();
    }
}

TEST_F(ButtonTest, LinkLaysOutItsIconAndTextAsOneBlock) {
    CLinkButton link(true);
    MakeButton(link, u"Text", BS_ICON, RECT{10, 10, 300, 60}, 23);
    HICON icon = RedIcon(32);
    link.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    const OxObj::CSize ideal = link.GetIdealSize(1000);
    // The block is as high as the icon; its text stands beside it.
    EXPECT_EQ(ideal.cy, 32 + 6);
    EXPECT_GT(CountPixels(Grab(link), qRgb(220, 0, 0)), 0);
    // Too narrow for the icon: only the text shows.
    ::SetWindowPos(link, nullptr, 0, 0, 30, 50, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(CountPixels(Grab(link), qRgb(220, 0, 0)), 0);
    // The link owns its icon: it goes with the window.
    link.DestroyWindow();
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(ButtonTest, PushButtonShowsItsIconEmbossedWhileDisabled) {
    CButtonExt button(false);
    MakeButton(button, u"Convert", 0, RECT{10, 10, 160, 60}, 24);
    HICON icon = RedIcon(24);
    button.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    const QRgb red = qRgb(220, 0, 0);
    const QRgb shadow = PixelOf(GetSysColor(COLOR_BTNSHADOW));
    const QImage enabled = Grab(button);
    EXPECT_GT(CountPixels(enabled, red), 0);
    EXPECT_GT(CountPixels(enabled, PixelOf(GetSysColor(COLOR_WINDOWTEXT))), 0);
    button.EnableWindow(false);
    const QImage disabled = Grab(button);
    EXPECT_EQ(CountPixels(disabled, red), 0);
    // The embossed picture: the icon's pixels in the shadow colour.
    EXPECT_GE(CountPixels(disabled, shadow), 20 * 20);
    EXPECT_GT(CountPixels(disabled, PixelOf(GetSysColor(COLOR_GRAYTEXT))), 0);
    button.DestroyWindow();
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(ButtonTest, PushButtonIsHotWhileTheMouseIsOverIt) {
    CButtonExt button(false);
    MakeButton(button, u"Convert", 0, RECT{10, 10, 160, 60}, 25);
    Enter(button);
    EXPECT_TRUE(button.IsHot());
    Leave(button);
    EXPECT_FALSE(button.IsHot());
}

TEST(ButtonAlignFlags, MeasuringAndPlacingByStyle) {
    struct Case {
        DWORD style;
        bool measuring;
        UINT flags;
    } cases[] = {
            {0, true, DT_SINGLELINE | DT_END_ELLIPSIS},
            {BS_MULTILINE | BS_CENTER | BS_VCENTER, true, DT_WORDBREAK},
            {BS_CENTER | BS_VCENTER, false, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CENTER | DT_VCENTER},
            {BS_RIGHT | BS_BOTTOM | BS_MULTILINE, false, DT_WORDBREAK | DT_RIGHT | DT_BOTTOM},
            {BS_LEFT | BS_TOP, false, DT_SINGLELINE | DT_END_ELLIPSIS},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(GetButtonAlignFlags(each.style, each.measuring), each.flags) << each.style;
    }
}

TEST(GradientBands, EqualColoursFormOneBandEach) {
    const COLORREF hot = RGB(0, 102, 204);
    // Twenty rows from opacity 5 to 16: the opacity steps every row or two.
    const OxObj::CArray<CGradientBand> bands = GetGradientBands(20, MakeAlphaColour(hot, 5), MakeAlphaColour(hot, 16));
    std::vector<int> firsts;
    std::vector<int> opacities;
    for (int i = 0; i < bands.GetSize(); ++i) {
        firsts.push_back(bands[i].First);
        opacities.push_back(static_cast<int>(bands[i].Colour >> 24));
        EXPECT_EQ(bands[i].Colour & 0xFFFFFF, hot);
    }
    EXPECT_EQ(firsts, (std::vector<int>{0, 2, 4, 6, 8, 10, 11, 13, 15, 17, 19}));
    EXPECT_EQ(opacities, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(ButtonTest, FillsAndClipRegionsInADrawCall) {
    CDrawProbe probe;
    MakeButton(probe, u"", 0, RECT{0, 0, 40, 40}, 26);
    std::vector<int> clipStates;
    probe.Step = [&](HDC dc, const RECT& rect) {
        Tesk::CPainter* painter = Tesk::PainterOf(dc);
        painter->FillRect(rect, RGB(255, 255, 255));
        {
            CClipRegionSaver saver(dc);
            CRgnHolder region;
            region.Attach(CreateRectRgn(0, 0, 10, 10));
            SelectClipRgn(dc, region.Get());
            AlphaFillRect(dc, OxObj::CRect(0, 0, 40, 40), MakeAlphaColour(RGB(0, 0, 0), 255));
        }
        // The saver left the context without clipping, as it found it.
        HRGN probeRegion = CreateRectRgn(0, 0, 0, 0);
        clipStates.push_back(GetClipRgn(dc, probeRegion));
        DeleteRegion(probeRegion);
        // Opacity 0 changes nothing; a translucent fill blends.
        AlphaFillRect(dc, OxObj::CRect(20, 0, 40, 10), MakeAlphaColour(RGB(0, 0, 0), 0));
        AlphaFillRect(dc, OxObj::CRect(20, 20, 40, 40), MakeAlphaColour(RGB(0, 0, 0), 128));
        FillOutsideRect(dc, OxObj::CRect(0, 30, 10, 40), OxObj::CRect(2, 32, 8, 38), RGB(0, 0, 255));
    };
    const QImage image = Grab(probe);
    EXPECT_EQ(clipStates, std::vector<int>{0});
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(30, 5) & 0xFFFFFF, 0xFFFFFFu);
    const int blended = qRed(image.pixel(30, 30));
    EXPECT_GT(blended, 100);
    EXPECT_LT(blended, 140);
    EXPECT_EQ(image.pixel(0, 30) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(5, 35) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ButtonTest, IconStaticShowsItsDisabledIconOnlyAfterTheUpdate) {
    CIconStatic icon(125, 133, 16);
    ASSERT_TRUE(icon.Create(parent, RECT{10, 10, 26, 26}, 40));
    const LRESULT enabledIcon = icon.SendMessage(STM_GETIMAGE, IMAGE_ICON);
    ASSERT_NE(enabledIcon, 0);
    icon.EnableWindow(false);
    EXPECT_EQ(icon.SendMessage(STM_GETIMAGE, IMAGE_ICON), enabledIcon);
    icon.UpdateEnabledIcon();
    EXPECT_TRUE(icon.ShowsDisabledIcon());
    const LRESULT disabledIcon = icon.SendMessage(STM_GETIMAGE, IMAGE_ICON);
    EXPECT_NE(disabledIcon, 0);
    EXPECT_NE(disabledIcon, enabledIcon);
    icon.EnableWindow(true);
    icon.UpdateEnabledIcon();
    EXPECT_EQ(icon.SendMessage(STM_GETIMAGE, IMAGE_ICON), enabledIcon);

    // The cursor static shows the hand over it.
    CCursorStatic hand;
    ASSERT_TRUE(hand.CreateControlWindow(Tesk::StaticClass, u"Link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0,
                                         RECT{40, 10, 120, 30}, parent, 41));
    Enter(hand);
    EXPECT_NE(GetWindowCursor(hand), nullptr);
}

TEST_F(ButtonTest, FreeTextComboShowsAndAnswersATextThatIsNoItem) {
    CCustomComboBoxExt combo(u"Russian and English", CCB_UPPER_LL | CCB_LOWER | CCB_MARGIN | CCB_FREE_TEXT);
    ASSERT_TRUE(combo.CreateControlWindow(
            Tesk::ComboBoxClass, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
            RECT{10, 10, 200, 200}, parent, 50));
    combo.AddString(u"English");
    combo.AddString(u"German");
    struct Case {
        const char16_t* set;
        int selected;
        const char16_t* read;
    } cases[] = {{u"German", 1, u"German"},
                 {u"Russian and English", -1, u"Russian and English"},
                 {u"English", 0, u"English"}};
    for (const Case& each : cases) {
        combo.SetWindowText(each.set);
        EXPECT_EQ(combo.GetCurSel(), each.selected);
        EXPECT_EQ(combo.GetWindowText(), each.read);
    }
    // The field shows the free text through the owner drawing.
    combo.SetWindowText(u"Russian and English");
    const QImage field = Grab(combo);
    EXPECT_GT(CountPixels(field, PixelOf(GetSysColor(COLOR_WINDOWTEXT))), 0);
    EXPECT_GT(CCustomComboBoxExt::CalcItemHeight(combo, combo.GetFlags()), 0);

    // Without free-text mode a text that is no item leaves nothing to read.
    CCustomComboBoxExt plain(u"Sample", 0);
    ASSERT_TRUE(plain.CreateControlWindow(
            Tesk::ComboBoxClass, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
            RECT{10, 40, 200, 200}, parent, 51));
    plain.AddString(u"English");
    plain.SetWindowText(u"Elsewhere");
    EXPECT_EQ(plain.GetCurSel(), -1);
    EXPECT_EQ(plain.GetWindowText(), u"");
    // Its chosen item reads as its text: the length and the text come from
    // the combo's own answers, which must agree.
    plain.SetCurSel(0);
    EXPECT_EQ(plain.GetWindowText(), u"English");
}

TEST_F(ButtonTest, ItemHeightsFollowTheFlags) {
    Tesk::CStatic sample;
    ASSERT_TRUE(sample.CreateControlWindow(Tesk::StaticClass, u"", WS_CHILD, 0, RECT{0, 0, 10, 10}, parent, 60));
    const Tesk::CFontMetrics metrics = Tesk::GetWindowFontMetrics(sample);
    const int x = Tesk::GetGlyphHeight(sample, u"x");
    const int ll = Tesk::GetGlyphHeight(sample, u"Ll");
    ASSERT_GT(x, 0);
    EXPECT_GT(ll, x);
    EXPECT_EQ(CCustomComboBoxExt::CalcItemHeight(sample, 0), x);
    EXPECT_EQ(CCustomComboBoxExt::CalcItemHeight(sample, CCB_UPPER_LL | CCB_MARGIN), ll + 2);
    EXPECT_EQ(CCustomComboBoxExt::CalcItemHeight(sample, 0x1F), metrics.Ascent + metrics.Descent + 2);
    // The visible glyphs, not the font cell, are centred.
    EXPECT_EQ(CCustomComboBoxExt::CalcTextOffset(sample, CCB_UPPER_LL | CCB_MARGIN), ll + 1 - metrics.Ascent);
    EXPECT_EQ(CCustomComboBoxExt::CalcTextOffset(sample, 0x1F), 1);
    // Nothing drawn has no glyph height.
    EXPECT_EQ(Tesk::GetGlyphHeight(sample, u" "), 0);
}
