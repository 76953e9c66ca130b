// Tests of the dialogs, menus and command strings of the English module.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Tesk/DialogTemplate.h"
#include "Win/ModuleFiles.h"

namespace {

using TGetTemplateSet = const Tesk::CTemplateSet* (*)();
using TGetString = const char16_t* (*)(unsigned);

// A null text becomes an empty string, so callers can compare without a null check, but null and
// empty then look alike. A test that must tell them apart compares the raw pointer instead.
std::u16string Text(const WCHAR* text) { return text ? text : u""; }

// The kind of a control as the templates' conventions name it, from its
// class and style.
std::string KindOf(const Tesk::CDialogControl& control) {
    std::u16string name = Text(control.ClassName);
    const DWORD style = control.Style;
    if (name == Tesk::StaticClass) {
        // The low style bits hold one type number, not separate flags, so they are masked out and
        // compared whole. SS_LEFT is 0, so a static control without type bits counts as text, and
        // bits outside the mask, such as SS_NOTIFY, do not change the kind.
        switch (style & SS_TYPEMASK) {
        case SS_ICON:
            return "icon";
        case SS_BLACKFRAME:
            return "frame";
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
            return "etched";
        case SS_LEFT:
            return "text";
        default:
            // The question mark flags a known class with a type not listed above; the dialog test
            // searches the kind for that character. A new kind name must not contain one.
            return "static?";
        }
    }
    if (name == Tesk::ButtonClass) {
        // BS_PUSHBUTTON is 0, so it can only be recognised after masking. BS_MULTILINE and BS_ICON
        // lie outside the mask and leave the kind as it is.
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
            return "button";
        case BS_DEFPUSHBUTTON:
            return "defbutton";
        case BS_OWNERDRAW:
            return "ownerdraw";
        case BS_AUTOCHECKBOX:
            return "checkbox";
        case BS_AUTORADIOBUTTON:
            return "radio";
        case BS_GROUPBOX:
            return "groupbox";
        default:
            return "button?";
        }
    }
    if (name == Tesk::ComboBoxClass) {
        // Both names begin with "dropdown", which the dialog test uses as a prefix to pick out
        // boxes whose height needs special handling.
        return (style & CBS_TYPEMASK) == CBS_DROPDOWNLIST ? "dropdownlist" : "dropdowncombo";
    }
    // Keys are strings rather than pointers, so the lookup compares the characters of the class
    // name and not its address.
    const std::map<std::u16string, std::string> others = {
            {Tesk::EditClass, "edit"},         {Tesk::ListBoxClass, "listbox"},   {Tesk::ListViewClass, "listview"},
            {Tesk::TreeViewClass, "treeview"}, {Tesk::ProgressClass, "progress"}, {Tesk::UpDownClass, "updown"},
            {Tesk::RichEditClass, "richedit"}};
    auto found = others.find(name);
    return found == others.end() ? "unknown" : found->second;
}

// The module is loaded once for the whole suite and its two entry points are shared through static
// members, which the tests only read. Statics are needed because the suite-level set-up runs
// without a fixture object.
class EnglishTemplatesTest : public ::testing::Test {
protected:
    static HMODULE module;
    static const Tesk::CTemplateSet* set;
    static TGetString getString;

    static void SetUpTestSuite() {
        module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/Res.Calvex0.so");
        // A failed ASSERT leaves only this function, so the pointers assigned further down keep
        // their null start values.
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        auto getSet = reinterpret_cast<TGetTemplateSet>(Win::GetProcAddress(module, "OxGetTemplateSet"));
        ASSERT_NE(getSet, nullptr);
        set = getSet();
        // This result is not checked here; SetUp checks it together with the template set.
        getString = reinterpret_cast<TGetString>(Win::GetProcAddress(module, "OxGetStringResource"));
    }

    // Runs after the last test of the suite. The function behind getString lives in the module, so
    // it must not be called once the module is unloaded.
    static void TearDownTestSuite() { Win::FreeLibrary(module); }

    // A fatal failure here makes the framework skip the test body, so the tests can use both
    // pointers without checking them again.
    void SetUp() override {
        ASSERT_NE(set, nullptr);
        ASSERT_NE(getString, nullptr);
    }

