/*
 * Loads a menu from static templates, edits it and shows it as a popup. The tests first register
 * the template set, then load menu 117 by number and work on its only sub-menu, and take the set
 * out again at the end. Edits go through the menu objects, addressed either by position or by
 * command, while the popup test drives the Qt menu behind them from a timer.
 */
#include "TeskTestSupport.h"

#include "Tesk/Menu.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace Tesk;
using namespace TeskTests;

namespace {

// Each entry holds flags, command, text, child items and the number of children. That number is
// written by hand and must follow the array when entries are added or removed.
const CMenuItemTemplate settingsItems[] = {
        {MF_STRING, 40501, u"&Reset to Defaults", nullptr, 0},
        {MF_STRING, 40503, u"&Show Zentu Tips", nullptr, 0},
};
const CMenuItemTemplate languageItems[] = {{MF_STRING, 40500, u"+", nullptr, 0}};
// Positions matter to the tests: 2 is a separator, 3 the settings and 4 the languages. Changing
// the order means changing the indices there, and the count of 7 in the popup entry.
const CMenuItemTemplate helpItems[] = {
        {MF_STRING, 40031, u"Zentu PDF Calvex &Help", nullptr, 0},
        {MF_STRING, 40483, u"&Technical Support", nullptr, 0},
        {MF_SEPARATOR, 0, nullptr, nullptr, 0},
        {MF_POPUP, 0, u"S&ettings", settingsItems, 2},
        {MF_POPUP, 0, u"Inter&face Language", languageItems, 1},
        {MF_SEPARATOR, 0, nullptr, nullptr, 0},
        {MF_STRING, 40488, u"About Zentu &PDF Calvex", nullptr, 0},
};
const CMenuItemTemplate popup[] = {{MF_POPUP, 0, u"Popup", helpItems, 7}};
const CMenuTemplate menu117 = {117, popup, 1};
const CTemplateSet menus = {nullptr, 0, &menu117, 1, nullptr, 0};

class MenuTest : public TeskTest {};

} // namespace

TEST_F(MenuTest, MenuFromTemplateIsEditedAsTheProgramDoes) {
    AddTemplateSet(&menus);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(117));
    EXPECT_FALSE(CMenu().LoadMenu(999));
    CMenu* help = menu.GetSubMenu(0);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetMenuItemCount(), 7);
    EXPECT_EQ(help->GetMenuItemID(0), 40031);
    // A separator answers 0 and an item that opens a sub-menu answers -1, so neither can be
    // mistaken for a command.
    EXPECT_EQ(help->GetMenuItemID(2), 0);
    EXPECT_EQ(help->GetMenuItemID(3), -1);
    EXPECT_EQ(help->GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(help->GetMenuState(99, MF_BYPOSITION), 0xFFFFFFFFu);

    // Items in sub-menus are found by command; removing the last one empties it.
    EXPECT_TRUE(help->DeleteMenu(40501, MF_BYCOMMAND));
    // The return value is the state before the call, hence unchecked, although the item is checked
    // afterwards. With 40501 deleted, 40503 has moved up to position 0.
    EXPECT_EQ(help->CheckMenuItem(40503, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(help->GetSubMenu(3)->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);

    // The language placeholder becomes one radio item per language.
    CMenu* languages = help->GetSubMenu(4);
    // New items go in front of the placeholder, so inserting at the same command each time keeps
    // the calling order. The placeholder can be deleted only once it is no longer needed as the
    // anchor.
    EXPECT_TRUE(languages->InsertMenu(40500, MF_BYCOMMAND, 30000, u"English"));
    EXPECT_TRUE(languages->InsertMenu(40500, MF_BYCOMMAND, 30002, u"Deutsch"));
    EXPECT_TRUE(languages->DeleteMenu(40500, MF_BYCOMMAND));
    // The check moves to 30002 and is taken from the rest of the range; commands in the range
    // without an item, such as 30001, do no harm.
    EXPECT_TRUE(languages->CheckMenuRadioItem(30000, 30100, 30002, MF_BYCOMMAND));
    EXPECT_EQ(languages->GetMenuItemCount(), 2);
    EXPECT_EQ(languages->GetMenuString(1, MF_BYPOSITION), u"Deutsch");
    EXPECT_EQ(languages->GetMenuState(30002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(languages->GetMenuState(30000, MF_BYCOMMAND) & MF_CHECKED, 0u);

    EXPECT_TRUE(help->SetDefaultItem(40031, false));
    EXPECT_EQ(help->GetDefaultItem(false), 40031);
    // A command that no item has is refused.
    EXPECT_FALSE(help->SetDefaultItem(12345, false));
    RemoveTemplateSet(&menus);
}

TEST_F(MenuTest, TrackedMenuReturnsTheChosenCommand) {
    AddTemplateSet(&menus);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(117));
    // The user picks the second item once the menu is up.
    QTimer::singleShot(20, [] {
        // TrackPopupMenu does not return until the menu ends, so this must run from a timer
        // started beforehand.
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        // Position 1 is the item with command 40483. Triggering an action does not close its menu,
        // so the close that follows is needed to end the tracking.
        shown->actions().at(1)->trigger();
        shown->close();
    });
    // TPM_RETURNCMD makes the call return the chosen command.
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RETURNCMD, 200, 100, nullptr), 40483);
    RemoveTemplateSet(&menus);
}
