// Tests of bitmaps made from resource bytes and of image lists filled from
// bitmap strips with masks, mask colours and alpha channels.
#include "Tesk/ImageList.h"

#include "TeskTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <map>
#include <string>
#include <vector>

namespace {

// Bitmaps and lists made through Bitmap() and List() are recorded in the fixture and released in
// TearDown, so tests must not release those handles themselves.
class ImageListTest : public TeskTests::TeskTest {
protected:
    void TearDown() override {
        for (HBITMAP bitmap : bitmaps) {
            DeleteObject(bitmap);
        }
        for (HIMAGELIST list : lists) {
            ImageList_Destroy(list);
        }
        TeskTest::TearDown();
    }

    // A bitmap drawn from rows of characters, each a colour of the key,
    // stored as PNG bytes as a resource module holds it.
    HBITMAP Bitmap(const std::vector<std::string>& rows, UINT flags) {
        // The width comes from the first row, so there must be at least one row and the others
        // must be at least as long. A character missing from the key makes key.at() throw.
        QImage picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                picture.setPixel(x, y, key.at(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]));
            }
        }
        // PNG is lossless and stores alpha, so the colours can be compared exactly after loading.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, "PNG"));
        HBITMAP bitmap = Tesk::LoadBitmapData(bytes.constData(), static_cast<DWORD>(bytes.size()), flags);
        EXPECT_NE(bitmap, nullptr);
        bitmaps.push_back(bitmap);
        return bitmap;
    }
    HIMAGELIST List(int cx, int cy, UINT flags) {
        // The list starts with no pictures and grows by one, so the first successful add returns
        // index 0.
        HIMAGELIST list = ImageList_Create(cx, cy, flags, 0, 1);
        EXPECT_NE(list, nullptr);
        lists.push_back(list);
        return list;
    }
    // The pictures of the list as characters: the key's letter of an opaque
    // pixel, "." for a transparent one.
    std::string Pictures(HIMAGELIST list) {
        // Each picture is read row by row and closed with a bar: two 2x1 pictures, the first with
        // its right pixel masked and the second with its left, read "r.|.b|".
        std::string text;
        for (int i = 0; i < ImageList_GetImageCount(list); ++i) {
            const QImage picture = Tesk::GetImageListImage(list, i);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    text += Letter(picture.pixel(x, y));
                }
            }
            text += '|';
        }
        return text;
    }
    char Letter(QRgb pixel) const {
        // Alpha is tested first, so the colour left beneath a transparent pixel does not matter.
        if (qAlpha(pixel) == 0) {
            return '.';
        }
        // The whole value is compared, alpha included, so 'h' matches only at alpha 128. The map
        // is walked in letter order: if two letters share a colour the earlier one wins, for
        // example 'f' before 'g'.
        for (const auto& [letter, colour] : key) {
            if (colour == pixel) {
                return letter;
            }
        }
        // An unexpected colour becomes a character that no expected text contains, so the
        // comparison fails visibly.
        return '?';
    }

    // qRgb() gives opaque colours; 't' and 'h' are the same green with alpha 0 and 128. A test may
    // add letters, since each test gets its own fixture object.
    std::map<char, QRgb> key = {
            {'r', qRgb(200, 0, 0)},       {'b', qRgb(0, 0, 200)}, {'g', qRgb(192, 192, 192)},
            {'W', qRgb(255, 255, 255)},   {'K', qRgb(0, 0, 0)},   {'t', qRgba(0, 200, 0, 0)},
            {'h', qRgba(0, 200, 0, 128)},
    };
    std::vector<HBITMAP> bitmaps;
    std::vector<HIMAGELIST> lists;
};

} // namespace

TEST_F(ImageListTest, StripWithMaskGivesOnePicturePerWidth) {
    const UINT maskedDdb = ILC_COLORDDB | ILC_MASK;
    // ILC_COLORDDB is 0xFE and ILC_MASK is 1, so together they fill the low byte.
    EXPECT_EQ(maskedDdb, 0xFFu);
    HIMAGELIST list = List(2, 1, maskedDdb);
    HBITMAP strip = Bitmap({"rbrbrb"}, LR_DEFAULTCOLOR);
    HBITMAP mask = Bitmap({"KWWKKK"}, LR_DEFAULTCOLOR);
    // The 6-pixel strip is cut into three pictures of width 2. White in the mask means transparent
    // and black opaque, so KW, WK and KK turn three "rb" pictures into "r.", ".b" and "rb".
    EXPECT_EQ(ImageList_Add(list, strip, mask), 0);
    // An add returns the index of its first new picture, here 3 after the three already present.
    // Without a mask the new pictures are wholly opaque.
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    EXPECT_EQ(Pictures(list), "r.|.b|rb|rb|rb|rb|");
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 1);

    BITMAP info{};
    // Adding copies out of the strip: the bitmap is still a valid 6x1 object afterwards.
    ASSERT_EQ(GetObjectW(strip, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 1);
}

