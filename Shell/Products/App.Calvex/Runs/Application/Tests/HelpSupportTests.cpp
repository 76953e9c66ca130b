// The Help menu in its two forms, the interface-language choice, the help
// pages opened for each context and the About dialog, with the program's
// language modules from the program folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "Runs/Application/HelpSupport.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/ResourceInfo.h"
#include "Options/Settings/ShellSettings.h"
#include "Tesk/App.h"
#include "Tesk/HtmlHelp.h"
#include "Tesk/MessageLoop.h"
#include "Win/ModuleFiles.h"

namespace {

// Drives the help functions directly and reads their effect back from menus, settings, files and a
// child process. The fixture loads the resource modules once for the suite, and before each test
// sets language 0 and makes sure that the application object exists. No test passes the fixture's
// settings object on, yet the functions under test read and write it, so tests set fields before a
// call and check them after it. Message boxes are collected as texts by a handler, and the
// document opener is replaced by a script that records what it was given.
class CCountingHandler : public OxObj::CMessageHandler {
public:
    int DoMessage(HWND, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString&, UINT) override {
        texts.push_back(text.ToUtf8());
        return 1;
    }
    std::vector<std::string> texts;
};

class HelpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const OxObj::CUnicodeString folder = OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder());
        OxObj::AddResourceModule(folder + u"/" +
                                 OxObj::CUnicodeString::FromUtf8(Win::ModuleFileName("Res.Shared.Calvex")));
        OxObj::AddResourcePrefix(folder.Ptr(), u"Res.Calvex");
    }
    void SetUp() override {
        // Expectations depend on this start: the help file name ends in 0, and choosing language 0
        // must count as no change.
        OxObj::SetCurrentLanguageCode(0);
        Tesk::EnsureApplication();
    }

    // Each position of a menu: the command, 0 for a separator, -1 for a sub-menu.
    static std::vector<int> Entries(const Tesk::CMenu& menu) {
        std::vector<int> entries;
        for (int i = 0; i < menu.GetMenuItemCount(); i++) {
            entries.push_back(menu.GetMenuItemID(i));
        }
        return entries;
    }
    static bool Checked(const Tesk::CMenu& menu, UINT command) {
        // Meaningful only for a command the menu has: a missing one yields 0xFFFFFFFF, which
        // contains the MF_CHECKED bit too.
        return (menu.GetMenuState(command, Tesk::MF_BYCOMMAND) & Tesk::MF_CHECKED) != 0;
    }

    // Google Test builds a new fixture for each test, so changes to the settings do not carry over
    // to the next one.
    CShellSettings settings;
};

TEST_F(HelpTest, QuickTaskFormHasNeitherResetNorTipsNorStraySeparators) {
    Tesk::CMenu menu;
    Tesk::CMenu* popup = PrepareHelpMenu(menu, false, true);
    ASSERT_NE(popup, nullptr);
    // The settings sub-menu, left empty, is gone; the languages stay.
    const std::vector<int> expected{40031, 40483, 40486, 0, -1, 0, 40487, 40488};
    EXPECT_EQ(Entries(*popup), expected);
    EXPECT_EQ(popup->GetMenuState(ID_HELP_TIPS, Tesk::MF_BYCOMMAND), 0xFFFFFFFF);
    EXPECT_EQ(popup->GetMenuState(ID_HELP_RESET, Tesk::MF_BYCOMMAND), 0xFFFFFFFF);
    EXPECT_EQ(popup->GetDefaultItem(false), static_cast<int>(ID_HELP_CONTENTS));
}

TEST_F(HelpTest, MainFrameFormKeepsResetAndMarksTipsAsTheSettingsSay) {
    // The round with false also proves that the tips item is there, since a missing item would
    // read as checked.
    for (bool showTips : {true, false}) {
        settings.ShowTips = showTips;
        Tesk::CMenu menu;
        Tesk::CMenu* popup = PrepareHelpMenu(menu, true, false);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->GetSubMenu(4), nullptr);
        const std::vector<int> settingsItems{40501, 40503};
        EXPECT_EQ(Entries(*popup->GetSubMenu(4)), settingsItems);
        EXPECT_EQ(Checked(*popup, ID_HELP_TIPS), showTips);
    }
}

