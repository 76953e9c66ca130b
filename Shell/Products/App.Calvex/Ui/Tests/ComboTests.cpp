// The zoom box commits only a confirmed text or list choice, through its
// handler, as a percentage within 1..800 or a fit.
#include "ScaleCombo.h"
#include "StartupTables.h"
#include "Tesk/QtAccess.h"
#include "UiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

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
