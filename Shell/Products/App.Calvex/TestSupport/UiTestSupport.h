// What the tests of the program's controls and toolbars share: the program's
// resource modules, a clean window state, and a frame that answers the
// controls' notifications and routes the toolbar commands as the main frame
// does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "Base/Controls/Bound/ControlNotifications.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Tesk/App.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/FrameWindow.h"
#include "Tesk/MessageLoop.h"

class QWidget;

namespace UiTest {

class CUiTest : public AppTest::CProgramResourceModulesTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A frame that handles some commands of the main frame's family, disables
// undo at idle, names accelerators, and serves the page-number and zoom boxes.
class CTestFrame : public Tesk::CFrameWindow {
public:
    CTestFrame();
    ~CTestFrame() override;
    bool Create(int width, int height);

    std::vector<int> Commands;
    std::vector<int> DropDowns;
    std::vector<int> Pages;
    std::vector<int> ScaleKinds;
    std::vector<int> ScaleValues;
    int PageCount = 12;
    int CurrentPage = 2;
    bool UndoEnabled = false;
    // The window that gets the focus after a confirmed choice.
    Tesk::CWindow WorkArea;

    DECLARE_MESSAGE_MAP()

protected:
    void OnSelectText();
    void OnHelp();
    void OnUpdateUndo(Tesk::CCmdUI* state);
    void OnUpdateControl(Tesk::CCmdUI* state);
    void OnAcceleratorName(UINT id, NMHDR* header, LRESULT* result);
    void OnGetHandler(UINT id, NMHDR* header, LRESULT* result);
    void OnGetPages(UINT id, NMHDR* header, LRESULT* result);
    void OnSetPage(UINT id, NMHDR* header, LRESULT* result);
    void OnGetScales(UINT id, NMHDR* header, LRESULT* result);
    void OnSetScale(UINT id, NMHDR* header, LRESULT* result);
    void OnDropDown(UINT id, NMHDR* header, LRESULT* result);
};

// Lets queued messages and window-system events run.
void Pump();
// Makes the window the active one and gives the focus to it.
void Focus(HWND window);
// Types the text into the focused widget of the window, key by key.
void TypeText(HWND window, const std::u16string& text);
void PressKey(HWND window, int qtKey);
// Saves the window's picture as a PNG file; false when it cannot be written.
bool SavePicture(HWND window, const std::string& path);

} // namespace UiTest
