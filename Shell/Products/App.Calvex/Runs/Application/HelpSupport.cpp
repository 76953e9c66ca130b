// Help contexts, the Help menu, the interface-language choice and the About dialog.
#include "Runs/Application/HelpSupport.h"

#include <sys/stat.h>

#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "MainUi/News/WebLinks.h"
#include "Shell/ShellExecute.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/HtmlHelp.h"
#include "Win/ModuleFiles.h"

using OxObj::CUnicodeString;

namespace {

const WCHAR* const productDisplayName = u"Zentu PDF Calvex 3.0";
// Indexed by the help context, so the order must match THelpContext: HC_Append is 4 and picks
// "CreatePDF/Append". Entry 0 only holds the place of HC_Contents, for which ShowContextHelp opens
// the contents and reads no topic.
const char16_t* const helpTopics[] = {u"",
                                      u"ConvertPDF/PDFconversion",
                                      u"CreatePDF/PDFcreation",
                                      u"CreatePDF/Create_MSOffice",
                                      u"CreatePDF/Append",
                                      u"CreatePDF/Merge"};
// Derived from the table, now 6, so kinds 0 to 5 pass the range checks and a new topic widens them
// by itself.
constexpr int helpContextCount = static_cast<int>(sizeof(helpTopics) / sizeof(helpTopics[0]));
// The languages the base library can tell whether the system shows.
constexpr int lastTestableLanguage = 69;

constexpr int aboutProductControl = 1179;
constexpr int aboutVersionControl = 1180;
constexpr int aboutSystemInfoButton = 1185;

// One value for the whole process, written by SetHelpContext and read when help opens. Until a
// window sets it, help opens at the contents.
int helpContext = HC_Contents;

// Built on first use and then kept, so the help file path set by InitHelpFile is still there for
// later ShowContextHelp calls.
Tesk::CHtmlHelp& HelpObject() {
    static Tesk::CHtmlHelp help;
    return help;
}

// A path that cannot be read counts as no folder, which sends GetHelpFilePath to the English help.
bool FolderExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string HelpFolderName(int language) { return "PDFCalvex" + std::to_string(language); }

// Removes the items the form of the menu does not want, then sub-menus that
// were left empty; walks from the last position to the first.
void FilterMenu(Tesk::CMenu& menu, bool withTips, bool withoutReset) {
    // Going downwards, a deletion shifts only positions already visited, so no item is skipped.
    for (int position = menu.GetMenuItemCount(); position-- > 0;) {
        if (Tesk::CMenu* sub = menu.GetSubMenu(position)) {
            FilterMenu(*sub, withTips, withoutReset);
            // Tested after the recursive call, because that call may have removed the last item.
            if (sub->GetMenuItemCount() == 0) {
                menu.DeleteMenu(static_cast<UINT>(position), Tesk::MF_BYPOSITION);
            }
            continue;
        }
        const int id = menu.GetMenuItemID(position);
        if (id == static_cast<int>(ID_HELP_TIPS)) {
            if (!withTips) {
                menu.DeleteMenu(static_cast<UINT>(position), Tesk::MF_BYPOSITION);
            } else {
                menu.CheckMenuItem(static_cast<UINT>(position),
                                   Tesk::MF_BYPOSITION |
                                           (GetShellSettings().ShowTips ? Tesk::MF_CHECKED : Tesk::MF_UNCHECKED));
            }
        } else if (id == static_cast<int>(ID_HELP_RESET) && withoutReset) {
            menu.DeleteMenu(static_cast<UINT>(position), Tesk::MF_BYPOSITION);
        }
    }
}

// An item with ID 0 counts as a separator; sub-menus are ruled out first, whatever ID is reported
// for them.
bool IsSeparator(const Tesk::CMenu& menu, int position) {
    return menu.GetSubMenu(position) == nullptr && menu.GetMenuItemID(position) == 0;
}

// No two separators in a row, none at the top or the bottom.
void TidySeparators(Tesk::CMenu& menu) {
    // The lower one of two neighbours goes. With separators at 2, 3 and 4, the loop deletes 4,
    // then 3, and keeps 2.
    for (int position = menu.GetMenuItemCount() - 1; position > 0; position--) {
        if (IsSeparator(menu, position) && IsSeparator(menu, position - 1)) {
            menu.DeleteMenu(static_cast<UINT>(position), Tesk::MF_BYPOSITION);
        }
    }
    // The loop has left no two separators together, so one deletion at each end is enough.
    if (menu.GetMenuItemCount() > 0 && IsSeparator(menu, 0)) {
        menu.DeleteMenu(0, Tesk::MF_BYPOSITION);
    }
    // Counted again because the top item may just have gone; an empty menu gives -1 and is left
    // alone.
    const int last = menu.GetMenuItemCount() - 1;
    if (last >= 0 && IsSeparator(menu, last)) {
        menu.DeleteMenu(static_cast<UINT>(last), Tesk::MF_BYPOSITION);
    }
}

// The menu and position that hold the command, searched depth first.
Tesk::CMenu* FindCommand(Tesk::CMenu& menu, UINT command, int& position) {
    // The position is relative to the returned menu, which may be a sub-menu, so the two must be
    // used together. Without a match the caller's position stays unchanged.
    for (int i = 0; i < menu.GetMenuItemCount(); i++) {
        if (Tesk::CMenu* sub = menu.GetSubMenu(i)) {
            if (Tesk::CMenu* holder = FindCommand(*sub, command, position)) {
                return holder;
            }
        } else if (menu.GetMenuItemID(i) == static_cast<int>(command)) {
            position = i;
            return &menu;
        }
    }
    return nullptr;
}

// The placeholder becomes one radio item per interface language.
void InsertLanguages(Tesk::CMenu& menu) {
    int position = 0;
    Tesk::CMenu* holder = FindCommand(menu, ID_HELP_LANGUAGES, position);
    if (holder == nullptr) {
        return;
    }
    // The freed position becomes the slot of the first language item.
    holder->DeleteMenu(static_cast<UINT>(position), Tesk::MF_BYPOSITION);
    // The stored choice, not the language now shown, gets the check mark, so a change waiting for
    // the next start is already visible here.
    const int stored = GetShellSettings().InterfaceLanguage;
    const int count = OxObj::NumberOfLanguages();
    for (int i = 0; i < count; i++) {
        const int language = OxObj::GetLanguageCode(i);
        // This limit also keeps the command numbers inside the language range: the highest is
        // 30000 + 69 = 30069, below 30100.
        if (language < 0 || language > lastTestableLanguage) {
            continue;
        }
        const UINT flags = Tesk::MF_BYPOSITION | Tesk::MF_STRING | Tesk::MF_RADIOCHECK |
                           (language == stored ? Tesk::MF_CHECKED : Tesk::MF_UNCHECKED);
        // Moving the position on after each insertion keeps the languages in the order the base
        // library lists them. Language 7 gets command 30007, which OnInterfaceLanguage turns back
        // into 7.
        holder->InsertMenu(static_cast<UINT>(position++), flags,
                           ID_INTERFACE_LANGUAGE_FIRST + static_cast<UINT>(language),
                           OxObj::GetLanguageDisplayName(language).Ptr());
    }
}

} // namespace

