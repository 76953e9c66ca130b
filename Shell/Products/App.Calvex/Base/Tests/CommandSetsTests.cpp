// Tests of the command-bar families read from command-set resources: the
// categories list, the categories with their commands and image lists, the
// command lists, every malformed resource, and the families the program's
// language-neutral module carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Base/Support/Categories.h"
#include "Base/Support/CommandsSet.h"
#include "OxObj/Exception.h"
#include "TestSupport/ProgramResourceModules.h"

// After the base library's headers: Qt's keyword macros clash with their names.
#include <QBuffer>
#include <QImage>

using OxObj::CUnicodeString;

namespace {

using TBytes = std::vector<BYTE>;

// Resource data built field by field.
struct CFields {
    // Writes the UTF-16 units and a closing zero word, so "One" takes eight bytes and an empty
    // name takes two.
    CFields& Name(const std::u16string& text) {
        for (char16_t unit : text) {
            Word(unit);
        }
        return Word(0);
    }
    // Stands where a name could stand: the word 0xFFFF marks that a number follows. Number(7)
    // gives the bytes FF FF 07 00.
    CFields& Number(WORD number) { return Word(0xFFFF).Word(number); }
    CFields& Word(WORD value) {
        // The low byte goes first and the cast drops the rest; 0x0102 is stored as 02 01.
        bytes.push_back(static_cast<BYTE>(value));
        bytes.push_back(static_cast<BYTE>(value >> 8));
        return *this;
    }
    // Adds a single byte, which lets a test leave the data with an odd length that whole words
    // could not produce.
    CFields& Byte(BYTE value) {
        bytes.push_back(value);
        return *this;
    }
    TBytes bytes;
};

// A bitmap resource drawn from one row of characters: r red, b blue,
// g the button grey, t transparent, W white, K black; stored as PNG bytes as
// the resource modules hold it.
TBytes Strip(const std::string& row) {
    // The lookup below uses at(), so a letter missing from this key throws instead of drawing a
    // wrong colour.
    const std::map<char, QRgb> key = {{'r', qRgb(200, 0, 0)},   {'b', qRgb(0, 0, 200)},     {'g', qRgb(192, 192, 192)},
                                      {'t', qRgba(0, 0, 0, 0)}, {'W', qRgb(255, 255, 255)}, {'K', qRgb(0, 0, 0)}};
    // One pixel per character and one pixel high; the cell width comes later, from dividing the
    // strip by the number of commands.
    QImage picture(static_cast<int>(row.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < picture.width(); x++) {
        picture.setPixel(x, 0, key.at(row[static_cast<size_t>(x)]));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return TBytes(png.begin(), png.end());
}

// Resources at hand, found by type and name ("#N" for a number).
class CResourceData : public IResourceSource {
public:
    const BYTE* Load(LPCWSTR name, WORD type, DWORD& size) const override {
        // The size is cleared first, so a failed lookup never leaves an old value with the caller.
        size = 0;
        auto found = resources.find({type, Key(name)});
        if (found == resources.end()) {
            // Raised from this source, which is why the missing command list case expects
            // "CommandSetsTests" as the place of the error.
            OX_INTERNAL_ERROR();
            return nullptr;
        }
        size = static_cast<DWORD>(found->second.size());
        // The pointer refers to bytes owned by the map; replacing that resource or destroying this
        // object ends its validity.
        return found->second.data();
    }
    // A second call with the same type and name replaces the data, which is how the malformed
    // cases swap a good resource for a bad one.
    void Set(WORD type, const std::u16string& name, TBytes data) { resources[{type, name}] = std::move(data); }
    void Set(WORD type, const std::u16string& name, const CFields& fields) { Set(type, name, fields.bytes); }

private:
    static std::u16string Key(LPCWSTR name) {
        const auto value = reinterpret_cast<std::uintptr_t>(name);
        // By the Windows convention a name pointer below 0x10000 is a resource number and must not
        // be read as text; 9 becomes "#9".
        if (value < 0x10000) {
            const std::string digits = std::to_string(value);
            return u"#" + std::u16string(digits.begin(), digits.end());
        }
        return name;
    }
    std::map<std::pair<WORD, std::u16string>, TBytes> resources;
};

// A family of two categories: "Pens" with an alpha strip and grey and
// low-colour strips, "Shapes" with a masked strip, no grey strip, and its
// commands in one list.
CResourceData Family() {
    CResourceData data;
    // One category is listed by name and the other by number, so both kinds of reference are
    // followed.
    data.Set(ResourceTypeCategoriesList, u"FAMILY", CFields().Name(u"PENS").Number(7));
    // The field order is fixed: category name, colour strip, mask, grey strip, low-colour strip,
    // then command lists up to the end of the data. A zero number means that the strip is absent;
    // here there is no mask, so transparency comes from the strip's alpha.
    data.Set(ResourceTypeCategory, u"PENS",
             CFields()
                     .Name(u"Pens")
                     .Name(u"PENS_COLOUR")
                     .Number(0)
                     .Name(u"PENS_GREY")
                     .Name(u"PENS_LOW")
                     .Name(u"PENS_ONE")
                     .Number(9));
    // Four pixels shared by two commands make cells two pixels wide: "rt" for 101 and "tb" for
    // 102.
    data.Set(ResourceTypeBitmap, u"PENS_COLOUR", Strip("rttb"));
    data.Set(ResourceTypeBitmap, u"PENS_GREY", Strip("grgb"));
    data.Set(ResourceTypeBitmap, u"PENS_LOW", Strip("rggb"));
    data.Set(ResourceTypeCommandList, u"PENS_ONE", CFields().Name(u"One").Word(101));
    // The second list is stored under the number 9, matching the last field of the category above.
    data.Set(ResourceTypeCommandList, u"#9", CFields().Name(u"Two").Word(102));

    // Stored under "#7", the key that the numeric entry in the categories list resolves to.
    data.Set(ResourceTypeCategory, u"#7",
             CFields()
                     .Name(u"Shapes")
                     .Name(u"SHAPES_COLOUR")
                     .Name(u"SHAPES_MASK")
                     .Number(0)
                     .Name(u"SHAPES_LOW")
                     .Name(u"SHAPES_ALL"));
    data.Set(ResourceTypeBitmap, u"SHAPES_COLOUR", Strip("rbrb"));
    // White marks the transparent pixels: "rbrb" under "KWKK" loses its second pixel and gives
    // "r." and "rb".
    data.Set(ResourceTypeBitmap, u"SHAPES_MASK", Strip("KWKK"));
    data.Set(ResourceTypeBitmap, u"SHAPES_LOW", Strip("gbbg"));
    data.Set(ResourceTypeCommandList, u"SHAPES_ALL", CFields().Name(u"All").Word(201).Word(202));
    return data;
}

// The pictures of a list, a character per pixel (r, b, "." for transparent,
// ? for anything else) and "|" after each picture.
std::string Pictures(HIMAGELIST list) {
    std::string text;
    for (int i = 0; i < ImageList_GetImageCount(list); i++) {
        const QImage picture = Tesk::GetImageListImage(list, i);
        for (int y = 0; y < picture.height(); y++) {
            for (int x = 0; x < picture.width(); x++) {
                const QRgb pixel = picture.pixel(x, y);
                // Transparency is tested before colour, since a fully transparent pixel may hold
                // any colour. The mask then drops the alpha bits from both sides of the
                // comparison.
                text += qAlpha(pixel) == 0                                   ? '.'
                        : (pixel & RGB_MASK) == (qRgb(200, 0, 0) & RGB_MASK) ? 'r'
                        : (pixel & RGB_MASK) == (qRgb(0, 0, 200) & RGB_MASK) ? 'b'
                                                                             : '?';
            }
        }
        text += '|';
    }
    return text;
}

std::vector<int> Ids(const CCategory& category) {
    std::vector<int> ids;
    for (int i = 0; i < category.GetCommandCount(); i++) {
        // Image indexes run on across a category's lists, so command i uses cell i of the strip:
        // 101 has image 0, and 102, from the second list, has image 1.
        EXPECT_EQ(category.GetCommand(i).GetImageIndex(), i);
        ids.push_back(category.GetCommand(i).GetId());
    }
    return ids;
}

std::u16string Text(const CUnicodeString& text) { return std::u16string(text.View()); }

// The source name and line of the internal error the action raises; an
// empty name when it raises none.
std::pair<std::u16string, int> InternalError(const std::function<void()>& action) {
    try {
        action();
    } catch (OxObj::CInternalError* error) {
        // Name and line are copied out before the error is deleted, as they are read from the
        // error object.
        std::pair<std::u16string, int> where = {Text(error->SourceName()), error->Line()};
        error->Delete();
        return where;
    }
    // Gives an empty name and 0, so a case that expects a source fails when nothing is raised.
    return {};
}

} // namespace

TEST(CommandSetsTest, FamilyGivesCategoriesCommandsAndImageLists) {
    const CResourceData data = Family();
    CCategories family(u"FAMILY");
    family.Load(data);
    // Stops the test here on a wrong count, before categories are fetched by index.
    ASSERT_EQ(family.GetCount(), 2);

    const CCategory& pens = family.GetCategory(0);
    EXPECT_EQ(Text(pens.GetName()), u"Pens");
    // The two lists are joined in the order in which the category names them.
    EXPECT_EQ(Ids(pens), (std::vector<int>{101, 102}));
    EXPECT_EQ(pens.GetCommand(1).GetFlags(), 0);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(pens.GetNormalImageList(), &cx, &cy));
    // A strip four pixels wide divided by two commands.
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 1);
    // The alpha strip keeps its transparency; the grey strip's button grey is
    // mapped to the button face and masked, the low-colour strip's is masked.
    EXPECT_EQ(Pictures(pens.GetNormalImageList()), "r.|.b|");
    // "grgb" splits into "gr" and "gb", and the grey pixel of each cell turns transparent.
    EXPECT_EQ(Pictures(pens.GetDisabledImageList()), ".r|.b|");
    EXPECT_EQ(Pictures(pens.GetLowColourImageList()), "r.|.b|");

