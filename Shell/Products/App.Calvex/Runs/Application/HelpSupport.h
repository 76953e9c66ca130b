// The program's help, its Help pop-up menu and the About dialog. Help is an
// HTML folder per interface language beside the program ("PDFCalvex0" for
// English), opened at the topic of the window the run shows; a language
// without its own folder gets the English one.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/Dialog.h"
#include "Tesk/Menu.h"
#include "Tesk/WinUser.h"

// The help contexts: which topic the help shows.
enum THelpContext {
    HC_Contents = 0,
    HC_Conversion = 1,
    HC_Create = 2,
    HC_EMail = 3,
    HC_Append = 4,
    HC_Merge = 5,
};

// The commands of the Help menu.
constexpr UINT ID_HELP_CONTENTS = 40031;
constexpr UINT ID_HELP_SUPPORT = 40483;
constexpr UINT ID_HELP_FEEDBACK = 40486;
constexpr UINT ID_HELP_WEBSITE = 40487;
constexpr UINT ID_HELP_ABOUT = 40488;
constexpr UINT ID_HELP_LANGUAGES = 40500;
constexpr UINT ID_HELP_RESET = 40501;
constexpr UINT ID_HELP_TIPS = 40503;
// The interface languages: this number plus the language's number.
constexpr UINT ID_INTERFACE_LANGUAGE_FIRST = 30000;
constexpr UINT ID_INTERFACE_LANGUAGE_LAST = 30100;

// A kind outside the table is an internal error.
void SetHelpContext(int kind);
int GetHelpContext();

// The help folder of the current interface language (as the help object's
// "file" PDFCalvex<N>.chm, whose folder is PDFCalvex<N>), the English one
// when the program folder has none for that language.
OxObj::CUnicodeString GetHelpFilePath();
// Gives the path to the help object; run at every windowed start after the
// interface language is set.
void InitHelpFile();
// Opens the help at the current context's topic, over the main window.
bool ShowContextHelp();

// The Help pop-up of menu 117, ready to be shown: without the tips item when
// it is not wanted (else checked as the shell settings' ShowTips), without
// the reset item when so asked, empty sub-menus and stray separators
// removed, and one radio item per interface language (the stored one
// checked). Language numbers the base library cannot test are left out.
// Null when the menu is missing; the result belongs to menu.
Tesk::CMenu* PrepareHelpMenu(Tesk::CMenu& menu, bool withTips, bool withoutReset);
// Shows it right-aligned at the point (one pixel left and down) for the owner.
void ShowHelpMenu(POINT point, HWND owner, bool withTips, bool withoutReset);

// The interface language chosen in the Help menu: stored for the next start;
// the first change in a process tells the user so in both languages.
void OnInterfaceLanguage(UINT command);

// Whether the command is one of those HandleHelpCommand carries out.
bool IsHelpCommand(UINT command);
// Carries out a command of the Help menu that the application handles: help,
// About (modal over the main window), the maker's pages (support, feedback,
// web site) and the interface languages. False for any other command.
bool HandleHelpCommand(UINT command);

// The About dialog: product name, build and part number, and the button that
// starts the system-information tool.
class CAboutDialog : public Tesk::CDialog {
public:
    static constexpr const char16_t* BuildNumber = u"9.0.102.46";
    static constexpr const char16_t* PartNumber = u"CVX-300-LNX";

    CAboutDialog();
    bool OnInitDialog(HWND focus) override;

    // The system-information tool: the "SysInfo" setting, else Support/Qinfo
    // in the program folder; started with "/language:" and the interface
    // language. False when it cannot be started.
    bool StartSystemInformation();

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
};