    // Searches by name and returns a pointer into the set's own array, or null when no dialog has
    // that name. Names are compared exactly, so odd spellings in the tables must match the
    // module's.
    static const Tesk::CDialogTemplate* Dialog(const std::u16string& name) {
        for (int i = 0; i < set->DialogCount; i++) {
            if (Text(set->Dialogs[i].Name) == name) {
                return &set->Dialogs[i];
            }
        }
        return nullptr;
    }

    // Looks a menu up by its number, not its position: the numbers have a gap at 118, so the two
    // cannot be converted by subtraction.
    static const Tesk::CMenuTemplate* Menu(int number) {
        for (int i = 0; i < set->MenuCount; i++) {
            if (set->Menus[i].Number == number) {
                return &set->Menus[i];
            }
        }
        return nullptr;
    }
};

HMODULE EnglishTemplatesTest::module = nullptr;
const Tesk::CTemplateSet* EnglishTemplatesTest::set = nullptr;
TGetString EnglishTemplatesTest::getString = nullptr;

} // namespace

TEST_F(EnglishTemplatesTest, EveryDialogHasItsFrameControlsAndButtons) {
    // One row per dialog. Where popup is false the dialog is expected to be a child pane without a
    // caption. IDD_CV_PROCESS_DIALOG has default 1007 and cancel 0, because its one button is a
    // default button with its own id, not 2.
    struct Case {
        const char16_t* name;
        bool popup;
        int width, height, controls, defaultId, cancelId; // 0: no such button
    } cases[] = {
            {u"IDD_CV_ABOUT", true, 261, 135, 6, 1, 0},
            {u"IDD_CV_APPEND", true, 207, 110, 8, 1, 0},
            {u"IDD_CV_ATTACNMENT_VIEWER", true, 277, 99, 3, 0, 2},
            {u"IDD_CV_BATES", true, 276, 264, 22, 1, 2},
            {u"IDD_CV_BATES_MANAGE", true, 162, 153, 8, 1, 0},
            {u"IDD_CV_BATES_NUMBER", true, 139, 66, 8, 1, 2},
            {u"IDD_CV_CONVERT", false, 175, 158, 16, 0, 0},
            {u"IDD_CV_CONVERT_EXPORT", false, 158, 15, 0, 0, 0},
            {u"IDD_CV_CONVERT_EXPORT_HTML", false, 80, 44, 3, 0, 0},
            {u"IDD_CV_CONVERT_EXPORT_PDF", false, 158, 123, 8, 0, 0},
            {u"IDD_CV_CONVERT_EXPORT_RTF", false, 80, 45, 3, 0, 0},
            {u"IDD_CV_CONVERT_EXPORT_WORDDOC", false, 75, 40, 1, 0, 0},
            {u"IDD_CV_CONVERT_EXPORT_XLS", false, 142, 33, 2, 0, 0},
            {u"IDD_CV_CONVERT_LANGUAGE", false, 158, 15, 1, 0, 0},
            {u"IDD_CV_CONVERT_OUTPUT", false, 158, 53, 6, 0, 0},
            {u"IDD_CV_CREATE", true, 207, 110, 8, 1, 0},
            {u"IDD_CV_EMAIL", true, 207, 129, 10, 1, 0},
            {u"IDD_CV_IMAGE_PREVIEW_PANE", false, 159, 163, 2, 0, 0},
            {u"IDD_CV_MERGE", true, 358, 110, 13, 1, 0},
            {u"IDD_CV_PASSWORD_OPEN", true, 247, 90, 7, 1, 2},
            {u"IDD_CV_PASSWORD_OWNER", true, 247, 90, 7, 1, 2},
            {u"IDD_CV_PRINT", false, 195, 65, 12, 0, 0},
            {u"IDD_CV_PRINT_BATES", false, 175, 100, 7, 0, 0},
            {u"IDD_CV_PRINT_OPTIONS", false, 158, 15, 0, 0, 0},
            {u"IDD_CV_PRINT_OPTIONS_NO", false, 177, 28, 1, 0, 0},
            {u"IDD_CV_PRINT_OPTIONS_YES", false, 168, 62, 6, 0, 0},
            {u"IDD_CV_PRINT_OUTPUT", false, 158, 14, 2, 0, 0},
            {u"IDD_CV_PRINT_SECURITY", false, 158, 30, 4, 0, 0},
            {u"IDD_CV_PROCESS_DIALOG", true, 339, 114, 4, 1007, 0},
            {u"IDD_CV_PROGRESS_PANE", false, 264, 82, 6, 0, 0},
            {u"IDD_CV_SECURITY_EDITING", true, 201, 170, 12, 1, 2},
            {u"IDD_CV_SECURITY_OPENING", true, 186, 90, 7, 1, 2},
            {u"IDD_CV_STAMP", true, 219, 239, 17, 1, 2},
            {u"IDD_CV_STAMP_LIMIT", true, 199, 58, 3, 1, 2},
            {u"IDD_CV_STAMP_MANAGE", true, 162, 153, 8, 1, 0},
            {u"IDD_CV_STAMP_TEMPLATE", true, 197, 78, 5, 1, 2},
    };
    // The table has 36 differently named rows and each must be found, so the equal count also
    // rules out a dialog that no row mentions. Adding a dialog means adding a row and raising this
    // number.
    EXPECT_EQ(set->DialogCount, 36);
    for (const Case& c : cases) {
        // Narrows the name one character at a time for the failure message, which is enough
        // because the names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        const Tesk::CDialogTemplate* dialog = Dialog(c.name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(dialog->FontName), u"MS Shell Dlg");
        EXPECT_EQ(dialog->FontPointSize, 8);
        // DS_SHELLFONT combines two bits, so the masked value is compared with the whole constant;
        // a test for non-zero would pass with only one of them. The same holds for WS_CAPTION
        // below.
        EXPECT_EQ((dialog->Style & DS_SHELLFONT), DS_SHELLFONT);
        EXPECT_EQ((dialog->Style & WS_POPUP) != 0, c.popup);
        EXPECT_EQ((dialog->Style & WS_CAPTION) == WS_CAPTION, c.popup);
        EXPECT_EQ((dialog->Style & WS_CHILD) != 0, !c.popup);
        EXPECT_EQ(dialog->Width, c.width);
        EXPECT_EQ(dialog->Height, c.height);
        ASSERT_EQ(dialog->ControlCount, c.controls);
        std::set<int> ids;
        int defaultId = 0;
        int defaults = 0;
        bool cancel = false;
        for (int i = 0; i < dialog->ControlCount; i++) {
            const Tesk::CDialogControl& control = dialog->Controls[i];
            SCOPED_TRACE(i);
            std::string kind = KindOf(control);
            EXPECT_EQ(kind.find('?'), std::string::npos);
            EXPECT_NE(kind, "unknown");
            // Id -1 may repeat, and the short circuit keeps it out of the set. For any other id,
            // insert reports false the second time: with ids 5, -1, -1, 5 only the last control
            // fails.
            EXPECT_TRUE(control.Id == -1 || ids.insert(control.Id).second) << "duplicate id " << control.Id;
            EXPECT_NE(control.Style & WS_CHILD, 0u);
            // The id kept is that of the last default button found; the separate counter is what
            // exposes a second one.
            if (kind == "defbutton") {
                defaultId = control.Id;
                defaults++;
            }
            // Only a plain push button with id 2 counts, so a default button with that id would
            // leave the flag false.
            cancel = cancel || (control.Id == 2 && kind == "button");
            // Inside the dialog: a drop-down box's height includes its
            // dropped list, so only its closed box (one line) must fit; the
            // separators under the task windows' title bands span the whole
            // width and may run a few units past the right edge, clipped.
            int height = kind.rfind("dropdown", 0) == 0 ? std::min<int>(control.Height, 12) : control.Height;
            // In a dialog 261 units wide a separator may therefore end at 264, any other control
            // at 261 at the latest. The slack applies to the width only.
            int slack = kind == "etched" ? 3 : 0;
            EXPECT_GE(control.X, 0);
            EXPECT_GE(control.Y, 0);
            EXPECT_LE(control.X + control.Width, dialog->Width + slack);
            EXPECT_LE(control.Y + height, dialog->Height);
        }
        EXPECT_LE(defaults, 1);
        EXPECT_EQ(defaultId, c.defaultId);
        // Turns the flag back into the table's form: 2 when the button was found, otherwise 0.
        EXPECT_EQ(cancel ? 2 : 0, c.cancelId);
    }
}