    const CCategory& shapes = family.GetCategory(1);
    EXPECT_EQ(Text(shapes.GetName()), u"Shapes");
    // The category remembers that it was reached by number, although its display name is text.
    EXPECT_TRUE(shapes.GetResourceName().IsId());
    EXPECT_EQ(Ids(shapes), (std::vector<int>{201, 202}));
    EXPECT_EQ(Pictures(shapes.GetNormalImageList()), "r.|rb|");
    // A zero in the grey strip field leaves no list at all, not an empty one.
    EXPECT_EQ(shapes.GetDisabledImageList(), nullptr);
    // "gbbg" splits into "gb" and "bg", with grey read as transparent.
    EXPECT_EQ(Pictures(shapes.GetLowColourImageList()), ".b|b.|");
}

TEST(CommandSetsTest, CommandListKeepsSeparators) {
    CResourceData data;
    // A zero word is a separator and does not end the list; the trailing one is kept as well.
    data.Set(ResourceTypeCommandList, u"BAR", CFields().Name(u"Bar").Word(5).Word(0).Word(6).Word(0));
    data.Set(ResourceTypeCommandList, u"NAMELESS", CFields().Name(u""));
    const CCommandsSet bar(u"BAR", data);
    EXPECT_EQ(Text(bar.GetName()), u"Bar");
    EXPECT_EQ(bar.GetIds(), (std::vector<int>{5, 0, 6, 0}));
    EXPECT_TRUE(CCommandsSet(u"NAMELESS", data).GetIds().empty());
    // A null name gives an empty set without asking the source, which would raise an error for the
    // key "#0".
    EXPECT_TRUE(CCommandsSet(nullptr, data).GetIds().empty());
}

