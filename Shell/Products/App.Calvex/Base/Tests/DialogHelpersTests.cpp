// Tests of the single file dialog, the folder dialog's smallest size,
// measuring text in a window's font and the foreground permission.
#include <gtest/gtest.h>

#include <QFont>
#include <QWidget>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/FileDialogExt.h"
#include "Base/Support/FolderBrowseDialog.h"
#include "SharedToolset/ComSupport.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Window.h"
#include "Base/Support/TextHelpers.h"

using OxObj::CUnicodeString;

namespace {

// Ownership goes to the caller, and the dialog counts as open from construction until the pointer
// lets it go.
std::unique_ptr<CFileDialogExt> NewFileDialog() {
    return std::make_unique<CFileDialogExt>(true, nullptr, 0, nullptr, u"Open");
}

class WindowFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(control.Create(u"PathControl", u"", WS_POPUP, RECT{0, 0, width, 20}));
        QWidget* widget = Tesk::GetWidget(control);
        ASSERT_NE(widget, nullptr);
        QFont font = widget->font();
        // A size set explicitly on the control makes its own font differ from the default one,
        // which the fitting test relies on.
        font.setPointSize(14);
        widget->setFont(font);
    }
    int Measure(const CUnicodeString& text) {
        HDC dc = GetDC(control);
        // Measures in the control's font, as the fitting under test should; the earlier font is
        // selected again before the context is released.
        HGDIOBJ previous = SelectObject(dc, GetWindowFont(control));
        const int measured = GetTextExtent(text, dc).cx;
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        return measured;
    }
    // Serves both as the control's width and as the limit that fitted paths are compared with.
    static constexpr int width = 240;
    Tesk::CWindow control;
};

} // namespace

TEST(FileDialogExtTest, OnlyOneAtATime) {
    auto first = NewFileDialog();
    EXPECT_TRUE(CFileDialogExt::IsOneOpen());
    EXPECT_TRUE(AppTest::RaisesInternalError([] { NewFileDialog(); }));
    // The refused second did not free the place of the first.
    EXPECT_TRUE(CFileDialogExt::IsOneOpen());
    first.reset();
    EXPECT_FALSE(CFileDialogExt::IsOneOpen());
    auto again = NewFileDialog();
    EXPECT_TRUE(CFileDialogExt::IsOneOpen());
}

TEST(FolderBrowseDialogTest, PositiveFieldsReplaceTheSystemMinimum) {
    struct Case {
        int width, height;
        LONG expectedWidth, expectedHeight;
    };
    // Width and height are decided separately: {0, 300} keeps the system's 120 but takes 300, and
    // {500, -1} takes 500 but keeps 80. Zero and negative values both mean the system minimum.
    const Case cases[] = {{400, 300, 400, 300}, {0, 300, 120, 300}, {-5, 0, 120, 80}, {500, -1, 500, 80}};
    for (const Case& c : cases) {
        CFolderBrowseDialog dialog(nullptr, u"Folder", u"");
        dialog.minTrackWidth = c.width;
        dialog.minTrackHeight = c.height;
        const SIZE size = dialog.GetMinTrackSize(SIZE{120, 80});
        EXPECT_EQ(size.cx, c.expectedWidth);
        EXPECT_EQ(size.cy, c.expectedHeight);
    }
}

TEST_F(WindowFontTest, PathIsFittedInTheControlsOwnFont) {
    const CUnicodeString shortPath(u"/tmp/a.pdf");
    // A path that already fits comes back unchanged.
    EXPECT_EQ(std::u16string(FitPathToControl(shortPath, control, true).View()), u"/tmp/a.pdf");

    const CUnicodeString longPath(
            u"/home/user/a rather long folder name/another long folder name/the last folder/report.pdf");
    // A precondition: if the whole path fitted, the checks below would prove nothing about
    // shortening.
    ASSERT_GT(Measure(longPath), width);
    const CUnicodeString fitted = FitPathToControl(longPath, control, true);
    const std::u16string text(fitted.View());
    // Searching backwards from position 0 tests for a prefix: the shortened path starts with the
    // root and the dots, and the next check shows that the file name survives.
    EXPECT_EQ(text.rfind(u"/...", 0), 0u) << std::string(fitted.ToUtf8());
    EXPECT_NE(text.find(u"/report.pdf"), std::u16string::npos);
    EXPECT_LE(Measure(fitted), width);
    // The smaller system font would have kept more of the path.
    HDC dc = GetDC(control);
    // No font is selected into this context, so its default font does the measuring; the lengths
    // compared are characters, not pixels.
    EXPECT_GE(FitPathToWidth(longPath, width, dc, true).Length(), fitted.Length());
    ReleaseDC(control, dc);
}

TEST_F(WindowFontTest, NoWindowNoContext) {
    // The number is used as a handle that belongs to no window, and that is an internal error.
    EXPECT_TRUE(AppTest::RaisesInternalError(
            [] { FitPathToControl(CUnicodeString(u"/a/b.pdf"), reinterpret_cast<HWND>(0x7ffe0001), true); }));
    // A missing context is tolerated, unlike a missing window: the size is simply zero.
    const SIZE none = GetTextExtent(CUnicodeString(u"text"), nullptr);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

TEST(ForegroundTest, PermissionThroughTheLoadedWindowLibrary) {
    Tesk::EnsureApplication();
    // Passing means that the call returned without throwing; whether permission was granted is not
    // checked.
    EXPECT_NO_THROW(AllowAnyForegroundWindow());
}