TEST_F(HelpTest, OneRadioItemPerLanguageModuleWithTheStoredOneMarked) {
    const int count = OxObj::NumberOfLanguages();
    ASSERT_GE(count, 5);
    // The stored language is taken from list position 2 while the current one stays 0, so the mark
    // is shown to follow the setting.
    settings.InterfaceLanguage = OxObj::GetLanguageCode(2);
    Tesk::CMenu menu;
    Tesk::CMenu* popup = PrepareHelpMenu(menu, false, true);
    ASSERT_NE(popup, nullptr);
    // Position 4 is the language sub-menu only in this form, where the settings sub-menu has been
    // removed; in the main-frame form the same position holds the settings.
    Tesk::CMenu* languages = popup->GetSubMenu(4);
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->GetMenuItemCount(), count);
    for (int i = 0; i < count; i++) {
        const int language = OxObj::GetLanguageCode(i);
        // The command is built from the language code, not from the position in the list, and the
        // two need not be equal.
        const UINT command = ID_INTERFACE_LANGUAGE_FIRST + static_cast<UINT>(language);
        EXPECT_EQ(languages->GetMenuItemID(i), static_cast<int>(command));
        EXPECT_NE(languages->GetMenuState(command, Tesk::MF_BYCOMMAND) & Tesk::MF_RADIOCHECK, 0u);
        EXPECT_EQ(Checked(*languages, command), language == settings.InterfaceLanguage) << language;
        EXPECT_EQ(languages->GetMenuString(command, Tesk::MF_BYCOMMAND),
                  std::u16string(OxObj::GetLanguageDisplayName(language).Ptr()));
    }
}

TEST_F(HelpTest, ALanguageChangeIsToldOnceAndStoredEachTime) {
    CCountingHandler handler;
    // Declared after the handler and so destroyed before it: the switcher never outlives the
    // object it points to.
    OxObj::CMessageHandlerSwitcher switcher(&handler);
    ASSERT_TRUE(OxObj::CanDisplayLanguage(1));
    ASSERT_TRUE(OxObj::CanDisplayLanguage(2));

    // The current language: nothing but the stored code.
    OnInterfaceLanguage(ID_INTERFACE_LANGUAGE_FIRST + 0);
    EXPECT_TRUE(handler.texts.empty());
    EXPECT_EQ(settings.InterfaceLanguage, 0);
    EXPECT_FALSE(settings.LanguageChangePending);

    OnInterfaceLanguage(ID_INTERFACE_LANGUAGE_FIRST + 1);
    ASSERT_EQ(handler.texts.size(), 1u);
    EXPECT_NE(handler.texts[0].find("The interface language will be changed"), std::string::npos);
    EXPECT_EQ(settings.InterfaceLanguage, 1);
    // The language takes effect at the next start.
    EXPECT_EQ(OxObj::GetCurrentLanguageCode(), 0);

    OnInterfaceLanguage(ID_INTERFACE_LANGUAGE_FIRST + 2);
    // The count stays at 1 while the stored code moves from 1 to 2: the last choice wins without a
    // second message.
    EXPECT_EQ(handler.texts.size(), 1u);
    EXPECT_EQ(settings.InterfaceLanguage, 2);
}

TEST_F(HelpTest, ALanguageWithoutItsOwnHelpGetsTheEnglishPages) {
    const std::string english = Win::GetProgramFolder() + "/PDFCalvex0.chm";
    EXPECT_EQ(GetHelpFilePath().ToUtf8(), english);
    // Guards the premise of the test: if language 1 had a help folder, the fallback expected below
    // would not apply.
    ASSERT_FALSE(std::filesystem::exists(Win::GetProgramFolder() + "/PDFCalvex1"));
    OxObj::SetCurrentLanguageCode(1);
    EXPECT_EQ(GetHelpFilePath().ToUtf8(), english);
    OxObj::SetCurrentLanguageCode(0);
}