void SetHelpContext(int kind) {
    // A rejected kind leaves the previous context in force, so the index into the topic table
    // stays in range.
    if (kind < 0 || kind >= helpContextCount) {
        OX_INTERNAL_ERROR();
        return;
    }
    helpContext = kind;
}

int GetHelpContext() { return helpContext; }

CUnicodeString GetHelpFilePath() {
    const std::string folder = Win::GetProgramFolder() + "/";
    // With current language 7 and no "PDFCalvex7" folder, the result ends in "PDFCalvex0.chm". The
    // English folder itself is not checked before its path is returned.
    int language = OxObj::GetCurrentLanguageCode();
    if (language < 0 || !FolderExists(folder + HelpFolderName(language))) {
        language = 0;
    }
    return CUnicodeString::FromUtf8(folder + HelpFolderName(language) + ".chm");
}

void InitHelpFile() { HelpObject().SetHelpFile(GetHelpFilePath().Ptr()); }

bool ShowContextHelp() {
    if (helpContext < 0 || helpContext >= helpContextCount) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // The path is set here only if none was set before; a later change of the current language
    // does not reach the help object until InitHelpFile runs again.
    if (HelpObject().GetHelpFile().empty()) {
        InitHelpFile();
    }
    const HWND owner = OxObj::GetMainWindow();
    return helpContext == HC_Contents ? HelpObject().OpenContents(owner)
                                      : HelpObject().OpenTopic(owner, helpTopics[helpContext]);
}

Tesk::CMenu* PrepareHelpMenu(Tesk::CMenu& menu, bool withTips, bool withoutReset) {
    constexpr int helpMenuNumber = 117;
    if (!menu.LoadMenu(helpMenuNumber)) {
        return nullptr;
    }
    Tesk::CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) {
        return nullptr;
    }
    // The order matters: filtering can leave separators side by side or at an edge, so tidying
    // follows it. The language placeholder is still present during filtering, so a sub-menu
    // holding nothing else does not count as empty and survives until the languages replace it.
    FilterMenu(*popup, withTips, withoutReset);
    TidySeparators(*popup);
    InsertLanguages(*popup);
    // GetMenuState returns this value when the menu has no such item, and the default item set
    // below needs it.
    if (popup->GetMenuState(ID_HELP_CONTENTS, Tesk::MF_BYCOMMAND) == 0xFFFFFFFF) {
        OX_INTERNAL_ERROR();
    }
    // False means the first argument is a command number, not a position.
    popup->SetDefaultItem(ID_HELP_CONTENTS, false);
    return popup;
}

void ShowHelpMenu(POINT point, HWND owner, bool withTips, bool withoutReset) {
    // Owns the pop-up, so it has to live until TrackPopupMenu returns.
    Tesk::CMenu menu;
    if (Tesk::CMenu* popup = PrepareHelpMenu(menu, withTips, withoutReset)) {
        popup->TrackPopupMenu(Tesk::TPM_RIGHTALIGN, point.x - 1, point.y + 1, owner);
    }
}

