// The edits: the digits-only edit refuses letters typed or pasted and shows
// its balloon; the page-number box goes to a page typed and confirmed with
// Enter, and answers an invalid number with a balloon.
#include "OxObj/Messages.h"
#include "Base/Controls/Edits/PageNumberEdit.h"
#include "Base/Controls/Edits/SpecialEdit.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/QtAccess.h"
#include "TestSupport/UiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives two kinds of edit control with typed keys, clipboard pastes and focus changes, then reads
// back the text, the balloon and the pages the frame recorded. The fixture's tests create their
// control as a child of one shared frame, so the frame is made in SetUp before the control and
// destroyed in TearDown before the base class finishes. Enter or a refused input leads to a
// balloon, a page in the frame's list or neither, and the tests check which. The test of page
// texts needs no window and runs without the fixture, because it calls static functions only.
class Edits : public UiTest::CUiTest {
protected:
    void SetUp() override {
        CUiTest::SetUp();
        ASSERT_TRUE(frame.Create(400, 200));
    }
    void TearDown() override {
        frame.DestroyWindow();
        CUiTest::TearDown();
    }
    // Joins title and text with a bar so that one comparison covers both. An edit without a
    // balloon gives an empty string; a balloon must hold labels under both object names, since the
    // pointers are used directly.
    static std::u16string BalloonText(HWND edit) {
        QWidget* balloon = Tesk::GetEditBalloon(edit);
        if (balloon == nullptr) {
            return u"";
        }
        auto* title = balloon->findChild<QLabel*>(QStringLiteral("BalloonTitle"));
        auto* text = balloon->findChild<QLabel*>(QStringLiteral("BalloonText"));
        return (title->text() + QStringLiteral("|") + text->text()).toStdU16String();
    }

    UiTest::CTestFrame frame;
};

TEST_F(Edits, DigitEditRefusesALetterTypedOrPasted) {
    CSpecialEdit digits;
    ASSERT_TRUE(digits.CreateControlWindow(Tesk::EditClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                           RECT{10, 10, 150, 34}, frame, 100));
    // The set has to be in place before the typing starts. The balloon shows the third argument as
    // its title and the second as its text.
    digits.SetAllowedCharacters(u"0123456789", u"Only digits, please.", u"Digits", TTI_ERROR);
    UiTest::Focus(digits);
    UiTest::TypeText(digits, u"12");
    EXPECT_EQ(digits.GetWindowText(), u"12");
    EXPECT_EQ(Tesk::GetEditBalloon(digits), nullptr);

    UiTest::TypeText(digits, u"a");
    EXPECT_EQ(digits.GetWindowText(), u"12");
    // A refused letter must not disturb the caret either: an empty selection at 2 is the place
    // right behind "12".
    int start = -1;
    int end = -1;
    digits.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(BalloonText(digits), u"Digits|Only digits, please.");
    EXPECT_TRUE(digits.IsWatching());

    // A changed text takes the balloon away at the next watch tick.
    UiTest::TypeText(digits, u"3");
    // Sending the timer message by hand runs the watch at once, so the test does not depend on
    // elapsed time. The same tick ends the watch.
    digits.SendMessage(WM_TIMER, CBallonEdit::GetWatchTimerId());
    EXPECT_EQ(Tesk::GetEditBalloon(digits), nullptr);
    EXPECT_FALSE(digits.IsWatching());

    // The cases build on each other and start from "123". A paste is taken or refused as a whole:
    // "12a" is not reduced to "12" but leaves "123" as it was, and then "45" is appended to give
    // "12345".
    struct Case {
        const char16_t* pasted;
        const char16_t* after;
        bool balloon;
    } cases[] = {{u"12a", u"123", true}, {u"45", u"12345", false}};
    for (const Case& each : cases) {
        QGuiApplication::clipboard()->setText(QString::fromUtf16(each.pasted));
        digits.SetSel(3, 3);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(Tesk::GetWidget(digits), &paste);
        UiTest::Pump();
        EXPECT_EQ(digits.GetWindowText(), each.after);
        EXPECT_EQ(Tesk::GetEditBalloon(digits) != nullptr, each.balloon);
        // Removes the balloon of the refused paste, which the next case would otherwise find
        // although it expects none.
        digits.HideBalloonTip();
    }
}

TEST_F(Edits, EditWithoutAllowedSetAcceptsEverything) {
    CSpecialEdit any;
    ASSERT_TRUE(any.CreateControlWindow(Tesk::EditClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                        RECT{10, 10, 150, 34}, frame, 100));
    UiTest::Focus(any);
    UiTest::TypeText(any, u"a1b");
    EXPECT_EQ(any.GetWindowText(), u"a1b");
}

