// Owner-drawn buttons and combo boxes reach their control's window object
// through the parent with the item's state; push buttons show icons with a
// greyed picture while disabled.
#include "Tesk/Controls.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/OwnerDraw.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Window.h"

#include "TeskTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Chosen to be recognisable: the tests look for this colour to tell whether the control's own
// drawing reached the screen.
constexpr COLORREF drawnColour = RGB(200, 30, 40);

// A button that records each draw call and paints itself red.
class CRecordingButton : public Tesk::COwnerDrawControl<Tesk::CButton> {
public:
    // Both vectors grow by one entry per draw call, so equal indices belong to the same call.
    std::vector<UINT> States;
    std::vector<HWND> Windows;
    bool DrawItem(DRAWITEMSTRUCT* item) override {
        States.push_back(item->itemState);
        Windows.push_back(item->hwndItem);
        if (Tesk::CPainter* painter = Tesk::PainterOf(item->hDC)) {
            painter->FillRect(item->rcItem, drawnColour);
        }
        return true;
    }
};

// A combo box that measures its items by index and records what it draws.
class CRecordingCombo : public Tesk::COwnerDrawControl<Tesk::CComboBox> {
public:
    std::vector<UINT> Measured;
    std::vector<UINT> DrawnItems;
    std::vector<UINT> DrawnStates;
    bool MeasureItem(MEASUREITEMSTRUCT* item) override {
        Measured.push_back(item->itemID);
        // Heights differ by index, giving 20, 21 and 22 for three items, so a row that took
        // another item's height is noticed.
        item->itemHeight = 20 + item->itemID;
        return true;
    }
    bool DrawItem(DRAWITEMSTRUCT* item) override {
        DrawnItems.push_back(item->itemID);
        DrawnStates.push_back(item->itemState);
        return true;
    }
};

class OwnerDrawTest : public TeskTests::TeskTest {
protected:
    // The base set-up comes first and the parent is shown, since the controls are created as its
    // children.
    void SetUp() override {
        TeskTest::SetUp();
        ASSERT_TRUE(parent.Create(u"OwnerDrawParent", u"Owner", WS_POPUP, RECT{0, 0, 300, 200}));
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The parent window goes before the base class tears down its own state.
        parent.DestroyWindow();
        TeskTest::TearDown();
    }
    // Grabbing renders the widget at once, which lets a test cause a draw call without waiting for
    // a paint event.
    static QImage Grab(HWND window) { return Tesk::GetWidget(window)->grab().toImage(); }
    Tesk::CWindow parent;
};

bool HasPixel(const QImage& image, QRgb wanted) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only red, green and blue are compared; the mask drops the alpha byte.
            if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) {
                return true;
            }
        }
    }
    return false;
}

QImage RedSquare(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A transparent border of 2 pixels stays around the red, so side 24 gives a 20x20 square. The
    // side must be greater than 4 for any red to appear.
    painter.fillRect(2, 2, side - 4, side - 4, QColor(220, 0, 0));
    return image;
}

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels have to be
// taken apart and put together again.
QRgb PixelOf(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

} // namespace

TEST_F(OwnerDrawTest, ButtonDrawCallCarriesItsStateToTheControlObject) {
    CRecordingButton button;
    ASSERT_TRUE(button.CreateControlWindow(Tesk::ButtonClass, u"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0,
                                           RECT{10, 10, 90, 40}, parent, 7));
    const QImage normal = Grab(button);
    // One grab must give exactly one draw call; the count is asserted because the next lines index
    // the vectors.
    ASSERT_EQ(button.States.size(), 1u);
    EXPECT_EQ(button.States[0] & (ODS_DISABLED | ODS_SELECTED), 0u);
    EXPECT_EQ(button.Windows[0], button.GetSafeHwnd());
    // What the object drew is what the button shows.
    EXPECT_EQ(normal.pixel(normal.width() / 2, normal.height() / 2) & 0xFFFFFF, PixelOf(drawnColour) & 0xFFFFFF);

    // Disabling is tested with a fresh grab, whose call must carry the new state as the second
    // entry.
    button.EnableWindow(false);
    Grab(button);
    ASSERT_EQ(button.States.size(), 2u);
    EXPECT_NE(button.States[1] & ODS_DISABLED, 0u);

    button.EnableWindow(true);
    parent.ShowWindow(SW_SHOW);
    // Qt gives keyboard focus only inside the active window, so the parent is made active before
    // the focus is set.
    QApplication::setActiveWindow(Tesk::GetWidget(parent));
    ::SetFocus(button);
    Grab(button);
    // The last entry is used, so additional draws caused by the focus change would not matter.
    EXPECT_NE(button.States.back() & ODS_FOCUS, 0u);
    button.DestroyWindow();
}

TEST_F(OwnerDrawTest, ButtonNobodyDrawsKeepsItsOwnLook) {
    // A plain CButton has the owner-draw style but no object that answers the draw call; the
    // button must still render, and without the recording button's colour.
    Tesk::CButton plain;
    ASSERT_TRUE(plain.CreateControlWindow(Tesk::ButtonClass, u"Plain", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0,
                                          RECT{10, 10, 90, 40}, parent, 8));
    const QImage image = Grab(plain);
    EXPECT_FALSE(HasPixel(image, PixelOf(drawnColour)));
    EXPECT_FALSE(image.isNull());
    plain.DestroyWindow();
}

