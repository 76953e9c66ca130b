// How dialogs look beside other programs on the desktop: their font follows
// the desktop's font size, group boxes keep their title on the frame line in
// every style, and list and tree items that are cut show in full as tool tips.
#include "TeskTestSupport.h"

#include "Tesk/Controls.h"
#include "Tesk/QtAccess.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QTreeWidget>

#include <cmath>

using namespace Tesk;
using namespace TeskTests;

namespace {

// The template table starts visible controls from these bits, since a control without WS_VISIBLE
// would be made hidden.
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

// The places matter to the tests below. The edit starts at unit 16, ten units under the group
// box's top at 6, which is the room the title and frame line have. The tree and the list are only
// 70 units wide, so that a long line is cut in both.
const CDialogControl lookControls[] = {
        {ButtonClass, 1172, u"Font", 6, 6, 150, 28, Child | BS_GROUPBOX, 0},
        {EditClass, 1088, u"", 12, 16, 60, 12, Child | WS_TABSTOP | WS_BORDER, 0},
        {TreeViewClass, 1008, nullptr, 6, 40, 70, 40, Child | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS, 0},
        {ListBoxClass, 1099, nullptr, 80, 40, 70, 40, Child | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 0},
};

// Only the point size varies, so differences between two of these dialogs come from the fonts
// alone. The template points at the static table, and its count follows the table when a control
// is added.
CDialogTemplate LookDialog(short pointSize) {
    return {u"IDD_TEST_LOOK",
            u"Look",
            u"MS Shell Dlg",
            pointSize,
            0,
            0,
            160,
            90,
            WS_POPUP | WS_CAPTION | DS_SHELLFONT,
            0,
            lookControls,
            static_cast<int>(std::size(lookControls))};
}

QWidget* Control(const CDialog& dialog, int id) { return GetWidget(dialog.GetDlgItem(id)); }

// Font and style belong to the whole application, so the fixture saves them before each test and
// puts them back afterwards. TearDown also runs when an ASSERT leaves a test early, which is why
// the tests do not restore them themselves.
class DialogLookTest : public TeskTest {
protected:
    void SetUp() override {
        TeskTest::SetUp();
        desktopFont = QApplication::font();
        styleName = QApplication::style()->name();
    }
    void TearDown() override {
        QApplication::setFont(desktopFont);
        QApplication::setStyle(styleName);
        QToolTip::hideText();
        TeskTest::TearDown();
    }
    QFont desktopFont;
    // Kept as a name and not as a pointer, because the application owns its style object and
    // deletes it when another is set.
    QString styleName;
};

} // namespace

TEST_F(DialogLookTest, DialogFontFollowsTheDesktopsFontSize) {
    struct Case {
        double DesktopPoints;
        short TemplatePoints;
        double DialogPoints;
    };
    // The expected size is the template's size times the desktop's size over 8: a 10 point
    // template on a 9 point desktop gives 10 * 9 / 8 = 11.25. The first case must keep an 8 point
    // template, as its width is the measure for the later ones.
    const Case cases[] = {{9, 8, 9}, {9, 10, 11.25}, {13.5, 8, 13.5}, {12, 8, 12}};
    int standardWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DesktopPoints);
        // Each pass starts from the saved font, so the doubled size set at the end of the pass
        // before does not carry over.
        QFont desktop = desktopFont;
        desktop.setPointSizeF(c.DesktopPoints);
        QApplication::setFont(desktop);
        const CDialogTemplate dialogTemplate = LookDialog(c.TemplatePoints);
        CDialog dialog(dialogTemplate);
        ASSERT_TRUE(dialog.Create(nullptr));
        QWidget* window = GetWidget(dialog.GetSafeHwnd());
        EXPECT_DOUBLE_EQ(window->font().pointSizeF(), c.DialogPoints);
        // The whole dialog grows with its font, as one picture.
        const int width = dialog.GetClientRect().right;
        // Zero means that no width has been measured yet. The 10 point case fits neither branch,
        // because its dialog is larger for a reason other than the desktop.
        if (c.TemplatePoints == 8 && standardWidth == 0) {
            standardWidth = width;
        } else if (c.TemplatePoints == 8) {
            // At 13.5 points the width should be 13.5 / 9 = 1.5 times the first one. Two pixels
            // are allowed for rounding to whole pixels.
            EXPECT_NEAR(width, standardWidth * c.DesktopPoints / cases[0].DesktopPoints, 2.0);
        }
        // Later changes of the desktop's font leave a made dialog's units alone.
        QFont larger = desktop;
        larger.setPointSizeF(c.DesktopPoints * 2);
        QApplication::setFont(larger);
        // 160 by 90 is the template's own size, so mapping it again must give the width measured
        // before the font was doubled.
        EXPECT_EQ(dialog.MapDialogRect(RECT{0, 0, 160, 90}).right, width);
        dialog.DestroyWindow();
    }
    // A desktop that states no font size leaves the template's own size.
    QApplication::setFont(QFont());
    CDialog dialog(LookDialog(8));
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(GetWidget(dialog.GetSafeHwnd())->font().pointSize(), 8);
}