void OnInterfaceLanguage(UINT command) {
    // The reverse of the numbering in InsertLanguages: command 30007 gives language 7. Callers
    // pass only commands from the language range.
    const int wanted = static_cast<int>(command - ID_INTERFACE_LANGUAGE_FIRST);
    CShellSettings& settings = GetShellSettings();
    // Once a change is pending, further choices skip the message and just replace the stored
    // language, even when the user goes back to the current one. Choosing the current language
    // with nothing pending is stored silently too.
    if (!settings.LanguageChangePending && wanted != OxObj::GetCurrentLanguageCode()) {
        if (!OxObj::CanDisplayLanguage(wanted)) {
            OxObj::SetCurrentLanguageCode(wanted);
            return;
        }
        settings.LanguageChangePending = true;
        OxObj::MessageBoxW(MSG_CV_INTERFACE_LANGUAGE_CHANGE.UnicodeStr(wanted) + u"\r\n\r\n" +
                                   MSG_CV_INTERFACE_LANGUAGE_CHANGE.UnicodeStr(),
                           0);
    }
    settings.InterfaceLanguage = wanted;
}

// Has to name the same commands as HandleHelpCommand, so a command added to one belongs in the
// other. The tips and reset items are in neither.
bool IsHelpCommand(UINT command) {
    for (UINT each : {ID_HELP_CONTENTS, ID_HELP_ABOUT, ID_HELP_SUPPORT, ID_HELP_FEEDBACK, ID_HELP_WEBSITE}) {
        if (command == each) {
            return true;
        }
    }
    return command >= ID_INTERFACE_LANGUAGE_FIRST && command <= ID_INTERFACE_LANGUAGE_LAST;
}

bool HandleHelpCommand(UINT command) {
    struct CLinkCommand {
        UINT Command;
        int Kind;
    };
    static const CLinkCommand links[] = {
            {ID_HELP_SUPPORT, ILK_Support}, {ID_HELP_FEEDBACK, ILK_Feedback}, {ID_HELP_WEBSITE, ILK_Home}};
    for (const CLinkCommand& link : links) {
        if (command == link.Command) {
            OpenInternetLink(link.Kind);
            return true;
        }
    }
    if (command == ID_HELP_CONTENTS) {
        // The result is dropped: the command counts as handled even when the help could not be
        // opened.
        ShowContextHelp();
        return true;
    }
    if (command == ID_HELP_ABOUT) {
        CAboutDialog dialog;
        dialog.DoModal(OxObj::GetMainWindow());
        return true;
    }
    if (command >= ID_INTERFACE_LANGUAGE_FIRST && command <= ID_INTERFACE_LANGUAGE_LAST) {
        OnInterfaceLanguage(command);
        return true;
    }
    return false;
}

CAboutDialog::CAboutDialog() : Tesk::CDialog(u"IDD_CV_ABOUT") {}

bool CAboutDialog::OnInitDialog(HWND focus) {
    Tesk::CDialog::OnInitDialog(focus);
    SetDlgItemText(aboutProductControl, productDisplayName);
    std::u16string title = GetWindowText();
    const std::u16string placeholder = u"%0";
    for (size_t at = title.find(placeholder); at != std::u16string::npos; at = title.find(placeholder, at)) {
        title.replace(at, placeholder.size(), productDisplayName);
        // The search resumes behind the inserted name, so a name that itself contained the
        // placeholder could not make the loop endless. A title without the placeholder is set back
        // unchanged.
        at += std::char_traits<char16_t>::length(productDisplayName);
    }
    SetWindowText(title);
    SetDlgItemText(aboutVersionControl, MSG_CV_VERSION_INFO.SubstParam(BuildNumber, PartNumber).Ptr());
    GotoDlgCtrl(GetDlgItem(IDOK));
    // False tells the dialog manager that the focus was already set, here to the OK button; true
    // would let it move the focus to its own default control.
    return false;
}

bool CAboutDialog::StartSystemInformation() {
    OxObj::CSetup<CUnicodeString> sysInfo(u"Shell\\Options", u"SysInfo", CUnicodeString());
    CUnicodeString program = sysInfo.Get();
    if (program.IsEmpty()) {
        program = CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/Support/Qinfo");
    }
    // Held in a named variable, like the program path, because the structure below keeps bare
    // pointers that must stay valid until ShellExecuteExW returns. Language 7 gives "/language:7".
    const CUnicodeString parameters =
            CUnicodeString(u"/language:") + OxObj::UnicodeStr(OxObj::GetCurrentLanguageCode(), 10);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = GetSafeHwnd();
    info.lpVerb = u"open";
    info.lpFile = program.Ptr();
    info.lpParameters = parameters.Ptr();
    info.nShow = SW_SHOWDEFAULT;
    return ShellExecuteExW(&info) != FALSE;
}

bool CAboutDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    // The button counts as handled whether or not the tool started, and the dialog stays open.
    // Other commands, OK among them, go to the base class.
    if (id == aboutSystemInfoButton) {
        StartSystemInformation();
        return true;
    }
    return Tesk::CDialog::OnCommand(id, notifyCode, control);
}
