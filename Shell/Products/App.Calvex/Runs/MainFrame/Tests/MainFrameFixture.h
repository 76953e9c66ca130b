// The main window of the tests: a real task processor over the engine, the
// program's resource modules, message boxes answered by the test, the file
// dialog answered as it shows, and PDF files written for a test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "CharacterErrorRate.h"
#include "Engine/Batch.h"
#include "Engine/Support.h"
#include "Options/Settings/ExportOptions.h"
#include "MainUi/ImagePane/ImageViewPane.h"
#include "OxObj/Exception.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"
#include "OxbelUI/Scale.h"
#include "PdfTestFiles.h"
#include "TaskProcessor/Source/ProcessDialogImpl.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Program/Tests/ProgramRun.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "TestPdfWriter.h"
#include "Runs/MainFrame/TransformFrame.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;
using OxObj::CArray;
using OxObj::CUnicodeString;

namespace {

CUnicodeString U(const std::string& text) { return CUnicodeString::FromUtf8(text); }

// The texts of the message boxes shown, answered with a chosen button.
std::vector<std::string> shownBoxes;
// SetUp puts this back to IDOK for each test. A test that wants a refusal sets IDCANCEL before the
// action that asks, because RecordBox reads it while that action runs.
int boxAnswer = IDOK;
// Returns at once without a modal loop, so code that asks a question runs straight on with
// boxAnswer. The text is kept as UTF-8 for the test to check; owner, caption and flags are
// ignored.
int RecordBox(HWND, const CUnicodeString& text, const CUnicodeString&, UINT) {
    shownBoxes.push_back(text.ToUtf8());
    return boxAnswer;
}

// Acts on the file dialog as soon as it shows, from the loop that runs it.
class CFileChooser {
public:
    // The file dialog runs its loop inside the call that opens it, so the chooser must exist
    // before that call. Its timer then ticks within the dialog's loop, every 20 ms, until a
    // visible dialog is found.
    explicit CFileChooser(std::string path) : path(std::move(path)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog == nullptr || !dialog->isVisible() || done) {
                    continue;
                }
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setText(QString::fromStdString(this->path));
                }
                // Set before accept(), so that a tick during the accepting does not answer the
                // same dialog again.
                done = true;
                // QFileDialog declares accept() protected while QDialog has it public; the cast
                // makes the call possible, and being virtual it still runs the file dialog's own
                // version.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        timer.start(20);
    }
    bool Done() const { return done; }

private:
    std::string path;
    QTimer timer;
    bool done = false;
};

// Gives the window's place in its parent's client coordinates by subtracting the screen position
// of the parent's client origin. With that origin at (100, 80), a window whose screen left is 612
// gets left 512.
RECT InParent(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    POINT origin{0, 0};
    ::ClientToScreen(::GetParent(window), &origin);
    return RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
}

int Width(HWND window) {
    const RECT rect = InParent(window);
    return static_cast<int>(rect.right - rect.left);
}

using ProgramTest::Normalized;
using ProgramTest::SampleText;

// Pushed on a page's undo stack to make the window count as changed while the page itself stays as
// it was.
class CNoopAction : public IUndoAction, public OxObj::CObject {
public:
    void Undo() override {}
    void Redo() override {}
};

class MainFrameTest : public AppTest::CProgramResourceModulesTest {
protected:
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        // Static, so the engine is loaded once for the whole test process. If the load fails, the
        // assertion below ends SetUp and GoogleTest skips the test body.
        static const HINSTANCE engine = OxObj::LoadModule(
                CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
        ASSERT_NE(engine, nullptr);
        LinkTaskProcessorClasses();
        OxObj::CreateObject<IUserSession>(u"UserSession")->Open();
        settings = std::make_unique<CShellSettings>();
        // A window at its own size: tests move it.
        settings->FrameCmdShow = SW_SHOWNORMAL;
        // No news from the maker's service unless a test serves them.
        settings->ReceiveAdvertising = false;
        // Word-processor results in the newer format.
        OxObj::CSetup<CUnicodeString>(u"Export\\doc", u"Mode", u"doc").Set(u"docx");
        CProcessDialog::SetWaitWhenFinished(false);
        previousHandler = OxObj::SetMessageBoxHandler(RecordBox);
        // The boxes go to the box hook, not to the console of the test run.
        boxes = std::make_unique<OxObj::CMessageHandlerSwitcher>(&OxObj::GetMessageBoxHandler());
        shownBoxes.clear();
        boxAnswer = IDOK;
        processor = OxObj::CreateObject<ITaskProcessor>(TaskProcessorClassName);
    }
    void TearDown() override {
        // The window was built on the processor's plain pointer, so it has to go before the
        // processor is released. The settings are dropped after both.
        frame.reset();
        processor.Release();
        boxes.reset();
        OxObj::SetMessageBoxHandler(previousHandler);
        OxObj::CSetup<CUnicodeString>(u"Export\\doc", u"Mode", u"doc").SetDefault();
        settings.reset();
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }

    // The new window is built before the assignment destroys an earlier one, so a test that opens
    // a second window resets frame first. The fixed size of 1200 by 800 gives the layout tests
    // known room.
    CTransformFrame& OpenFrame() {
        frame = std::make_unique<CTransformFrame>(processor.Get());
        frame->SetFrameMode(0);
        ::MoveWindow(*frame, 0, 0, 1200, 800, TRUE);
        Pump();
        return *frame;
    }
    // Several rounds, because handling one event can post others, such as a new layout after a
    // resize. It does not wait, so a timer that is not due yet stays pending.
    static void Pump() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
    }
    // Works on a copy in the test's own folder, because results are written beside their source
    // and must not land among the samples.
    std::string Sample(const std::string& name) {
        const std::string path = folder.Path() + "/" + name;
        if (!fs::exists(path)) {
            fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/" + name, path);
        }
        return path;
    }
    std::string Pdf(const std::string& name, const std::string& text, int pages = 1) {
        std::vector<EngineTesting::CTestPage> list(static_cast<size_t>(pages));
        for (EngineTesting::CTestPage& page : list) {
            page.width = 300;
            page.height = 200;
            page.text = text;
        }
        const std::string path = folder.Path() + "/" + name;
        EngineTesting::WritePdf(path, list);
        return path;
    }
    void Drop(const std::vector<std::string>& paths) {
        CArray<CUnicodeString> names;
        for (const std::string& path : paths) {
            names.Add(U(path));
        }
        frame->OnFilesDropped(names);
    }
    // Picks the conversion target in the pane's combo box as a user does.
    void PickTarget(int target) {
        CConvertOptionsPane& pane = frame->GetConvertPane();
        try {
            pane.SetTarget(target);
            Pump();
        } catch (OxObj::CException* exception) {
            // OxObj exceptions are thrown as pointers and belong to the catcher: read the text
            // first, then call Delete().
            ADD_FAILURE() << "picking target " << target << ": " << exception->GetErrorText().ToUtf8();
            exception->Delete();
        }
    }
    std::u16string Title() const { return frame->GetWindowText(); }

    AppTest::CTempFolder folder;
    std::unique_ptr<CShellSettings> settings;
    OxObj::CPtr<ITaskProcessor> processor;
    std::unique_ptr<CTransformFrame> frame;
    OxObj::TMessageBoxHandler previousHandler = nullptr;
    std::unique_ptr<OxObj::CMessageHandlerSwitcher> boxes;
};

} // namespace