TEST_F(EnglishTemplatesTest, AboutAndProcessDialogsCarryTheirControls) {
    // Expected values for one control. Rows are matched to the template by position, so their
    // order is part of what is tested.
    struct Control {
        const char* kind;
        int id;
        const char16_t* text; // null: none
        short x, y, width, height;
    };
    const Control about[] = {
            {"icon", 1149, u"#101", 4, 7, 20, 20},
            {"text", 1179, u"...", 59, 4, 167, 8},
            {"text", 1180, u"...", 59, 16, 167, 8},
            {"text", -1, nullptr, 59, 27, 162, 8}, // the legal line, any wording
            {"defbutton", 1, u"OK", 147, 113, 50, 14},
            {"button", 1185, u"&System Info...", 202, 113, 55, 14},
    };
    const Control process[] = {
            {"text", 1005, nullptr, 4, 4, 272, 8},
            {"progress", 1006, nullptr, 4, 15, 274, 14},
            {"defbutton", 1007, u"Cancel", 284, 15, 50, 14},
            {"treeview", 1008, nullptr, 4, 32, 330, 70},
    };
    struct Case {
        const char16_t* name;
        const char16_t* caption;
        DWORD style; // besides the shell font, pop-up and caption
        const Control* controls;
        int count;
    } cases[] = {
            {u"IDD_CV_ABOUT", u"About Zentu PDF Calvex", DS_CENTER | DS_MODALFRAME | WS_SYSMENU, about, 6},
            {u"IDD_CV_PROCESS_DIALOG", u"", DS_CENTER | WS_THICKFRAME, process, 4},
    };
    for (const Case& c : cases) {
        const Tesk::CDialogTemplate* dialog = Dialog(c.name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(dialog->Caption), c.caption);
        // The whole style is compared, so an extra bit fails as surely as a missing one, unlike
        // the masked checks in the other tests.
        EXPECT_EQ(dialog->Style, WS_POPUP | WS_CAPTION | DS_SHELLFONT | c.style);
        ASSERT_EQ(dialog->ControlCount, c.count);
        for (int i = 0; i < c.count; i++) {
            const Tesk::CDialogControl& got = dialog->Controls[i];
            const Control& want = c.controls[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(KindOf(got), want.kind);
            EXPECT_EQ(got.Id, want.id);
            // There are three cases: a given text must match exactly, a null text with a real id
            // requires a null pointer, and a null text with id -1 is not compared here.
            if (want.text) {
                EXPECT_EQ(Text(got.Text), want.text);
            } else if (want.id != -1) {
                EXPECT_EQ(got.Text, nullptr);
            }
            EXPECT_EQ(got.X, want.x);
            EXPECT_EQ(got.Y, want.y);
            EXPECT_EQ(got.Width, want.width);
            EXPECT_EQ(got.Height, want.height);
            EXPECT_NE(got.Style & WS_VISIBLE, 0u);
        }
    }
    // The legal line, skipped by the loop, must still say something. Indexing is sound at this
    // point because the loop's ASSERTs have already established that both dialogs exist and have
    // enough controls.
    EXPECT_FALSE(Text(Dialog(u"IDD_CV_ABOUT")->Controls[3].Text).empty());
    const DWORD tree = Dialog(u"IDD_CV_PROCESS_DIALOG")->Controls[3].Style;
    EXPECT_EQ(tree & (TVS_HASBUTTONS | TVS_HASLINES), TVS_HASBUTTONS | TVS_HASLINES);
}

TEST_F(EnglishTemplatesTest, CaptionsStylesAndPlaceholdersAreKept) {
    // The double space is part of the expected text. In the control text below, the ampersand is
    // doubled because a single one would mark the next letter as an access key.
    EXPECT_EQ(Text(Dialog(u"IDD_CV_SECURITY_EDITING")->Caption), u"Restrict PDF Editing  & Printing");
    const Tesk::CDialogTemplate* email = Dialog(u"IDD_CV_EMAIL");
    EXPECT_EQ(Text(email->Controls[2].Text), u"Create && e-mail  PDF document");
    // DS_CENTER is in the mask but not in the expected value, so the check also demands that it is
    // absent.
    EXPECT_EQ(email->Style & (WS_MINIMIZEBOX | WS_SYSMENU | DS_CENTER), WS_MINIMIZEBOX | WS_SYSMENU);
    EXPECT_EQ(Dialog(u"IDD_CV_MERGE")->Style & (WS_THICKFRAME | WS_MAXIMIZEBOX), WS_THICKFRAME | WS_MAXIMIZEBOX);
    EXPECT_EQ(Dialog(u"IDD_CV_CONVERT")->ExStyle, WS_EX_CONTROLPARENT);

    // The placeholder frames of the conversion pane: hidden and disabled.
    const Tesk::CDialogTemplate* convert = Dialog(u"IDD_CV_CONVERT");
    std::set<int> placeholders;
    for (int i = 0; i < convert->ControlCount; i++) {
        const Tesk::CDialogControl& control = convert->Controls[i];
        if (KindOf(control) == "frame") {
            // Same method: WS_VISIBLE is masked in but not expected, so a visible frame fails.
            EXPECT_EQ(control.Style & (WS_VISIBLE | WS_DISABLED), WS_DISABLED) << control.Id;
            placeholders.insert(control.Id);
        }
    }
    // Comparing whole sets catches a missing frame as well as an additional one, whatever order
    // the controls come in.
    EXPECT_EQ(placeholders, (std::set<int>{1131, 1134, 1136, 1117}));
    // The last of the pane's 16 controls. KindOf gives "etched" for both directions, so the
    // vertical one has to be checked through its style.
    const Tesk::CDialogControl& vertical = convert->Controls[15];
    EXPECT_EQ(vertical.Style & SS_TYPEMASK, SS_ETCHEDVERT);

    // Each row names a control by its index in the dialog and the bits it must have. Reordering a
    // template's controls therefore means updating the indexes here.
    struct StyleCase {
        const char16_t* dialog;
        int index;
        DWORD bits;
    } styles[] = {
            {u"IDD_CV_CONVERT_EXPORT_PDF", 0, BS_MULTILINE},
            {u"IDD_CV_PASSWORD_OPEN", 3, ES_PASSWORD},
            {u"IDD_CV_BATES", 4, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL},
            {u"IDD_CV_ATTACNMENT_VIEWER", 2, LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING},
            {u"IDD_CV_MERGE", 9, LVS_REPORT | LVS_SHOWSELALWAYS},
            {u"IDD_CV_MERGE", 7, BS_ICON},
            {u"IDD_CV_CONVERT_LANGUAGE", 0, CBS_OWNERDRAWFIXED},
            {u"IDD_CV_STAMP_MANAGE", 1, LBS_SORT | LBS_NOTIFY},
            {u"IDD_CV_CONVERT_OUTPUT", 1, SS_WORDELLIPSIS | SS_NOTIFY},
            {u"IDD_CV_PROGRESS_PANE", 0, SS_ENDELLIPSIS},
            {u"IDD_CV_APPEND", 0, WS_BORDER | WS_DLGFRAME},
    };
    for (const StyleCase& c : styles) {
        const Tesk::CDialogControl& control = Dialog(c.dialog)->Controls[c.index];
        // Further bits are allowed; only the listed ones are required, and all of them together.
        EXPECT_EQ(control.Style & c.bits, c.bits) << control.Id;
    }
    EXPECT_EQ(Dialog(u"IDD_CV_IMAGE_PREVIEW_PANE")->Controls[0].Style & WS_VISIBLE, 0u);
}

TEST_F(EnglishTemplatesTest, MenusHaveOnePopupWithTheirItems) {
    EXPECT_EQ(set->MenuCount, 9);
    // Nine numbers, matching the count above, with 118 left out; the lookup after the loop
    // confirms that gap.
    for (int number : {110, 111, 112, 113, 114, 115, 116, 117, 119}) {
        const Tesk::CMenuTemplate* menu = Menu(number);
        ASSERT_NE(menu, nullptr) << number;
        ASSERT_EQ(menu->ItemCount, 1);
        EXPECT_EQ(menu->Items[0].Flags, Tesk::MF_POPUP);
        EXPECT_EQ(Text(menu->Items[0].Text), u"Popup");
    }
    EXPECT_EQ(Menu(118), nullptr);

    // Menu 112 in full: commands and separators (0).
    const Tesk::CMenuItemTemplate& table = Menu(112)->Items[0];
    const UINT expected[] = {40050, 40051, 40052, 40059, 0,     40055, 0, 40015,
                             40016, 40017, 0,     40060, 40061, 40062, 0, 40053};
    // Must be fatal, since the loop reads 16 entries from both arrays.
    ASSERT_EQ(table.SubItemCount, 16);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(table.SubItems[i].Id, expected[i]) << i;
        // A zero in the list expects a separator, any other value a text item; index 4 is thus a
        // separator and index 5 the command 40055.
        EXPECT_EQ(table.SubItems[i].Flags, expected[i] ? Tesk::MF_STRING : Tesk::MF_SEPARATOR) << i;
    }
    EXPECT_EQ(Text(table.SubItems[5].Text), u"Treat Selected Cells as Pict&ure");

    // The Help menu with its two sub-menus.
    const Tesk::CMenuItemTemplate& help = Menu(117)->Items[0];
    // Guards the fixed indexes 4, 5 and 8 used below.
    ASSERT_EQ(help.SubItemCount, 9);
    const Tesk::CMenuItemTemplate& settings = help.SubItems[4];
    EXPECT_EQ(settings.Flags, Tesk::MF_POPUP);
    EXPECT_EQ(Text(settings.Text), u"S&ettings");
    ASSERT_EQ(settings.SubItemCount, 2);
    EXPECT_EQ(settings.SubItems[1].Id, 40503u);
    const Tesk::CMenuItemTemplate& languages = help.SubItems[5];
    EXPECT_EQ(Text(languages.Text), u"Inter&face Language");
    ASSERT_EQ(languages.SubItemCount, 1);
    EXPECT_EQ(languages.SubItems[0].Id, 40500u);
    EXPECT_EQ(Text(languages.SubItems[0].Text), u"+");
    EXPECT_EQ(Text(help.SubItems[8].Text), u"About Zentu &PDF Calvex");
}