TEST(CommandSetsTest, MalformedResourcesAreInternalErrors) {
    struct Case {
        const char* what;
        std::function<void(CResourceData&)> change;
        // Where the error must come from; this shows which check caught the bad data and not
        // merely that something failed.
        const char16_t* source;
        int line; // 0: any line of the source
    };
    // Each entry damages an otherwise valid family. Where a position is given it is matched
    // exactly, so moving a check within its source means updating the entry here.
    const Case cases[] = {
            {"empty categories list", [](CResourceData& d) { d.Set(ResourceTypeCategoriesList, u"FAMILY", TBytes()); },
             u"Categories", 41},
            {"categories list field cut short",
             [](CResourceData& d) {
                 // The marker for a number comes last, with no number word behind it.
                 d.Set(ResourceTypeCategoriesList, u"FAMILY", CFields().Name(u"PENS").Word(0xFFFF));
             },
             u"ResourceHelpers", 0},
            {"empty category", [](CResourceData& d) { d.Set(ResourceTypeCategory, u"PENS", TBytes()); }, u"Category",
             96},
            {"category ends before its strips",
             [](CResourceData& d) {
                 // The data stops after the mask field, so the read of the grey strip runs past
                 // the end.
                 d.Set(ResourceTypeCategory, u"PENS", CFields().Name(u"Pens").Name(u"PENS_COLOUR").Number(0));
             },
             u"ResourceHelpers", 0},
            {"alpha strip not a multiple of the commands",
             [](CResourceData& d) { d.Set(ResourceTypeBitmap, u"PENS_COLOUR", Strip("rttbr")); }, u"Category", 26},
            {"category without commands",
             [](CResourceData& d) {
                 // The strips are complete but no list follows, leaving zero commands to divide
                 // the strip by. The error is expected from the same place as for a strip of
                 // uneven width.
                 d.Set(ResourceTypeCategory, u"PENS",
                       CFields().Name(u"Pens").Name(u"PENS_COLOUR").Number(0).Name(u"PENS_GREY").Name(u"PENS_LOW"));
             },
             u"Category", 26},
            {"mask of another size", [](CResourceData& d) { d.Set(ResourceTypeBitmap, u"SHAPES_MASK", Strip("KWK")); },
             u"Category", 25},
            {"masked strip not a multiple of the commands",
             [](CResourceData& d) {
                 // Colour and mask are both three pixels wide, so the size comparison passes and
                 // the later check is reached: three pixels cannot be shared by two commands.
                 d.Set(ResourceTypeBitmap, u"SHAPES_COLOUR", Strip("rbr"));
                 d.Set(ResourceTypeBitmap, u"SHAPES_MASK", Strip("KWK"));
             },
             u"Category", 39},
            {"grey strip not a multiple of the commands",
             [](CResourceData& d) { d.Set(ResourceTypeBitmap, u"PENS_GREY", Strip("grg")); }, u"Category", 53},
            {"low-colour strip not a multiple of the commands",
             [](CResourceData& d) { d.Set(ResourceTypeBitmap, u"SHAPES_LOW", Strip("gbbgg")); }, u"Category", 66},
            {"strip that is no picture",
             [](CResourceData& d) {
                 d.Set(ResourceTypeBitmap, u"PENS_LOW", TBytes{'j', 'u', 'n', 'k'});
             },
             u"Category", 0},
            {"odd byte after a list's name",
             [](CResourceData& d) {
                 // The extra byte leaves half a word after the command 101.
                 d.Set(ResourceTypeCommandList, u"PENS_ONE", CFields().Name(u"One").Word(101).Byte(0));
             },
             u"CommandsSet", 54},
            {"empty command list", [](CResourceData& d) { d.Set(ResourceTypeCommandList, u"PENS_ONE", TBytes()); },
             u"CommandsSet", 47},
            {"separator in a category's list",
             [](CResourceData& d) { d.Set(ResourceTypeCommandList, u"PENS_ONE", CFields().Name(u"One").Word(0)); },
             u"Category", 0},
            {"missing command list",
             [](CResourceData& d) {
                 // Repeats the valid category except for its last reference, which names a list
                 // that the source does not hold.
                 d.Set(ResourceTypeCategory, u"PENS",
                       CFields()
                               .Name(u"Pens")
                               .Name(u"PENS_COLOUR")
                               .Number(0)
                               .Name(u"PENS_GREY")
                               .Name(u"PENS_LOW")
                               .Name(u"PENS_THREE"));
             },
             u"CommandSetsTests", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh family for each case keeps one case's damage out of the next.
        CResourceData data = Family();
        c.change(data);
        CCategories family(u"FAMILY");
        // Construction stays outside the action, so the reported error comes from loading.
        const auto [source, line] = InternalError([&] { family.Load(data); });
        EXPECT_EQ(source, c.source);
        if (c.line != 0) {
            EXPECT_EQ(line, c.line);
        }
    }
    // A null name is already refused by the constructor; nothing is loaded here.
    EXPECT_EQ(InternalError([] { CCategories family(nullptr); }).first, u"Categories");
    EXPECT_EQ(InternalError([] { CCategory category{CResourceName(nullptr)}; }).first, u"Category");
}

namespace {

using ProgramCommandSetsTest = AppTest::CProgramResourceModulesTest;

// Every picture of the list shows its cell: an opaque square inside a
// transparent margin of an eighth of the side (at least a pixel).
void ExpectCellPictures(HIMAGELIST list, int count, int side) {
    // A fatal failure leaves this helper only, and the calling test goes on with its next list.
    ASSERT_EQ(ImageList_GetImageCount(list), count);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, side);
    EXPECT_EQ(cy, side);
    // Sides of 24, 12 and 16 pixels give margins of 3, 1 and 2.
    const int margin = std::max(1, side / 8);
    for (int i = 0; i < count; i++) {
        const QImage picture = Tesk::GetImageListImage(list, i);
        int opaque = 0;
        for (int y = margin; y < side - margin; y++) {
            for (int x = margin; x < side - margin; x++) {
                opaque += qAlpha(picture.pixel(x, y)) == 255 ? 1 : 0;
            }
        }
        // The inner square must be wholly opaque: for a side of 24 that is 18 by 18, or 324
        // pixels.
        EXPECT_EQ(opaque, (side - 2 * margin) * (side - 2 * margin)) << i;
        // Two opposite corners stand for the margin; its other pixels are not examined.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << i;
        EXPECT_EQ(qAlpha(picture.pixel(side - 1, side - 1)), 0) << i;
    }
}

} // namespace