TEST_F(ImageListTest, MaskColourAndSystemColourMapping) {
    HIMAGELIST list = List(2, 1, ILC_COLORDDB | ILC_MASK);
    // The grey pixels equal the mask colour and drop out: "rg" and "gb" become "r." and ".b".
    EXPECT_EQ(ImageList_AddMasked(list, Bitmap({"rggb"}, LR_DEFAULTCOLOR), RGB(192, 192, 192)), 0);
    EXPECT_EQ(Pictures(list), "r.|.b|");

    // Mapped, the standard face grey becomes the current button face, which
    // is then the transparent colour.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The button face depends on the system colours, so its letter is added at run time.
    key['f'] = qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
    HIMAGELIST mapped = List(2, 1, ILC_COLORDDB | ILC_MASK);
    HBITMAP greys = Bitmap({"grbg"}, LR_LOADMAP3DCOLORS);
    HIMAGELIST plain = List(2, 1, ILC_COLORDDB);
    // This list has no mask and the strip no black pixel, so nothing becomes transparent and the
    // mapped greys can be seen as 'f'.
    EXPECT_EQ(ImageList_AddMasked(plain, greys, RGB(0, 0, 0)), 0);
    EXPECT_EQ(Pictures(plain), "fr|bf|");
    // The mask colour must be the mapped face colour, because the greys were already replaced when
    // the bitmap was loaded.
    EXPECT_EQ(ImageList_AddMasked(mapped, greys, face), 0);
    EXPECT_EQ(Pictures(mapped), ".r|b.|");
}

TEST_F(ImageListTest, AlphaIsKeptOnlyByAlphaBitmapsInAlphaLists) {
    HIMAGELIST alpha = List(1, 1, ILC_COLOR32);
    EXPECT_EQ(ImageList_Add(alpha, Bitmap({"rt"}, LR_CREATEDIBSECTION), nullptr), 0);
    EXPECT_EQ(Pictures(alpha), "r|.|");
    EXPECT_EQ(qAlpha(Tesk::GetImageListImage(alpha, 0).pixel(0, 0)), 255);
    HBITMAP halfDib = Bitmap({"h"}, LR_CREATEDIBSECTION);
    // The two pixels of "rt" made pictures 0 and 1, so the half-transparent one gets index 2 and
    // keeps its alpha of 128.
    EXPECT_EQ(ImageList_Add(alpha, halfDib, nullptr), 2);
    EXPECT_EQ(qAlpha(Tesk::GetImageListImage(alpha, 2).pixel(0, 0)), 128);

    // A device-dependent bitmap, or a list of another colour kind, is opaque.
    HIMAGELIST ddb = List(1, 1, ILC_COLORDDB | ILC_MASK);
    // The same bitmap that kept alpha 128 above comes out at 255 here, so the list's colour kind
    // decides too.
    EXPECT_EQ(ImageList_Add(ddb, halfDib, nullptr), 0);
    EXPECT_EQ(ImageList_Add(alpha, Bitmap({"h"}, LR_DEFAULTCOLOR), nullptr), 3);
    EXPECT_EQ(qAlpha(Tesk::GetImageListImage(ddb, 0).pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(Tesk::GetImageListImage(alpha, 3).pixel(0, 0)), 255);
}

TEST_F(ImageListTest, RefusesWhatItCannotUse) {
    // Cells are 3x2. The bitmaps below each break one condition: 2 pixels wide, 1 pixel high, and
    // a 3-pixel mask for a 6-pixel strip.
    HIMAGELIST list = List(3, 2, ILC_COLORDDB | ILC_MASK);
    HBITMAP narrow = Bitmap({"rr", "rr"}, LR_DEFAULTCOLOR);
    HBITMAP low = Bitmap({"rrr"}, LR_DEFAULTCOLOR);
    HBITMAP strip = Bitmap({"rrrbbb", "rrrbbb"}, LR_DEFAULTCOLOR);
    HBITMAP smallMask = Bitmap({"KKK", "KKK"}, LR_DEFAULTCOLOR);
    // The address of a local variable serves as a handle that no create call returned; each
    // function must report failure for it.
    int stale = 0;
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
    EXPECT_EQ(ImageList_Add(list, low, nullptr), -1);
    EXPECT_EQ(ImageList_Add(list, strip, smallMask), -1);
    EXPECT_EQ(ImageList_Add(list, &stale, nullptr), -1);
    EXPECT_EQ(ImageList_AddMasked(list, &stale, 0), -1);
    EXPECT_EQ(ImageList_Add(reinterpret_cast<HIMAGELIST>(&stale), strip, nullptr), -1);
    // The refused adds must leave nothing behind, so the list is still empty and index 0 yields a
    // null image.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(Tesk::GetImageListImage(list, 0).isNull());

    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 0, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 16, ILC_MASK, -1, 1), nullptr);
    EXPECT_EQ(Tesk::LoadBitmapData("no picture", 10, LR_DEFAULTCOLOR), nullptr);
    EXPECT_EQ(Tesk::LoadBitmapData(nullptr, 0, LR_DEFAULTCOLOR), nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(&stale, sizeof(info), &info), 0);
    // A buffer one byte smaller than BITMAP gets nothing, not a partial copy.
    EXPECT_EQ(GetObjectW(strip, sizeof(info) - 1, &info), 0);
    EXPECT_EQ(GetSysColor(-1), 0u);

    // Made without List(), because TearDown would otherwise destroy it again. The second destroy
    // must report failure.
    HIMAGELIST destroyed = ImageList_Create(1, 1, ILC_COLORDDB, 0, 1);
    EXPECT_TRUE(ImageList_Destroy(destroyed));
    EXPECT_FALSE(ImageList_Destroy(destroyed));
    // No bytes give a null handle, so the delete below is tried on null.
    HBITMAP deleted = Tesk::LoadBitmapData(nullptr, 0, 0);
    EXPECT_FALSE(DeleteObject(deleted));
    EXPECT_FALSE(DeleteObject(&stale));
}