TEST_F(OwnerDrawTest, ComboItemsAreMeasuredAndDrawnByTheControl) {
    // With variable heights each of the items 0, 1 and 2 is measured; with a fixed height only
    // item 0 is asked, and its answer serves for every row.
    struct Case {
        DWORD style;
        std::vector<UINT> measured;
    } cases[] = {{CBS_OWNERDRAWVARIABLE, {0, 1, 2}}, {CBS_OWNERDRAWFIXED, {0}}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.style);
        CRecordingCombo combo;
        ASSERT_TRUE(combo.CreateControlWindow(Tesk::ComboBoxClass, u"",
                                              WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS | each.style, 0,
                                              RECT{10, 10, 150, 200}, parent, 9));
        for (const char16_t* text : {u"one", u"two", u"three"}) {
            combo.AddString(text);
        }
        combo.SetCurSel(1);
        auto* widget = qobject_cast<QComboBox*>(Tesk::GetWidget(combo));
        ASSERT_NE(widget, nullptr);
        // The list's rows take the heights the control answered.
        QAbstractItemView* view = widget->view();
        std::vector<int> heights;
        for (int row = 0; row < 3; ++row) {
            // Asking the view for its size hints brings out the heights the control answered,
            // without opening the list.
            heights.push_back(view->sizeHintForRow(row));
        }
        // Sorting and removing duplicates leaves the set of measured items, so it does not matter
        // how often or in what order Qt asked.
        std::sort(combo.Measured.begin(), combo.Measured.end());
        combo.Measured.erase(std::unique(combo.Measured.begin(), combo.Measured.end()), combo.Measured.end());
        EXPECT_EQ(combo.Measured, each.measured);
        if (each.style == CBS_OWNERDRAWVARIABLE) {
            EXPECT_EQ(heights, (std::vector<int>{20, 21, 22}));
        } else {
            // Item 0 answered 20 + 0, which applies to all three rows.
            EXPECT_EQ(heights, (std::vector<int>{20, 20, 20}));
        }
        // The selection field is drawn by the control too, marked as such.
        combo.DrawnItems.clear();
        Grab(combo);
        ASSERT_FALSE(combo.DrawnItems.empty());
        // Item 1 was selected above, so it is the one drawn in the closed combo box.
        EXPECT_EQ(combo.DrawnItems[0], 1u);
        EXPECT_NE(combo.DrawnStates[0] & ODS_COMBOBOXEDIT, 0u);
        combo.DestroyWindow();
    }
}

TEST_F(OwnerDrawTest, DisabledIconButtonShowsTheGreyedPicture) {
    Tesk::CButton button;
    ASSERT_TRUE(button.CreateControlWindow(Tesk::ButtonClass, u"", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 60},
                                           parent, 10));
    HICON icon = Tesk::CreateIconFromImage(RedSquare(24));
    ASSERT_NE(icon, nullptr);
    // BM_SETIMAGE returns the previous image, and a new button has none.
    EXPECT_EQ(button.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(button.SendMessage(BM_GETIMAGE, IMAGE_ICON)), icon);
    EXPECT_TRUE(HasPixel(Grab(button), qRgb(220, 0, 0)));
    button.EnableWindow(false);
    const QImage disabled = Grab(button);
    // The original red must be gone and the shadow colour present: a disabled button that merely
    // drew nothing would fail the second check.
    EXPECT_FALSE(HasPixel(disabled, qRgb(220, 0, 0)));
    EXPECT_TRUE(HasPixel(disabled, PixelOf(GetSysColor(COLOR_BTNSHADOW))));
    button.DestroyWindow();
    // The icon belongs to the test, not to the button: it is still valid after the button is
    // destroyed, and a second destroy reports failure.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(DisabledPicture, OpaquePixelsEmbossedInShadowOverHighlight) {
    // No fixture is used here, so the application object has to be ensured by hand.
    Tesk::EnsureApplication();
    QImage dot(3, 3, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    dot.setPixel(1, 1, qRgb(10, 200, 10));
    const QImage grey = Tesk::MakeDisabledPicture(dot);
    ASSERT_EQ(grey.size(), dot.size());
    // The one opaque pixel takes the shadow colour in its own place, whatever its colour was, and
    // leaves a highlight one pixel right and down, at (2, 2). Pixels touched by neither, such as
    // (0, 0), stay transparent.
    EXPECT_EQ(grey.pixel(1, 1), PixelOf(GetSysColor(COLOR_BTNSHADOW)) | 0xFF000000);
    EXPECT_EQ(grey.pixel(2, 2), PixelOf(GetSysColor(COLOR_BTNHIGHLIGHT)) | 0xFF000000);
    EXPECT_EQ(qAlpha(grey.pixel(0, 0)), 0);
}