TEST_F(ProgramCommandSetsTest, FamiliesOfTheLanguageNeutralModule) {
    struct Case {
        const char16_t* family;
        int commands;
        int side;
        // The leading commands, compared in order; the total is checked separately through the
        // command count.
        std::vector<int> firstIds;
    };
    const Case cases[] = {
            {u"IDR_CV_MENU", 37, 24, {40000, 40001, 40002}},
            {u"IDR_CV_VIEWS", 14, 12, {40030, 40018, 40019}},
            {u"IDR_CV_FONT", 7, 16, {40451, 40452, 40453, 40457}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family, c.family + std::char_traits<char16_t>::length(c.family)));
        CCategories family(c.family);
        // Without a source argument the data comes from the program's modules, which the fixture
        // provides.
        family.Load();
        ASSERT_EQ(family.GetCount(), 1);
        const CCategory& category = family.GetCategory(0);
        EXPECT_EQ(Text(category.GetName()), c.family);
        // Has to hold before commands are fetched by index in the loop below.
        ASSERT_EQ(category.GetCommandCount(), c.commands);
        for (size_t i = 0; i < c.firstIds.size(); i++) {
            EXPECT_EQ(category.GetCommand(static_cast<int>(i)).GetId(), c.firstIds[i]);
        }
        ExpectCellPictures(category.GetNormalImageList(), c.commands, c.side);
        ExpectCellPictures(category.GetDisabledImageList(), c.commands, c.side);
        ExpectCellPictures(category.GetLowColourImageList(), c.commands, c.side);
    }

    CCategories font(u"IDR_CV_FONT");
    font.Load();
    const CCommand& bold = font.GetCategory(0).GetCommand(0);
    EXPECT_EQ(Text(bold.GetCaption()), u"Bold");
    EXPECT_EQ(Text(bold.GetTooltip()), u"Change Text Formatting to Bold");
    EXPECT_EQ(Text(bold.GetDescription()), u"");

    const CCommandsSet area(u"IDR_CV_SELECT_AREA");
    // The zeros are separators kept in their places between groups of commands.
    EXPECT_EQ(area.GetIds(), (std::vector<int>{40002, 40010, 40011, 0, 40004, 40005, 40006, 0, 40003, 40007, 0, 40497,
                                               40498, 0, 40033}));
}

TEST_F(ProgramCommandSetsTest, NumberFieldNameIsItsStringResource) {
    CResourceData data = Family();
    // The name field holds a string number, while the plain word after it is the list's one
    // command. The list comes from the data built here, but the string comes from the program's
    // modules, hence the fixture.
    data.Set(ResourceTypeCommandList, u"UNDO", CFields().Number(40000).Word(40000));
    // The leading line break is part of the expected name, so the string is not split or trimmed.
    EXPECT_EQ(Text(CCommandsSet(u"UNDO", data).GetName()), u"\nUndo");
}
