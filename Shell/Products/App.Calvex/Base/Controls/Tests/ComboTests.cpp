// The zoom box commits only a confirmed text or list choice, through its
// handler, as a percentage within 1..800 or a fit.
#include "Base/Controls/Combos/ControlledCombo.h"
#include "Base/Controls/Combos/ScaleCombo.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/QtAccess.h"
#include "TestSupport/UiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <string>
#include <utility>
#include <vector>

namespace {

class ZoomBox : public UiTest::CUiTest {
protected:
    void SetUp() override {
        CUiTest::SetUp();
        ASSERT_TRUE(frame.Create(400, 200));
        zoom = new CScaleCombo;
        zoom->NotifyTarget = &frame;
        zoom->AutoDelete = true;
        ASSERT_TRUE(zoom->CreateControl(frame, 40020, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN));
    }
    void TearDown() override {
        frame.DestroyWindow();
        CUiTest::TearDown();
    }
    UiTest::CTestFrame frame;
    CScaleCombo* zoom = nullptr;
};

TEST_F(ZoomBox, TypedZoomCommitsOnEnterOnly) {
    UiTest::Focus(*zoom);
    // The list comes from the handler when the box gets the focus.
    ASSERT_EQ(zoom->GetCount(), 8);
    EXPECT_EQ(zoom->GetLBText(0), u"800%");
    EXPECT_EQ(OxObj::CUnicodeString(zoom->GetLBText(5).c_str()), MSG_CV_SCALE_WIDTH.UnicodeStr());

    struct Case {
        const char16_t* typed;
        std::vector<int> kinds;
        std::vector<int> values;
    } cases[] = {{u"250%", {0}, {250}}, {u"2000", {0}, {800}}, {u"0", {}, {}},
                 {u"0%", {}, {}},       {u"abc", {}, {}},      {u"150", {0}, {150}}};
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.typed, each.typed + std::char_traits<char16_t>::length(each.typed)));
        frame.ScaleKinds.clear();
        frame.ScaleValues.clear();
        UiTest::Focus(*zoom);
        zoom->SetWindowText(each.typed);
        UiTest::PressKey(*zoom, Qt::Key_Return);
        EXPECT_EQ(frame.ScaleKinds, each.kinds);
        EXPECT_EQ(frame.ScaleValues, each.values);
    }
    // Typing and leaving without Enter applies nothing.
    frame.ScaleKinds.clear();
    UiTest::Focus(*zoom);
    zoom->SetWindowText(u"300");
    UiTest::Focus(frame.WorkArea);
    EXPECT_TRUE(frame.ScaleKinds.empty());
}

TEST_F(ZoomBox, ListChoiceCommitsAfterTheListCloses) {
    UiTest::Focus(*zoom);
    frame.ScaleKinds.clear();
    auto* combo = static_cast<QComboBox*>(Tesk::GetWidget(*zoom));
    // The user drops the list and chooses an item in it; the list closes.
    combo->showPopup();
    combo->setCurrentIndex(6);
    emit combo->activated(6);
    EXPECT_TRUE(frame.ScaleKinds.empty());
    combo->hidePopup();
    UiTest::Pump();
    EXPECT_FALSE(zoom->GetDroppedState());
    EXPECT_EQ(frame.ScaleKinds, std::vector<int>{OxbelUI::SK_FitHeight});
}

} // namespace

namespace {

// Serves a controlled combo box: names itself as the handler, answers the
// list and records the choices it gets.
class CListTarget : public Tesk::CCmdTarget {
public:
    std::vector<std::pair<std::u16string, std::u16string>> Items;
    std::vector<std::u16string> Chosen;

    DECLARE_MESSAGE_MAP()

protected:
    void OnGetHandler(UINT, NMHDR* header, LRESULT*) { reinterpret_cast<NMCTLGETHANDLER*>(header)->Handler = this; }
    void OnGetList(UINT, NMHDR* header, LRESULT*) {
        auto* list = reinterpret_cast<NMCTLGETLIST*>(header);
        for (const auto& [label, value] : Items) {
            list->Labels.Add(OxObj::CUnicodeString(label.c_str()));
            list->Values.Add(OxObj::CUnicodeString(value.c_str()));
        }
    }
    void OnSelect(UINT, NMHDR* header, LRESULT*) {
        auto* choice = reinterpret_cast<NMCTLSELECT*>(header);
        Chosen.push_back(std::u16string(choice->Label.Ptr()) + u"=" + choice->Value.Ptr());
    }
};

// clang-format off
BEGIN_MESSAGE_MAP(CListTarget, Tesk::CCmdTarget)
    ON_NOTIFY_RANGE(CTLN_GETHANDLER, 0, 0xFFFF, OnGetHandler)
    ON_NOTIFY_RANGE(CTLN_GETLIST, 0, 0xFFFF, OnGetList)
    ON_NOTIFY_RANGE(CTLN_SELECT, 0, 0xFFFF, OnSelect)
END_MESSAGE_MAP()
// clang-format on

class ControlledList : public UiTest::CUiTest {};

} // namespace

TEST_F(ControlledList, SeparatorsShowOnlyWhileDroppedAndChoicesReachTheHandler) {
    UiTest::CTestFrame frame;
    ASSERT_TRUE(frame.Create(400, 200));
    CListTarget target;
    target.Items = {{u"English", u"en"}, {u"", ControlledComboSeparator}, {u"German", u"de"}};
    CControlledCombo combo(u"English", 0);
    combo.NotifyTarget = &target;
    ASSERT_TRUE(combo.CreateControlWindow(
            Tesk::ComboBoxClass, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
            RECT{10, 10, 200, 200}, frame, 60));
    combo.Refresh(false);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetValues().GetSize(), 3);
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetSelectedValue(), u"de");
    // Dropping down shows the separator; closing up removes it, keeping the choice.
    combo.SendMessage(OCM_COMMAND, MAKEWPARAM(60, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetSelectedValue(), u"de");
    combo.SendMessage(OCM_COMMAND, MAKEWPARAM(60, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetLBText(1), u"German");
    EXPECT_EQ(combo.GetSelectedValue(), u"de");
    // The same answer on getting the focus leaves the list untouched.
    combo.SetItemData(0, 0);
    combo.Refresh(false);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), 1);
    combo.OnCommit();
    EXPECT_EQ(target.Chosen, std::vector<std::u16string>{u"German=de"});
    combo.DestroyWindow();
    frame.DestroyWindow();
}
