// The paged arena: pages in order, reuse after a reset, freeing.

#include <gtest/gtest.h>

#include "InternalErrorProbe.h"
#include "OxObj/PagedArena.h"

TEST(PagedArena, AllocatesFromPagesInOrder) {
    OxObj::CPagedArena arena(64);
    EXPECT_EQ(arena.CurrentPage(), -1);
    // The first two blocks take 24 + 24 = 48 of the page's 64 bytes. The next request would end at
    // 72, so it goes to page 1 and the last 16 bytes of page 0 stay unused.
    char* a = static_cast<char*>(arena.Alloc(24));
    char* b = static_cast<char*>(arena.Alloc(20)); // rounded to 24
    EXPECT_EQ(b, a + 24);
    EXPECT_EQ(arena.UsedBytes(0), 48);
    char* c = static_cast<char*>(arena.Alloc(24)); // does not fit: next page
    EXPECT_EQ(arena.CurrentPage(), 1);
    EXPECT_EQ(arena.PageCount(), 2);
    EXPECT_EQ(arena.UsedBytes(1), 24);
    EXPECT_NE(c, a + 48);
    arena.NextPage();
    arena.NextPage();
    EXPECT_EQ(arena.PageCount(), 4);
    EXPECT_EQ(arena.UsedBytes(3), 0);

    // A new page cannot help when the request is larger than a whole page, so this raises an
    // internal error.
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { arena.Alloc(65); }).raised);
}

TEST(PagedArena, FreeUnusedPagesAndFreeAll) {
    OxObj::CPagedArena arena(128);
    for (int i = 0; i < 5; i++) {
        arena.NextPage();
    }
    EXPECT_EQ(arena.PageCount(), 5);
    arena.FreeAll();
    EXPECT_EQ(arena.CurrentPage(), -1);
    EXPECT_EQ(arena.PageCount(), 0);

    arena.Alloc(100);
    arena.Alloc(100);
    arena.Alloc(100);
    EXPECT_EQ(arena.CurrentPage(), 2);
    arena.NextPage();
    arena.NextPage();
    EXPECT_EQ(arena.PageCount(), 5);
    // Page 4 is current and is the last of the five, so nothing lies behind it to free.
    arena.FreeUnusedPages();
    EXPECT_EQ(arena.PageCount(), 5);
    arena.FreeAll();
    arena.NextPage();
    // The current page is kept even though it is empty.
    arena.FreeUnusedPages();
    EXPECT_EQ(arena.PageCount(), 1);
}
