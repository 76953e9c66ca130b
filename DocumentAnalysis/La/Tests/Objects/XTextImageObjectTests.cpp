/*
 * Checks the recognized-word records CXObject and CXTextObject and the image object
 * CXTextImageObject built from them. A record holds coordinates, direction and reference lines,
 * any of which may be unset; Create turns it into an image object that derives its orientation and
 * its bottom and top bounds from them. Absorbing another such object merges the words and the
 * bounds. Broken preconditions are checked by the source name and line of the internal error they
 * raise.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"

namespace {

// The source name and line of the internal error a call raises ("", 0 for none).
std::pair<std::string, int> InternalErrorAt(const std::function<void()>& call) {
    // The error is thrown as a pointer and the catcher has to delete it, so name and line are
    // copied out first. Exceptions of other types pass through.
    try {
        call();
    } catch (OxObj::CInternalError* error) {
        std::pair<std::string, int> place(error->SourceName().ToUtf8(), error->Line());
        error->Delete();
        return place;
    }
    return {"", 0};
}

// An unset reference line is stored with its flag false, in step with the value, so that a test
// can leave out the baseline or the ascender by passing Unset.
CXTextObject Word(const CRectangularArea& rect, int direction, int baseline, int ascender,
                  const char16_t* text = u"word") {
    CXTextObject word;
    word.SetRect(rect, true);
    word.SetDirection(direction, true);
    word.SetBaseline(baseline, baseline != CXObject::Unset);
    word.SetAscender(ascender, ascender != CXObject::Unset);
    word.SetText(text);
    return word;
}

} // namespace

// A rectangle is given only when all four sides are set and in order. Losing the bottom alone
// empties it and opens the record, and a left of 30 beyond a right of 10 empties it too.
TEST(XObject, AnyUnsetCoordinateGivesAnEmptyRectangle) {
    CXObject record;
    record.SetRect(CRectangularArea(10, 20, 30, 40), true);
    EXPECT_EQ(record.GetRect(), CRectangularArea(10, 20, 30, 40));
    EXPECT_TRUE(record.IsClosed());
    record.SetBottom(CXObject::Unset, false);
    EXPECT_TRUE(record.GetRect().IsEmpty());
    EXPECT_FALSE(record.IsClosed());
    CXObject inverted;
    inverted.SetRect(CRectangularArea(30, 20, 10, 40), true);
    EXPECT_TRUE(inverted.GetRect().IsEmpty());
}

TEST(XObject, NegativeCoordinatesOtherThanUnsetAreInternalErrors) {
    struct Case {
        std::function<void(CXObject&)> set;
        int line;
    };
    // The numbers are source lines of the checks inside the setters, which tells apart four errors
    // of the same source. Moving those checks in their file means updating the numbers here.
    const Case cases[] = {
            {[](CXObject& r) { r.SetLeft(-2, true); }, 132},
            {[](CXObject& r) { r.SetTop(-5, true); }, 140},
            {[](CXObject& r) { r.SetRight(-2, true); }, 148},
            {[](CXObject& r) { r.SetBottom(-100, true); }, 156},
    };
    for (const Case& c : cases) {
        CXObject record;
        EXPECT_EQ(InternalErrorAt([&] { c.set(record); }), std::make_pair(std::string("XObject"), c.line));
    }
    CXTextObject word;
    // A direction outside the known values is refused just like a negative line or size.
    EXPECT_EQ(InternalErrorAt([&] { word.SetDirection(5, true); }), std::make_pair(std::string("XTextObject"), 231));
    EXPECT_EQ(InternalErrorAt([&] { word.SetBaseline(-3, true); }), std::make_pair(std::string("XTextObject"), 239));
    EXPECT_EQ(InternalErrorAt([&] { word.SetAscender(-3, true); }), std::make_pair(std::string("XTextObject"), 247));
    EXPECT_EQ(InternalErrorAt([&] { word.SetSize(-3, true); }), std::make_pair(std::string("XTextObject"), 255));
}

// The height is the distance from baseline to ascender line, taken in the sense the direction asks
// for, and -1 when it cannot be told. Normal and up need the baseline at the larger coordinate, 50
// - 30 = 20; upside down and down need it at the smaller. The same 30 and 50 read as normal
// therefore give -1.
TEST(XTextObject, TextHeightFollowsTheDirection) {
    struct Case {
        int direction;
        int baseline;
        int ascender;
        int expected;
    };
    const Case cases[] = {
            {XTD_Normal, 50, 30, 20},
            {XTD_Up, 50, 30, 20},
            // Upside down: the baseline lies above the ascender line.
            {XTD_UpsideDown, 30, 50, 20},
            {XTD_Down, 30, 50, 20},
            {XTD_Normal, 30, 50, -1},
            {XTD_Normal, CXObject::Unset, 30, -1},
            {XTD_Unknown, 50, 30, -1},
    };
    for (const Case& c : cases) {
        // The lines lie outside this small rectangle, which shows that the height does not depend
        // on it.
        EXPECT_EQ(Word(CRectangularArea(0, 0, 10, 10), c.direction, c.baseline, c.ascender).GetTextHeight(), c.expected)
                << c.direction << " " << c.baseline << " " << c.ascender;
    }
}

TEST(XTextImageObject, CreateTransposesWhenDirectionAndWritingModeDiffer) {
    struct Case {
        int direction;
        bool verticalWritingMode;
        bool vertical;
    };
    // The object is vertical when exactly one of two things holds: the direction is up or down, or
    // the writing mode is vertical. Down in vertical mode has both, so they cancel out and the
    // object is horizontal.
    const Case cases[] = {
            {XTD_Normal, false, false}, {XTD_Normal, true, true},       {XTD_Down, false, true},
            {XTD_Down, true, false},    {XTD_UpsideDown, false, false}, {XTD_Up, false, true},
    };
    for (const Case& c : cases) {
        CXTextObject word = Word(CRectangularArea(5, 6, 50, 20), c.direction, CXObject::Unset, CXObject::Unset);
        word.SetVerticalWritingMode(c.verticalWritingMode);
        CImageObjectList list;
        CXTextImageObject* object = CXTextImageObject::Create(word);
        // The list takes over the object, so the test does not delete it.
        list.AddLast(object);
        EXPECT_EQ(object->Kind(), IOK_XText);
        EXPECT_EQ(object->Rect(), CRectangularArea(5, 6, 50, 20));
        EXPECT_EQ(int(object->GetLetterQuality()), CQuality::Maximum);
        EXPECT_EQ(int(object->GetBit15Quality()), CQuality::Minimum);
        EXPECT_EQ(object->IsVertical(), c.vertical) << c.direction << " " << c.verticalWritingMode;
    }
    CXTextObject unknown = Word(CRectangularArea(0, 0, 4, 4), XTD_Unknown, CXObject::Unset, CXObject::Unset);
    // Create is expected to raise before there is anything to delete; the delete only frees the
    // object should it return one.
    EXPECT_EQ(InternalErrorAt([&] { delete CXTextImageObject::Create(unknown); }),
              std::make_pair(std::string("XTextImageObject"), 108));
}

// Created without a word, the object counts as having at most one character, and -1 stands for a
// bound that is not known.
TEST(XTextImageObject, PlaceholderHasNoWordsAndUnsetQuality) {
    CImageObjectList list;
    CXTextImageObject* placeholder = CXTextImageObject::Create();
    list.AddLast(placeholder);
    EXPECT_FALSE(placeholder->Quality().IsSet());
    EXPECT_TRUE(placeholder->HasAtMostOneCharacter());
    EXPECT_EQ(placeholder->GetBottomBound(), -1);
    EXPECT_EQ(placeholder->GetTopBound(), -1);
}

TEST(XTextImageObject, BoundsComeFromTheWordsReferenceLines) {
    struct Case {
        const char* name;
        CRectangularArea rect;
        int direction;
        int baseline;
        int ascender;
        int bottom;
        int top;
    };
    const Case cases[] = {
            {"normal", CRectangularArea(0, 10, 100, 40), XTD_Normal, 35, 15, 35, 15},
            {"upside down swaps the lines", CRectangularArea(0, 10, 100, 40), XTD_UpsideDown, 15, 35, 35, 15},
            {"baseline at the bottom is no bound", CRectangularArea(0, 10, 100, 40), XTD_Normal, 40, 10, -1, -1},
            {"unset lines", CRectangularArea(0, 10, 100, 40), XTD_Normal, CXObject::Unset, CXObject::Unset, -1, -1},
            // Vertical: compared with the right and the left.
            {"read downwards", CRectangularArea(10, 0, 40, 100), XTD_Down, 15, 35, 35, 15},
    };
    for (const Case& c : cases) {
        CImageObjectList list;
        CXTextImageObject* object = CXTextImageObject::Create(Word(c.rect, c.direction, c.baseline, c.ascender));
        list.AddLast(object);
        EXPECT_EQ(object->GetBottomBound(), c.bottom) << c.name;
        EXPECT_EQ(object->GetTopBound(), c.top) << c.name;
    }
}

TEST(XTextImageObject, AbsorbTakesTheWordsAndRecomputesTheBounds) {
    CImageObjectList list;
    CXTextImageObject* first =
            CXTextImageObject::Create(Word(CRectangularArea(0, 10, 50, 40), XTD_Normal, 30, 15, u"a"));
    CXTextImageObject* second =
            CXTextImageObject::Create(Word(CRectangularArea(60, 12, 100, 45), XTD_Normal, 38, 20, u"b"));
    list.AddLast(first);
    list.AddLast(second);
    EXPECT_TRUE(first->HasAtMostOneCharacter());
    // Reading the bound before the merge matters: a value kept from this call would show up as 30
    // instead of 38 below.
    EXPECT_EQ(first->GetBottomBound(), 30);
    // The absorbed object leaves the list and is deleted, so its pointer must not be used from
    // here on.
    first->AbsorbAndDelete(second);
    EXPECT_EQ(list.NumberOfChildren(), 1);
    EXPECT_EQ(first->Rect(), CRectangularArea(0, 10, 100, 45));
    EXPECT_EQ(first->Words().Size(), 2);
    EXPECT_FALSE(first->HasAtMostOneCharacter());
    // Across both words the bottom bound is the larger baseline, 38 of 30 and 38, and the top
    // bound the smaller ascender, 15 of 15 and 20.
    EXPECT_EQ(first->GetBottomBound(), 38);
    EXPECT_EQ(first->GetTopBound(), 15);

    // Passing false gives a copy with the words included; passing true is refused with an internal
    // error, as checked below.
    CImageObject* copy = first->Clone(false);
    list.AddLast(copy);
    EXPECT_EQ(static_cast<CXTextImageObject*>(copy)->Words().Size(), 2);
    EXPECT_EQ(copy->Rect(), first->Rect());
    EXPECT_EQ(InternalErrorAt([&] { delete first->Clone(true); }), std::make_pair(std::string("XTextImageObject"), 50));
    CSimpleImageObject* simple = new CSimpleImageObject();
    list.AddLast(simple);
    // Only another object of the same kind can be absorbed, since a simple object has no words to
    // hand over.
    EXPECT_EQ(InternalErrorAt([&] { first->AbsorbAndDelete(simple); }),
              std::make_pair(std::string("XTextImageObject"), 60));
}
