// Every command of the main window that is enabled on an opened document
// does its work: given one after the other, as from the menus and toolbars,
// none ends in a message or a log line that says it is not available.
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cctype>
#include <set>

#include "TestSupport/ModalTestSupport.h"
#include "TestSupport/ShellOpenerStandIn.h"
#include "Tesk/ModalState.h"

namespace {

// The commands of the target's message maps (a range by its first command).
void CollectCommands(const Tesk::CMessageMap* map, std::set<UINT>& commands) {
    for (; map != nullptr; map = map->GetBaseMap != nullptr ? map->GetBaseMap() : nullptr) {
        for (int i = 0; i < map->Count; i++) {
            const Tesk::CMessageMapEntry& entry = map->Entries[i];
            if (entry.Message == WM_COMMAND &&
                (entry.Kind == Tesk::MMK_Command || entry.Kind == Tesk::MMK_CommandRange)) {
                commands.insert(entry.FirstId);
            }
        }
        if (map->GetBaseMap == nullptr) {
            break;
        }
    }
}

// Whether a text says that something cannot be done because it is missing.
bool SaysNotAvailable(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("not available") != std::string::npos || text.find(" yet") != std::string::npos ||
           text.find("not supported") != std::string::npos || text.find("not implemented") != std::string::npos;
}

// Closes whatever a command opens (a dialog, a message box, a pop-up menu, a
// process dialog that waits with its log), keeping every text it showed.
class CWindowCloser {
public:
    CWindowCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] { CloseOne(); });
        timer.start(20);
    }
    std::vector<std::string> texts;

private:
    void CloseOne() {
        if (CProcessDialogWaitMessageLoop* loop = CProcessDialogWaitMessageLoop::GetCurrent()) {
            KeepLogLines();
            loop->Stop();
            return;
        }
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->text().toStdString());
            box->reject();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
            return;
        }
        if (const HWND modal = AppTest::CurrentModal()) {
            ::SendMessageW(modal, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    void KeepLogLines() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* tree = qobject_cast<QTreeWidget*>(widget);
            if (tree == nullptr || !tree->isVisible()) {
                continue;
            }
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                texts.push_back((*it)->text(0).toStdString());
            }
        }
    }
    QTimer timer;
};

class FrameCommandWalkTest : public MainFrameTest {
protected:
    void TearDown() override {
        CProcessDialog::SetWaitWhenFinished(false);
        MainFrameTest::TearDown();
    }
    bool Enabled(UINT command) {
        struct CRecordingCmdUI : Tesk::CCmdUI {
            using CCmdUI::CCmdUI;
            void Enable(bool on) override { enabled = on; }
            bool enabled = true;
        } state(0, command);
        state.DoUpdate(frame.get(), true);
        return state.enabled;
    }
};

TEST_F(FrameCommandWalkTest, NoEnabledCommandSaysItIsNotAvailable) {
    CTransformFrame& window = OpenFrame();
    Drop({Sample("scanned.pdf")});
    ASSERT_GT(processor->GetPageCount(), 1);
    window.GetConvertPane().GetOutputPane().SetOutputPath(U(folder.Path() + "/walked"));
    std::set<UINT> commands;
    CollectCommands(window.GetMessageMap(), commands);
    CollectCommands(window.GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget().GetMessageMap(), commands);
    ASSERT_GT(commands.size(), 20u);
    // A process that logged lines waits for its dialog to be closed, so that
    // its log can be read.
    CProcessDialog::SetWaitWhenFinished(true);
    AppTest::CShellOpener opener;
    CWindowCloser closer;
    int given = 0;
    for (const UINT command : commands) {
        if (!window.IsWindow() || !Enabled(command)) {
            continue;
        }
        shownBoxes.clear();
        closer.texts.clear();
        window.SendMessage(WM_COMMAND, command, 0);
        Tesk::PumpMessages();
        Pump();
        given++;
        for (const std::string& text : shownBoxes) {
            EXPECT_FALSE(SaysNotAvailable(text)) << "command " << command << ": " << text;
        }
        for (const std::string& text : closer.texts) {
            EXPECT_FALSE(SaysNotAvailable(text)) << "command " << command << ": " << text;
        }
    }
    EXPECT_GT(given, 10);
}

} // namespace