// The index counts from 0 and the text from 1, so index 3 of 12 shows "4" and "12". A negative
// index leaves only the count, a count of 0 does so even with an index of 3, and two negative
// values give an empty text.
TEST(PageText, FormatAndParse) {
    EXPECT_EQ(CPageNumberEdit::FormatPageText(-1, -1), OxObj::CUnicodeString());
    EXPECT_EQ(CPageNumberEdit::FormatPageText(-1, 12), MSG_CV_COUNT_PAGES.SubstParam(u"12"));
    EXPECT_EQ(CPageNumberEdit::FormatPageText(3, 0), MSG_CV_COUNT_PAGES.SubstParam(u"0"));
    EXPECT_EQ(CPageNumberEdit::FormatPageText(3, 12), MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(u"4", u"12"));
    // Leading spaces are skipped and whatever follows the number is ignored: " 7 x" reads 7 and
    // gives index 6. Text that does not start with a number gives -1, and so does 0, as pages
    // count from 1.
    struct Case {
        const char16_t* text;
        int index;
    } cases[] = {{u"12", 11}, {u"5 of 12", 4}, {u" 7 x", 6}, {u"abc", -1}, {u"", -1}, {u"0", -1}, {u"x 5", -1}};
    for (const Case& each : cases) {
        EXPECT_EQ(CPageNumberEdit::ParsePageNumber(each.text), each.index)
                << std::string(each.text, each.text + std::char_traits<char16_t>::length(each.text));
    }
}

TEST_F(Edits, PageNumberTypedWithEnterGoesToThePage) {
    auto* page = new CPageNumberEdit;
    page->NotifyTarget = &frame;
    page->AutoDelete = true;
    ASSERT_TRUE(page->CreateControl(frame, 40025, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER, WS_EX_CLIENTEDGE));
    HWND edit = *page;
    // At idle the box shows the current page while it has no focus.
    Tesk::UpdateWindowsAtIdle();
    EXPECT_EQ(OxObj::CUnicodeString(page->GetWindowText().c_str()),
              MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(u"3", u"12"));

    // The frame has 12 pages, so "12" is the last valid entry and arrives as index 11, while "13"
    // and "0" fall outside the range. The box also accepts its own display form, "5 of 12".
    struct Case {
        const char16_t* typed;
        std::vector<int> pages;
        bool balloon;
    } cases[] = {{u"12", {11}, false}, {u"13", {}, true}, {u"0", {}, true}, {u"x", {}, true}, {u"5 of 12", {4}, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.typed, each.typed + std::char_traits<char16_t>::length(each.typed)));
        frame.Pages.clear();
        page->HideBalloonTip();
        UiTest::Focus(edit);
        // The text is set once the box has the focus, because a box without it shows the current
        // page at idle.
        page->SetWindowText(each.typed);
        UiTest::PressKey(edit, Qt::Key_Return);
        EXPECT_EQ(frame.Pages, each.pages);
        EXPECT_EQ(Tesk::GetEditBalloon(edit) != nullptr, each.balloon);
        // Enter gives up the focus for a refused number as well as for an accepted one.
        EXPECT_NE(::GetFocus(), edit);
        if (each.balloon) {
            // None of the refused entries contains "12", so the number can only come from the page
            // count named in the balloon.
            EXPECT_NE(QString::fromStdU16String(BalloonText(edit)).indexOf(QStringLiteral("12")), -1);
        }
    }
    // A box on the window's bottom edge shows its balloon whole, above itself.
    QWidget* box = Tesk::GetWidget(edit);
    QWidget* host = box->window();
    // Moves the box down by the gap between its bottom edge and the host's. With a host 200 high
    // and the bottom edge at 34, the step is 166.
    box->move(box->pos() + QPoint(0, host->height() - box->mapTo(host, QPoint(0, box->height())).y()));
    UiTest::Focus(edit);
    page->SetWindowText(u"13");
    UiTest::PressKey(edit, Qt::Key_Return);
    QWidget* balloon = Tesk::GetEditBalloon(edit);
    ASSERT_NE(balloon, nullptr);
    // The geometry of a widget is relative to its parent, so this comparison relies on the balloon
    // being a child of the host.
    EXPECT_TRUE(host->rect().contains(balloon->geometry())) << balloon->y() << " in " << host->height();
    EXPECT_LE(balloon->geometry().bottom(), box->mapTo(host, QPoint(0, 0)).y());
    page->HideBalloonTip();

    // Leaving with the mouse (no Enter) applies nothing.
    frame.Pages.clear();
    UiTest::Focus(edit);
    page->SetWindowText(u"7");
    UiTest::Focus(frame.WorkArea);
    EXPECT_TRUE(frame.Pages.empty());
    frame.DestroyWindow();
}

} // namespace