TEST_F(EnglishTemplatesTest, CommandStringsSitBesideTheMessages) {
    // The null rows cover gaps inside the command range and the ids just outside it, 39999 and
    // 40500. The latter is a real menu command in the Help menu, yet has no string.
    struct Case {
        unsigned id;
        const char16_t* text; // null: no string
    } cases[] = {
            {40000, u"\nUndo"},
            {40039, u"\nPages\nPages"},
            {40451, u"\nChange Text Formatting to Bold\nBold"},
            {40499, u"\nAttempt to Split Pages"},
            {40020, nullptr},
            {40025, nullptr},
            {40030, nullptr},
            {40031, nullptr},
            {40032, nullptr},
            {39999, nullptr},
            {40500, nullptr},
    };
    for (const Case& c : cases) {
        const char16_t* text = getString(c.id);
        if (c.text) {
            // Fatal, because a string must not be built from a null pointer on the next line.
            ASSERT_NE(text, nullptr) << c.id;
            EXPECT_EQ(std::u16string(text), c.text);
        } else {
            EXPECT_EQ(text, nullptr) << c.id;
        }
    }
    // Walks all 500 ids of the command range, so a string added or lost fails the total even if
    // the table above does not list it.
    int count = 0;
    for (unsigned id = 40000; id <= 40499; id++) {
        const char16_t* text = getString(id);
        if (text) {
            count++;
            EXPECT_EQ(text[0], u'\n') << id; // the prompt is empty
        }
    }
    EXPECT_EQ(count, 45);
    // A message well below the command range comes from the same function, so both kinds of text
    // share one id space.
    EXPECT_EQ(std::u16string(getString(4096)), u"Cannot access conversion data. Operation canceled.");
}