TEST_F(DialogLookTest, GroupBoxFrameRunsThroughTheTitlesMiddleInEveryStyle) {
    for (const QString& key : QStyleFactory::keys()) {
        SCOPED_TRACE(key.toStdString());
        QApplication::setStyle(key);
        CDialog dialog(LookDialog(8));
        ASSERT_TRUE(dialog.Create(nullptr));
        auto* box = qobject_cast<QGroupBox*>(Control(dialog, 1172));
        ASSERT_NE(box, nullptr);
        // The box drawn alone: the first row of a column beside the title
        // that differs from the background above the frame is its top line.
        const QImage picture = box->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRgb background = picture.pixel(0, 0);
        // Three quarters of the way across, as in column 150 of a box 200 wide, the short title is
        // out of the way and only the frame can change the colour.
        const int column = picture.width() - picture.width() / 4;
        // Stays -1 when no row differs, which then fails the comparison with half the text height.
        int line = -1;
        for (int y = 0; y < picture.height() && line < 0; y++) {
            if (picture.pixel(column, y) != background) {
                line = y;
            }
        }
        const int textHeight = QFontMetrics(box->font()).height();
        // With a text height of 15 the middle is row 7, and rows 5 to 9 pass.
        EXPECT_NEAR(line, textHeight / 2, 2) << "text height " << textHeight;
        // The row of controls the template places one text height below the
        // box's top lies wholly inside the frame.
        const QRect edit = Control(dialog, 1088)->geometry().translated(-box->pos());
        EXPECT_GT(edit.top(), line);
        dialog.DestroyWindow();
    }
}

TEST_F(DialogLookTest, CutItemsShowInFullAsToolTipsAndTheTreeScrollsSideways) {
    CDialog dialog(LookDialog(8));
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(SW_SHOW);
    const std::u16string longLine = u"Die Seite 3 enthält möglicherweise Text, der nicht erkannt werden konnte.";
    CTreeCtrl log(dialog.GetDlgItem(1008));
    log.InsertItem(u"Seite 1", -1, -1);
    log.InsertItem(longLine.c_str(), -1, -1);
    CListBox list(dialog.GetDlgItem(1099));
    list.AddString(u"a.pdf");
    list.AddString(longLine.c_str());
    // Column widths and scroll ranges may only be settled once waiting events are handled, so this
    // comes before anything is measured.
    PumpMessages();

    auto* tree = qobject_cast<QTreeWidget*>(Control(dialog, 1008));
    auto* listWidget = qobject_cast<QListWidget*>(Control(dialog, 1099));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(listWidget, nullptr);
    // A scroll range above zero means the column is wider than the visible part of the tree.
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    struct Case {
        QAbstractItemView* View;
        QModelIndex Index;
        bool Tip;
    };
    // The short rows come first. A tip raised by a long row could still be on screen and would
    // make a later check for no tip fail.
    const Case cases[] = {
            {tree, tree->model()->index(0, 0), false},
            {listWidget, listWidget->model()->index(0, 0), false},
            {tree, tree->model()->index(1, 0), true},
            {listWidget, listWidget->model()->index(1, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.View->metaObject()->className() + std::string(" row ") + std::to_string(c.Index.row()));
        // Four pixels in from the corner lies on the item even when the rest of it is cut off.
        const QPoint at = c.View->visualRect(c.Index).topLeft() + QPoint(4, 4);
        // Item views answer tool tip events that arrive at their viewport, so the point is given
        // in viewport coordinates and once more in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, at, c.View->viewport()->mapToGlobal(at));
        QApplication::sendEvent(c.View->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible(), c.Tip);
        if (c.Tip) {
            EXPECT_EQ(QToolTip::text().toStdU16String(), longLine);
        }
    }
}

TEST_F(DialogLookTest, TheTreeColumnHoldsItsWidestItemThroughEveryChange) {
    CDialog dialog(LookDialog(8));
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(SW_SHOW);
    CTreeCtrl log(dialog.GetDlgItem(1008));
    auto* tree = qobject_cast<QTreeWidget*>(Control(dialog, 1008));
    ASSERT_NE(tree, nullptr);
    // Qt's own measure of every shown item is the width the column needs.
    const QAbstractItemView* view = tree;
    // Called after each change. It measures through the base class pointer because QTreeView makes
    // sizeHintForColumn protected, while QAbstractItemView has it public.
    auto expectHoldsEveryItem = [&](const char* step) {
        SCOPED_TRACE(step);
        PumpMessages();
        // Items below a closed parent are not shown and would not count in the measure.
        tree->expandAll();
        // Without this, a column and a measure that are both zero would pass the next check.
        EXPECT_GT(view->sizeHintForColumn(0), 0);
        EXPECT_GE(tree->columnWidth(0), view->sizeHintForColumn(0));
    };
    HTREEITEM file = log.InsertItem(u"a.pdf", -1, -1);
    log.InsertItem(u"Page 1", -1, -1, file);
    expectHoldsEveryItem("short lines");
    HTREEITEM page = log.InsertItem(u"Page 2: No text was found on the page.", -1, -1, file);
    expectHoldsEveryItem("a long line below a file");
    // The text is the same as its parent's, so only the deeper indentation makes this row wider.
    log.InsertItem(u"Page 2: No text was found on the page.", -1, -1, page);
    expectHoldsEveryItem("the same text one level deeper");
    HTREEITEM grown = log.InsertItem(u"b.pdf", -1, -1);
    log.SetItemText(grown, u"b.pdf: this file is password-protected and was left out of the run.");
    expectHoldsEveryItem("a text that grows");
    QFont larger = tree->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    tree->setFont(larger);
    expectHoldsEveryItem("a larger font");

    // Once the long lines are gone the column narrows to what is left.
    log.DeleteItem(grown);
    // Deleting the file takes its pages along, so both long page lines go and the handle in page
    // is no longer valid.
    log.DeleteItem(file);
    log.InsertItem(u"c.pdf", -1, -1);
    expectHoldsEveryItem("after deleting");
    // Equality is needed here, since a column left at its old, wider size would still pass the
    // check in the helper.
    EXPECT_EQ(tree->columnWidth(0), view->sizeHintForColumn(0));
    log.DeleteAllItems();
    PumpMessages();
    EXPECT_EQ(tree->columnWidth(0), 0);
}
