// Placement rules and resizable dialogs: AlignRect, the parts around a hole,
// anchored control sets, the resizable dialog base and pane placement; the
// description block of device-independent bitmaps.
#include "Base/Controls/Drawing/BitmapTools.h"
#include "Base/Controls/Layout/DialogPane.h"
#include "Base/Controls/Layout/DynamicLayoutDialog.h"
#include "OxObj/Messages.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Tesk/QtAccess.h"
#include "TestSupport/UiTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

using OxObj::CRect;
using OxObj::CSize;

// Checks rectangle arithmetic, bitmap headers and pixels, and the movement of controls in live
// dialogs. The arithmetic runs from tables of inputs and expected results. The bitmap tests that
// need a handle get it from KnownBitmap, whose pixels can be computed from their position, and
// delete it themselves. The dialog tests create windows from the static templates, record child
// rectangles first, then resize the window or show a pane and compare the differences. Refused
// calls are told apart by error: RaisesNoGdiResource for failed bitmap access,
// AppTest::RaisesInternalError for wrong use.
TEST(AlignRect, PlacesAndClipsBySize) {
    struct Case {
        const char* name;
        CRect area;
        CSize size;
        UINT flags;
        // False for two alignments on the same axis, and for an item with a size when the area is
        // empty. An empty item in an empty area still succeeds.
        bool result;
        CRect placed;
        // The part of the item that shows, measured from the item's own corner and not from the
        // area's. In the centred overflow the item would start at (100 - 140) / 2 = -20; the cut
        // at 0 hides its first 20 columns, so 20 to 120 remain visible.
        CRect visible;
    } cases[] = {
            {"left top", {10, 10, 110, 60}, {20, 10}, 0, true, {10, 10, 30, 20}, {0, 0, 20, 10}},
            {"centred", {10, 10, 110, 60}, {20, 10}, AR_CENTER | AR_VCENTER, true, {50, 30, 70, 40}, {0, 0, 20, 10}},
            {"right bottom",
             {10, 10, 110, 60},
             {20, 10},
             AR_RIGHT | AR_BOTTOM,
             true,
             {90, 50, 110, 60},
             {0, 0, 20, 10}},
            // Larger than the area and centred: cut to the area, the middle shows.
            {"overflow centred", {0, 0, 100, 50}, {140, 10}, AR_CENTER, true, {0, 0, 100, 10}, {20, 0, 120, 10}},
            {"overflow no clip",
             {0, 0, 100, 50},
             {140, 10},
             AR_CENTER | AR_NOCLIP,
             true,
             {-20, 0, 120, 10},
             {0, 0, 140, 10}},
            {"empty area", {0, 0, 0, 0}, {10, 10}, 0, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
            {"zero size", {0, 0, 0, 0}, {0, 0}, 0, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
            {"both horizontal", {0, 0, 10, 10}, {1, 1}, AR_CENTER | AR_RIGHT, false, {}, {}},
            {"both vertical", {0, 0, 10, 10}, {1, 1}, AR_VCENTER | AR_BOTTOM, false, {}, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CRect placed;
        CRect visible;
        EXPECT_EQ(AlignRect(each.area, each.size, placed, each.flags, &visible), each.result);
        // A refused call is judged by its result alone; the rectangles listed for such a case are
        // not compared.
        if (each.result && !(each.area.IsEmpty() && each.size.cx != 0)) {
            EXPECT_EQ(placed, each.placed);
            EXPECT_EQ(visible, each.visible);
        }
    }
}

TEST(GetRectsOutside, PiecesAroundTheHole) {
    OxObj::CArray<CRect> pieces;
    // The hole splits the area into a grid of three by three whose centre is left out, which makes
    // eight pieces. The order matters to the checks below: piece 0 lies above the hole, 1 is the
    // top left corner, 3 lies below and 7 to the right.
    GetRectsOutside({0, 0, 100, 100}, {20, 20, 80, 80}, pieces);
    ASSERT_EQ(pieces.GetSize(), 8);
    EXPECT_EQ(pieces[0], CRect(20, 0, 80, 20));
    EXPECT_EQ(pieces[1], CRect(0, 0, 20, 20));
    EXPECT_EQ(pieces[3], CRect(20, 80, 80, 100));
    EXPECT_EQ(pieces[7], CRect(80, 20, 100, 80));
    // The sum notices a gap or an overlap among the pieces that are not compared one by one: 10000
    // - 3600 = 6400.
    int area = 0;
    for (const CRect& piece : pieces) {
        area += piece.Width() * piece.Height();
    }
    EXPECT_EQ(area, 100 * 100 - 60 * 60);
    // A hole that covers the area leaves nothing, and the count of 0 also shows that the eight
    // earlier pieces were removed from the array.
    GetRectsOutside({0, 0, 100, 100}, {-10, -10, 200, 200}, pieces);
    EXPECT_EQ(pieces.GetSize(), 0);
    // A hole that misses the area leaves it as one undivided piece.
    GetRectsOutside({0, 0, 100, 100}, {200, 200, 300, 300}, pieces);
    ASSERT_EQ(pieces.GetSize(), 1);
    EXPECT_EQ(pieces[0], CRect(0, 0, 100, 100));
}

// A resizable dialog: a list that fills it, an edit that stretches to the
// right, buttons at the bottom right and a fixed label.
const Tesk::CDialogControl resizableControls[] = {
        {Tesk::StaticClass, 10, u"Files:", 4, 4, 60, 8, WS_CHILD | WS_VISIBLE, 0},
        {Tesk::EditClass, 11, u"", 4, 14, 150, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
        {Tesk::ListBoxClass, 12, u"", 4, 30, 150, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
        {Tesk::ButtonClass, IDOK, u"OK", 106, 94, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {Tesk::ButtonClass, IDCANCEL, u"Cancel", 50, 94, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
};
// The last value is the number of entries in the control array and must change with it. The OK
// button ends at 106 + 50 = 156 and 94 + 14 = 108, which leaves a margin of 4 inside 160 x 112.
const Tesk::CDialogTemplate resizableTemplate = {u"TEST_RESIZABLE",
                                                 u"Resizable",
                                                 u"MS Shell Dlg",
                                                 8,
                                                 0,
                                                 0,
                                                 160,
                                                 112,
                                                 WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU,
                                                 0,
                                                 resizableControls,
                                                 5};

class CResizableDialog : public CDynamicLayoutDialog {
public:
    CResizableDialog() : CDynamicLayoutDialog(resizableTemplate) {}
    // The controls are added while they still stand where the template put them, since later
    // growth is measured from there. The base class is called last, when the set is complete.
    bool OnInitDialog(HWND focus) override {
        Controls.Add(GetDlgItem(10), DCS_FIXED);
        Controls.Add(GetDlgItem(11), DCS_STRETCH_RIGHT);
        Controls.Add(GetDlgItem(12), DCS_STRETCH_BOTH);
        Controls.Add(GetDlgItem(IDOK), DCS_MOVE_CORNER);
        Controls.Add(GetDlgItem(IDCANCEL), DCS_MOVE_CORNER);
        return CDynamicLayoutDialog::OnInitDialog(focus);
    }
    // Opens the set for reading, so that a test can see it emptied when the window is destroyed.
    const CDynamicControlSet& GetControls() const { return Controls; }
};

// The rectangle is relative to the dialog and not to the screen, so moving the dialog does not
// change it.
CRect ChildRect(Tesk::CWindow& dialog, int id) { return GetChildRect(dialog, dialog.GetDlgItem(id)); }


// A bitmap of the window layer made from a 3 x 2 picture with a distinct
// colour in each pixel: red x * 80 + 10, green y * 100 + 20, blue 7.
HBITMAP KnownBitmap(UINT flags) {
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            picture.setPixel(x, y, qRgb(x * 80 + 10, y * 100 + 20, 7));
        }
    }
    // The picture passes through an encoded PNG in memory because the loader takes file data. PNG
    // is lossless, so the pixel values arrive unchanged.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The flags decide between a plain bitmap and a section. The caller owns the handle and has to
    // delete it.
    return Tesk::LoadBitmapData(bytes.constData(), static_cast<DWORD>(bytes.size()), flags);
}

// Recognises the error by the address of its definition, not by its text. Another checked error
// gives false, as does an action that raises nothing; an exception of another type passes through
// to the test.
bool RaisesNoGdiResource(const std::function<void()>& action) {
    try {
        action();
    } catch (OxObj::CCheckException* error) {
        // The comparison comes before Delete, because the error object must not be read
        // afterwards.
        const bool expected = &error->GetError() == &OxObj::ERR_NO_GDI_RESOURCE;
        error->Delete();
        return expected;
    }
    return false;
}

TEST(BitmapInfo, HeaderOfAPlainBitmapAndOfASection) {
    HBITMAP plain = KnownBitmap(LR_DEFAULTCOLOR);
    ASSERT_NE(plain, nullptr);
    BITMAPINFOHEADER header = GetBitmapInfoHeader(plain);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biCompression, BI_RGB);
    // Zero is a valid image size for uncompressed bitmaps, and it is what tells a plain bitmap
    // from a section here.
    EXPECT_EQ(header.biSizeImage, 0u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_TRUE(DeleteObject(plain));

    // A section answers with its own header, which gives its image size.
    HBITMAP section = KnownBitmap(LR_CREATEDIBSECTION);
    ASSERT_NE(section, nullptr);
    header = GetBitmapInfoHeader(section);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 32);
    // Three pixels of 4 bytes in 2 rows make 24 bytes. Rows of 32-bit pixels already end on a
    // multiple of 4, so no padding is added.
    EXPECT_EQ(header.biSizeImage, 3u * 4u * 2u);
    EXPECT_TRUE(DeleteObject(section));

    // A handle that is no bitmap of the layer, or one already deleted.
    int notABitmap = 0;
    // The address of a local variable is not null but unknown to the layer, so this tests the
    // lookup of handles and not a mere null check.
    EXPECT_TRUE(RaisesNoGdiResource([&] { GetBitmapInfoHeader(&notABitmap); }));
    EXPECT_TRUE(RaisesNoGdiResource([&] { GetBitmapInfoHeader(section); }));
}

TEST(BitmapInfo, ReadBitsBottomUpAndTopDown) {
    HBITMAP bitmap = KnownBitmap(LR_DEFAULTCOLOR);
    ASSERT_NE(bitmap, nullptr);
    // Blue, green, red, opacity of pixel x of picture row y.
    const auto pixel = [](int x, int y) {
        // The bytes run opposite to the colour names of the picture: pixel 2 of row 1 has red 170
        // and green 120 and is stored as 7, 120, 170, 255.
        return std::vector<unsigned char>{7, static_cast<unsigned char>(y * 100 + 20),
                                          static_cast<unsigned char>(x * 80 + 10), 255};
    };
    const auto row = [&](int y) {
        std::vector<unsigned char> bytes;
        for (int x = 0; x < 3; ++x) {
            const std::vector<unsigned char> one = pixel(x, y);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return bytes;
    };
    const auto join = [](std::vector<unsigned char> first, const std::vector<unsigned char>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    struct Case {
        bool bottomUp;
        int first;
        int count;
        std::vector<unsigned char> expected;
    } cases[] = {
            {true, 0, 2, join(row(1), row(0))},
            {false, 0, 2, join(row(0), row(1))},
            {true, 1, 1, row(0)},
            {false, 1, 1, row(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bottom-up " << c.bottomUp << ", from line " << c.first);
        // The filler 0xCC occurs nowhere in the expected bytes, so a byte that the read leaves out
        // shows up as a difference.
        std::vector<unsigned char> bits(c.expected.size(), 0xCC);
        ReadBitmapBits(bitmap, c.first, c.count, bits.data(), c.bottomUp);
        EXPECT_EQ(bits, c.expected);
    }
    // More lines than the bitmap has is a failed read, not a partial success.
    std::vector<unsigned char> bits(3 * 4 * 3);
    EXPECT_TRUE(RaisesNoGdiResource([&] { ReadBitmapBits(bitmap, 0, 3, bits.data(), true); }));
    EXPECT_TRUE(DeleteObject(bitmap));
    int notABitmap = 0;
    // An unknown handle counts as wrong use here, whereas GetBitmapInfoHeader reports the same
    // handle as a missing resource.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { ReadBitmapBits(&notABitmap, 0, 1, bits.data(), true); }));
}

TEST(BitmapInfo, HeaderAndColourTableOfEachBitCount) {
    // Up to 8 bits the table has one entry of 4 bytes for each possible value: 2 give 8 bytes, 16
    // give 64 and 256 give 1024. Deeper bitmaps have no table; 16 bits carry three masks of 4
    // bytes instead, which makes 12.
    struct Case {
        int bits;
        size_t table;
        size_t masks;
    } cases[] = {{1, 8, 0}, {4, 64, 0}, {8, 1024, 0}, {16, 0, 12}, {24, 0, 0}, {32, 0, 0}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.bits);
        EXPECT_EQ(GetColorTableSize(each.bits), each.table);
        EXPECT_EQ(GetColorMasksSize(each.bits), each.masks);
        const CBitmapInfo info(CSize(7, 5), each.bits, 3780, 2835, true);
        // The parts follow each other without gaps: a 16-bit block has 40 + 0 + 12 = 52 bytes and
        // an 8-bit one 40 + 1024 = 1064.
        ASSERT_EQ(info.GetSize(), 40 + each.table + each.masks);
        const BITMAPINFOHEADER header = info.GetHeader();
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 7);
        EXPECT_EQ(header.biHeight, 5);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, each.bits);
        // This holds for the 16-bit block as well, although masks follow its header.
        EXPECT_EQ(header.biCompression, BI_RGB);
        EXPECT_EQ(header.biXPelsPerMeter, 3780);
        EXPECT_EQ(header.biYPelsPerMeter, 2835);
        // Zero stands for the full table of the bit count, so readers work out its length from
        // biBitCount.
        EXPECT_EQ(header.biClrUsed, 0u);
        const std::vector<unsigned char>& block = info.GetBlock();
        if (each.table > 0) {
            // Grey levels from white to black, the reserved byte 0.
            const size_t last = block.size() - 4;
            // The table starts right behind the header of 40 bytes. No bit count has both a table
            // and masks, so the last 4 bytes of the block are the last entry; with 1 bit the two
            // entries lie at 40 and 44.
            EXPECT_EQ(std::vector<unsigned char>(block.begin() + 40, block.begin() + 44),
                      (std::vector<unsigned char>{255, 255, 255, 0}));
            EXPECT_EQ(std::vector<unsigned char>(block.begin() + static_cast<long>(last), block.end()),
                      (std::vector<unsigned char>{0, 0, 0, 0}));
        }
    }
    // The 5-5-5 masks of red, green and blue.
    const std::vector<unsigned char> masks = CBitmapInfo(CSize(1, 1), 16, 0, 0, true).GetBlock();
    // The masks are stored with the low byte first: red 0x7C00, green 0x03E0 and blue 0x001F, each
    // filled up to 4 bytes.
    EXPECT_EQ(std::vector<unsigned char>(masks.begin() + 40, masks.end()),
              (std::vector<unsigned char>{0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0}));
    // Rows top-down give a negative height; a header of its own is kept, its size set.
    EXPECT_EQ(CBitmapInfo(CSize(3, 4), 24, 0, 0, false).GetHeader().biHeight, -4);
    BITMAPINFOHEADER own{};
    own.biWidth = 9;
    own.biHeight = -2;
    own.biBitCount = 4;
    own.biClrImportant = 3;
    const CBitmapInfo copied(own);
    // The table follows from the bit count in the given header: 4 bits mean 16 entries of 4 bytes.
    // The header came in with a biSize of 0 and carries 40 afterwards, while its other checked
    // fields stay.
    EXPECT_EQ(copied.GetSize(), 40u + 64u);
    EXPECT_EQ(copied.GetHeader().biSize, 40u);
    EXPECT_EQ(copied.GetHeader().biHeight, -2);
    EXPECT_EQ(copied.GetHeader().biClrImportant, 3u);
    // An empty size or an unknown bit count is a programming error.
    EXPECT_TRUE(AppTest::RaisesInternalError([] { CBitmapInfo(CSize(0, 5), 24, 0, 0, true); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([] { CBitmapInfo(CSize(5, 5), 12, 0, 0, true); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([] { GetColorTableSize(2); }));
}

class ResizableDialogs : public UiTest::CUiTest {};

TEST_F(ResizableDialogs, ControlsKeepTheirEdgesAsTheDialogGrows) {
    CResizableDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(SW_SHOW);
    UiTest::Pump();
    // All starting places are taken after the window is shown and its messages are handled, and
    // before it grows.
    const RECT client = dialog.GetClientRect();
    const CRect label = ChildRect(dialog, 10);
    const CRect edit = ChildRect(dialog, 11);
    const CRect list = ChildRect(dialog, 12);
    const CRect ok = ChildRect(dialog, IDOK);
    const RECT window = dialog.GetWindowRect();

    ::MoveWindow(dialog, 0, 0, 2 * (window.right - window.left), 2 * (window.bottom - window.top), TRUE);
    UiTest::Pump();
    const RECT grown = dialog.GetClientRect();
    // The growth is taken from the client areas, because the controls are placed inside them and
    // the frame and caption do not grow with the window.
    const int dx = grown.right - client.right;
    const int dy = grown.bottom - client.bottom;
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 0);
    // A fixed control keeps all its edges and a stretched one moves only its right or bottom edge.
    // A control that follows the corner shifts opposite edges by the same amount and so keeps its
    // size.
    EXPECT_EQ(ChildRect(dialog, 10), label);
    EXPECT_EQ(ChildRect(dialog, 11), CRect(edit.left, edit.top, edit.right + dx, edit.bottom));
    EXPECT_EQ(ChildRect(dialog, 12), CRect(list.left, list.top, list.right + dx, list.bottom + dy));
    EXPECT_EQ(ChildRect(dialog, IDOK), CRect(ok.left + dx, ok.top + dy, ok.right + dx, ok.bottom + dy));
    // The size grip sits in the bottom-right corner.
    EXPECT_TRUE(dialog.IsGripperVisible());
    EXPECT_EQ(dialog.GetGripperBox().right, grown.right);
    EXPECT_EQ(dialog.GetGripperBox().bottom, grown.bottom);

    // The dialog cannot become smaller than designed.
    ::MoveWindow(dialog, 0, 0, 10, 10, TRUE);
    UiTest::Pump();
    const RECT small = dialog.GetWindowRect();
    EXPECT_EQ(small.right - small.left, window.right - window.left);
    EXPECT_EQ(small.bottom - small.top, window.bottom - window.top);
    dialog.DestroyWindow();
    // Destroying the window empties the set, so it keeps no handles of windows that are gone.
    EXPECT_EQ(dialog.GetControls().GetCount(), 0);
}

TEST_F(ResizableDialogs, ControlSetEdgeCases) {
    CResizableDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // This set is separate from the dialog's own, so it acts only when the test calls Layout.
    CDynamicControlSet set;
    set.Layout(); // nothing to move
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { set.Add(static_cast<HWND>(nullptr), DCS_FIXED); }));
    set.Add(dialog.GetDlgItem(11), DCS_MOVE_RIGHT);
    // A window can be in a set only once, even with another style.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { set.Add(dialog.GetDlgItem(11), DCS_FIXED); }));
    // Control 12 is not in the set yet, so the refusal is due to the style and not to a duplicate.
    // The search below shows that the refused call added nothing.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { set.Add(dialog.GetDlgItem(12), DCS_INITIAL_RECT); }));
    EXPECT_EQ(set.Find(dialog.GetDlgItem(11)), 0);
    EXPECT_EQ(set.Find(dialog.GetDlgItem(12)), -1);
    // Narrower than the control's width and distance: it moves past the left edge.
    const CRect edit = ChildRect(dialog, 11);
    ::SetWindowTrackSize(dialog, nullptr, nullptr);
    ::MoveWindow(dialog, 0, 0, 20, 400, TRUE);
    // The window gets this narrow only because its track size was cleared just before; the
    // dialog's minimum size would have stopped it earlier.
    UiTest::Pump();
    // The dialog's own set also holds control 11, as a stretching one. Laying out this set after
    // the messages are handled gives it the last word on the place.
    set.Layout();
    EXPECT_LT(ChildRect(dialog, 11).left, 0);
    // The distance to the right edge wins over the left edge: the control keeps its width and
    // leaves the window instead of shrinking.
    EXPECT_EQ(ChildRect(dialog, 11).Width(), edit.Width());
    dialog.DestroyWindow();
}

// A pane between two controls of a parent dialog.
const Tesk::CDialogControl parentControls[] = {
        {Tesk::EditClass, 20, u"", 4, 4, 100, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
        {Tesk::EditClass, 21, u"", 4, 60, 100, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
};
const Tesk::CDialogTemplate parentTemplate = {u"TEST_PARENT",        u"Parent", u"MS Shell Dlg", 8, 0, 0, 120, 80,
                                              WS_POPUP | WS_CAPTION, 0,         parentControls,  2};
const Tesk::CDialogControl paneControls[] = {
        {Tesk::EditClass, 30, u"", 2, 2, 80, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
};
// The pane has no WS_VISIBLE and so starts hidden. It spans 20 to 50 in the parent, between the
// controls at 4 and 60.
const Tesk::CDialogTemplate paneTemplate = {u"TEST_PANE",          u"", u"MS Shell Dlg", 8, 4, 20, 100, 30,
                                            WS_CHILD | DS_CONTROL, 0,   paneControls,    1};

class CTestPane : public CDialogPane {
public:
    CTestPane() : CDialogPane(paneTemplate) {}
    // Creates the pane's window from the template given to the constructor, as a child of the
    // given parent.
    bool CreatePane(HWND parent) override { return Create(parent); }
};

TEST_F(ResizableDialogs, PaneShownAndHiddenInPlaceMovesTheControlsBelow) {
    Tesk::CDialog parent(parentTemplate);
    ASSERT_TRUE(parent.Create(nullptr));
    parent.ShowWindow(SW_SHOW);
    CTestPane pane;
    ASSERT_TRUE(pane.CreatePane(parent));
    const CRect above = ChildRect(parent, 20);
    const CRect below = ChildRect(parent, 21);
    // The height is read from the window because the template counts in dialog units and the
    // rectangles compared below are in pixels.
    const int height = GetChildRect(parent, pane).Height();
    LocateDialogPane(parent, &pane, true);
    EXPECT_TRUE(pane.IsWindowVisible());
    EXPECT_EQ(ChildRect(parent, 20), above);
    // The control below moves by the whole height of the pane, although the template already
    // leaves a gap there. What lies above stays.
    EXPECT_EQ(ChildRect(parent, 21).top, below.top + height);
    // Hiding the pane that holds the focus gives it to a tab stop outside.
    UiTest::Focus(pane.GetDlgItem(30));
    LocateDialogPane(parent, &pane, false);
    EXPECT_FALSE(pane.IsWindowVisible());
    // Hiding takes back exactly the shift made by showing, so repeated switching does not let the
    // controls drift.
    EXPECT_EQ(ChildRect(parent, 21).top, below.top);
    // Either of the parent's two edits may receive the focus; the test does not settle which.
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == parent.GetDlgItem(20) || focus == parent.GetDlgItem(21));
    // Enter and Escape leave a pane open; its fonts are kept.
    pane.OnOK();
    pane.OnCancel();
    EXPECT_TRUE(pane.IsWindow());
    // Comparing addresses shows that a second call returns the same font object and does not make
    // a new one.
    EXPECT_EQ(&pane.GetBoldFont(), &pane.GetBoldFont());
    EXPECT_GT(pane.GetBoldFont().GetWeight(), pane.GetUnderlineFont().GetWeight());
    EXPECT_TRUE(pane.GetUnderlineFont().IsUnderline());
    // A disabled parent disables the pane's children.
    parent.EnableWindow(false);
    // The result is the state the children were given. Only the parent was disabled, so the pane
    // has to look beyond its own flag to find this out.
    EXPECT_FALSE(EnableChildWindows(pane));
    EXPECT_FALSE(::IsWindowEnabled(pane.GetDlgItem(30)));
    // A pane cannot be placed within itself; the parent argument must be another window.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { LocateDialogPane(pane, &pane, true); }));
    // The pane's window is a child and goes with the parent, while both objects still exist.
    parent.DestroyWindow();
}

} // namespace