TEST_F(HelpTest, EachContextOpensItsPage) {
    AppTest::CTempFolder folder;
    const std::string opener = folder.Path() + "/opener";
    // The script writes its first argument to a ".part" file and then renames it, so the waiting
    // loop cannot see a half-written page. "$0" is the script's own path, which puts the result at
    // opener + ".page". The temporary stream closes at the end of the statement, before the script
    // is run.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$0.page.part\" && mv \"$0.page.part\" \"$0.page\"\n";
    chmod(opener.c_str(), 0755);
    const std::string previous = Tesk::GetDocumentOpener();
    Tesk::SetDocumentOpener(opener);
    InitHelpFile();
    const std::string help = Win::GetProgramFolder() + "/PDFCalvex0/";
    const std::pair<int, std::string> cases[] = {{HC_Contents, "index.html"},
                                                 {HC_Conversion, "ConvertPDF/PDFconversion.html"},
                                                 {HC_Create, "CreatePDF/PDFcreation.html"},
                                                 {HC_EMail, "CreatePDF/Create_MSOffice.html"},
                                                 {HC_Append, "CreatePDF/Append.html"},
                                                 {HC_Merge, "CreatePDF/Merge.html"}};
    for (const auto& [kind, page] : cases) {
        // Without this the wait below would end at once on the page of the previous round.
        std::filesystem::remove(opener + ".page");
        SetHelpContext(kind);
        ASSERT_TRUE(ShowContextHelp()) << page;
        // Waits up to 500 times 10 ms, about 5 seconds, for the opener's result. On a timeout the
        // line read below is empty and the comparison fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(opener + ".page"); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream file(opener + ".page");
        std::string opened;
        std::getline(file, opened);
        EXPECT_EQ(opened, help + page);
    }
    SetHelpContext(HC_Contents);
    EXPECT_TRUE(AppTest::RaisesInternalError([] { SetHelpContext(6); }));
    Tesk::SetDocumentOpener(previous);
}

TEST_F(HelpTest, AboutDialogNamesProductAndBuild) {
    CAboutDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.GetDlgItemText(1179), u"Zentu PDF Calvex 3.0");
    EXPECT_EQ(dialog.GetDlgItemText(1180), u"Build 9.0.102.46; Part# CVX-300-LNX");
    // No "%0" placeholder may be left unfilled in the title.
    EXPECT_EQ(dialog.GetWindowText().find(u"%0"), std::u16string::npos);
    dialog.DestroyWindow();
    // Messages still queued after the window is destroyed are handled while the dialog object
    // exists.
    Tesk::PumpMessages();
}

TEST_F(HelpTest, SystemInfoHasItsToolInTheProgramFolderAndTheToolRuns) {
    // With no "SysInfo" setting the button starts the program folder's own
    // tool: it is there, a program, and it starts and stays up until closed.
    const std::string tool = Win::GetProgramFolder() + "/Support/Qinfo";
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool;
    char magic[4] = {};
    std::ifstream(tool, std::ios::binary).read(magic, sizeof(magic));
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the E would become part of "\x7f". A file shorter than four bytes leaves zeros in the buffer
    // and fails the comparison.
    EXPECT_EQ(std::string(magic, sizeof(magic)), "\x7f"
                                                 "ELF");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, so the tool needs no display and the test process keeps its own
        // environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(tool.c_str(), tool.c_str(), "/language:0", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the test program's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int status = 0;
    // With WNOHANG, 0 means that the child is still running; its process id would mean that it
    // ended within the 1.5 seconds.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the tool ended at once, status " << status;
    kill(child, SIGTERM);
    // Collects the ended child so that it does not remain as a zombie.
    waitpid(child, &status, 0);
}

} // namespace
