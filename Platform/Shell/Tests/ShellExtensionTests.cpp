// The shell's side of the extension interfaces: the file drop a data object
// hands out, and the menus an extension fills.
#include <gtest/gtest.h>

#include "Shell/ShellExtension.h"

namespace {

TEST(FileDropTest, TheDataObjectHandsOutTheNamesAsAFileDrop) {
    IDataObject* data = Shell::CreateFileDropObject({u"/d/a.pdf", u"/d/long name.txt"});
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, TYMED_HGLOBAL);
    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 16u);
    WCHAR name[8];
    // A short buffer gets the start of the name with its ending null.
    EXPECT_EQ(DragQueryFileW(drop, 1, name, 8), 7u);
    EXPECT_EQ(std::u16string(name), u"/d/long");
    WCHAR whole[64];
    EXPECT_EQ(DragQueryFileW(drop, 0, whole, 64), 8u);
    EXPECT_EQ(std::u16string(whole), u"/d/a.pdf");
    EXPECT_EQ(DragQueryFileW(drop, 2, whole, 64), 0u);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.hGlobal, nullptr);

    // Other formats or media are not there.
    format.cfFormat = 1;
    EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
    format.cfFormat = CF_HDROP;
    format.tymed = 4;
    EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
    data->Release();
}

TEST(ShellMenuTest, MenusHoldTheirEntriesAndSubMenus) {
    HMENU menu = CreatePopupMenu();
    HMENU popup = CreatePopupMenu();
    EXPECT_TRUE(InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, 7, u"Inner"));
    EXPECT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 5, u"Second"));
    EXPECT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
    info.wID = 9;
    info.hSubMenu = popup;
    info.dwItemData = 1000;
    std::u16string title = u"Sub";
    info.dwTypeData = title.data();
    EXPECT_TRUE(InsertMenuItemW(menu, 99, TRUE, &info)); // past the end: appended
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    Shell::CMenuEntry entry;
    ASSERT_TRUE(Shell::GetMenuEntry(menu, 0, entry));
    EXPECT_EQ(entry.Type, MFT_SEPARATOR);
    ASSERT_TRUE(Shell::GetMenuEntry(menu, 2, entry));
    EXPECT_EQ(entry.Id, 9u);
    EXPECT_EQ(entry.Title, u"Sub");
    EXPECT_EQ(entry.ItemData, 1000u);
    EXPECT_EQ(entry.SubMenu, popup);
    EXPECT_FALSE(Shell::GetMenuEntry(menu, 3, entry));

    // Only by position; no entry in a menu that is none.
    EXPECT_FALSE(InsertMenuW(menu, 0, MF_BYCOMMAND, 1, u"x"));
    int notAMenu = 0;
    EXPECT_FALSE(InsertMenuW(&notAMenu, 0, MF_BYPOSITION, 1, u"x"));
    EXPECT_EQ(GetMenuItemCount(&notAMenu), -1);

    // Destroying the menu destroys its sub-menu with it.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(popup), -1);
    EXPECT_FALSE(DestroyMenu(menu));
}

} // namespace
