/*
 * Checks the conversion of lists of inverted zones, black separators and gradient separators into
 * lists of COldImageObject, and the test for single punctuation words. The list tests build a
 * source list with the helpers, convert it with a scale and an optional clip region, and read the
 * target back through OldAt. What makes an object drop out differs by kind: a zone needs pixels in
 * its region, a black separator needs row runs, a gradient separator needs only a non-empty
 * rectangle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Legacy/La7/ImageSourceConversions.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Tests/ComponentStatisticsOf.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Lengths follow the scale and areas its square: at half, a 40 x 10 zone becomes 20 x 5 and its
// 400 pixels become 100.
const OxObj::rational half(1, 2);
const OxObj::rational whole(1, 1);

// Rectangle and region are set independently, which lets a test pair a non-empty rectangle with a
// region that has no pixels.
CInvertedZoneImageObject* Zone(const CRectangularArea& rect, const Rgn::CRegion& region) {
    auto* zone = new CInvertedZoneImageObject();
    zone->SetRect(rect);
    zone->SetRegion(region);
    return zone;
}

// Direction travels only in the flag and is not worked out from the rectangle, so a caller must
// keep the two consistent.
CBlackSeparatorImageObject* BlackSeparator(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                           bool vertical) {
    auto* separator = new CBlackSeparatorImageObject();
    separator->SetRect(rect);
    separator->SetStatistics(statistics);
    separator->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
    return separator;
}

CGradientSeparatorImageObject* GradientSeparator(const CRectangularArea& rect, bool vertical) {
    auto* separator = new CGradientSeparatorImageObject();
    separator->SetRect(rect);
    separator->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
    return separator;
}

// The index must be below the number of children, since the walk does not check for the end; the
// tests assert the count first. The cast is unchecked too, so this is for converted lists, not for
// source lists.
const COldImageObject& OldAt(const CImageObjectList& list, int index) {
    const CImageObject* object = list.First();
    for (int i = 0; i < index; i++) {
        object = CImageObjectList::Next(object);
    }
    return static_cast<const COldImageObject&>(*object);
}

} // namespace

TEST(ImageSourceConversions, InvertedZonesTakeTheirCountsFromTheOutline) {
    CImageObjectList source;
    source.AddLast(Zone(CRectangularArea(10, 20, 50, 30), Rgn::CRegion(OxObj::CRect(10, 20, 50, 30))));
    source.AddLast(Zone(CRectangularArea(0, 0, 8, 8), Rgn::CRegion())); // no pixels: dropped
    CImageObjectList target;
    LA7::ConvertInvertedZones(source, target, nullptr, half);
    ASSERT_EQ(target.NumberOfChildren(), 1);
    const COldImageObject& zone = OldAt(target, 0);
    EXPECT_EQ(zone.Rect(), CRectangularArea(5, 10, 25, 15));
    EXPECT_EQ(zone.ClassBits(), 0u);
    EXPECT_EQ(zone.Statistics().blackPixels, 100); // 400 / 4
    // A solid rectangle has one run in each row and one in each column, so the scaled 20 x 5 zone
    // counts 5 horizontal and 20 vertical runs.
    EXPECT_EQ(zone.Statistics().horizontalRuns, 5);
    EXPECT_EQ(zone.Statistics().verticalRuns, 20);
    EXPECT_EQ(zone.Statistics().maximum, 20);
    EXPECT_EQ(zone.Statistics().flags, 0x10);
    // Conversion leaves the source list intact, including the zone that was dropped from the
    // target.
    EXPECT_EQ(source.NumberOfChildren(), 2);
}

TEST(ImageSourceConversions, BlackSeparatorsKeepTheirStatisticsAndDirection) {
    CImageObjectList source;
    source.AddLast(
            BlackSeparator(CRectangularArea(0, 0, 100, 4), ComponentStatisticsOf(400, 4, 100, 3, 100, 1), false));
    source.AddLast(BlackSeparator(CRectangularArea(0, 10, 4, 90), ComponentStatisticsOf(320, 80, 4, 0, 4), true));
    // Only the second count, the row runs, is zero here; 100 black pixels and a non-empty
    // rectangle do not save the separator.
    source.AddLast(BlackSeparator(CRectangularArea(0, 0, 50, 2), ComponentStatisticsOf(100, 0, 50, 0, 50), false));
    CImageObjectList target;
    LA7::ConvertBlackSeparators(source, target, nullptr, whole);
    ASSERT_EQ(target.NumberOfChildren(), 2); // the one without row runs is dropped
    // ClassBit20 is common to both directions; ClassBit2 marks the horizontal separator and
    // ClassBit3 the vertical one.
    EXPECT_EQ(OldAt(target, 0).ClassBits(), ClassBit20 | ClassBit2);
    EXPECT_EQ(OldAt(target, 0).Statistics().fourthCount, 3);
    EXPECT_EQ(OldAt(target, 0).Statistics().flags, 1);
    EXPECT_EQ(OldAt(target, 1).ClassBits(), ClassBit20 | ClassBit3);
    EXPECT_EQ(OldAt(target, 1).Statistics().blackPixels, 320);
}

TEST(ImageSourceConversions, GradientSeparatorsNeedOnlyARectangle) {
    CImageObjectList source;
    source.AddLast(GradientSeparator(CRectangularArea(0, 0, 100, 2), false));
    // Two pixels wide, it is still one pixel wide at half scale, so it survives the conversion.
    source.AddLast(GradientSeparator(CRectangularArea(40, 0, 42, 100), true));
    source.AddLast(GradientSeparator(CRectangularArea(40, 0, 40, 100), true)); // empty: dropped
    CImageObjectList target;
    LA7::ConvertGradientSeparators(source, target, nullptr, half);
    ASSERT_EQ(target.NumberOfChildren(), 2);
    EXPECT_EQ(OldAt(target, 0).ClassBits(), ClassBit28);
    EXPECT_EQ(OldAt(target, 0).Statistics().blackPixels, 0); // kept without counts
    EXPECT_EQ(OldAt(target, 1).ClassBits(), ClassBit29);
    EXPECT_EQ(OldAt(target, 1).Rect(), CRectangularArea(20, 0, 21, 50));
}

TEST(ImageSourceConversions, ClipRegionSkipsObjectsItDoesNotMeet) {
    CImageObjectList source;
    source.AddLast(GradientSeparator(CRectangularArea(0, 0, 100, 2), false));
    source.AddLast(GradientSeparator(CRectangularArea(0, 50, 100, 52), false));
    // The clip spans rows 40 to 60, so the separator at rows 0 to 2 is skipped and the one at 50
    // to 52 is kept. The scale is whole, so this does not tell whether the clip is in source or
    // target coordinates.
    const Rgn::CRegion clip(OxObj::CRect(0, 40, 100, 60));
    CImageObjectList target;
    LA7::ConvertGradientSeparators(source, target, &clip, whole);
    ASSERT_EQ(target.NumberOfChildren(), 1);
    EXPECT_EQ(OldAt(target, 0).top, 50);
}

TEST(ImageSourceConversions, ObjectsOfAnotherKindAreAnInternalError) {
    CImageObjectList source;
    source.AddLast(GradientSeparator(CRectangularArea(0, 0, 100, 2), false));
    CImageObjectList target;
    // The gradient separator has a valid rectangle, so it is its kind that must raise the error; a
    // converter does not skip foreign objects silently.
    EXPECT_EQ(InternalErrorSourceOf([&] { LA7::ConvertBlackSeparators(source, target, nullptr, whole); }),
              "ImageSourceConversions");
}

TEST(ImageSourceConversions, SinglePunctuationIsOneCharacterOfTheSet) {
    struct Case {
        std::u16string text;
        bool expected;
    };
    // Membership is narrow: the comma, hyphen, em dash and opening quote count, while the colon
    // and the bullet U+2022 do not. "--" fails on length although its character is in the set.
    const Case cases[] = {{u",", true},      {u"-", true},      {u"\u2014", true}, {u"\u201C", true},
                          {u"\u2037", true}, {u"\u2043", true}, {u":", false},     {u"\u2022", false},
                          {u"--", false},    {u"", false},      {u"a", false}};
    for (const Case& c : cases) {
        // The conditional yields an int, so the trace shows the character as a code number, 44 for
        // the comma.
        SCOPED_TRACE(testing::Message() << "length " << c.text.size() << " first " << (c.text.empty() ? 0 : c.text[0]));
        CXTextObject record;
        record.SetRect(CRectangularArea(0, 0, 5, 10), true);
        record.SetDirection(XTD_Normal, true);
        record.SetText(OxObj::CUnicodeString(std::u16string_view(c.text)));
        std::unique_ptr<CXTextImageObject> word(CXTextImageObject::Create(record));
        EXPECT_EQ(LA7::IsSinglePunctuation(*word), c.expected);
    }
    // A word created without a record has no text to test and must give false, not an error.
    std::unique_ptr<CXTextImageObject> noRecord(CXTextImageObject::Create());
    EXPECT_FALSE(LA7::IsSinglePunctuation(*noRecord));
}
