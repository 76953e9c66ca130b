// What the task processor's tests share: the program's resource modules and
// the window library, a process callback that records what it is asked, and
// a process context started over no parent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OxObj/Exception.h"
#include "TaskProcessor/Source/ProcessCallback.h"
#include "TaskProcessor/Source/ProcessContextImpl.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Tesk/App.h"
#include "OxObj/Module.h"
#include "Tesk/MessageLoop.h"
#include "Win/ModuleFiles.h"

namespace TaskProcessorTest {

class CRecordingProcessCallback : public IProcessCallback {
public:
    IOverView* GetOverview() override { return nullptr; }
    void ShowPage(IBatchPage* page) override { shown.push_back(page); }
    bool IsCurrentPage(IBatchPage*) override { return false; }
    std::vector<IBatchPage*> shown;
};

class CWindowTest : public AppTest::CProgramResourceModulesTest {
protected:
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        // The engine is loaded by its file name, as the main program loads it.
        static const HINSTANCE engine = OxObj::LoadModule(
                OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }

    // A started context over no parent.
    std::unique_ptr<CProcessContext> StartContext(bool withDialog = true) {
        auto context = std::make_unique<CProcessContext>(&callback, OxObj::CUnicodeString(u"Converting"),
                                                         OxObj::CUnicodeString(u"Step"));
        if (withDialog) {
            context->Start(nullptr);
        }
        return context;
    }

    // The texts of a line's children.
    static std::vector<std::u16string> ChildTexts(CProcessDialog& dialog, HTREEITEM parent) {
        Tesk::CTreeCtrl tree(dialog.GetDlgItem(CProcessDialog::IDC_LOG_TREE));
        std::vector<std::u16string> texts;
        for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
             item = tree.GetNextSiblingItem(item)) {
            texts.push_back(tree.GetItemText(item));
        }
        return texts;
    }

    CRecordingProcessCallback callback;
};

// Whether the action raised the named check error.
template <class TAction>
std::u16string CheckErrorName(TAction action) {
    try {
        action();
    } catch (OxObj::CCheckException* exception) {
        std::u16string name = exception->GetError().GetName();
        exception->Delete();
        return name;
    } catch (OxObj::CException* exception) {
        exception->Delete();
        return u"(other exception)";
    }
    return {};
}

template <class TAction>
bool RaisesInternalError(TAction action) {
    try {
        action();
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        return true;
    }
    return false;
}

} // namespace TaskProcessorTest
