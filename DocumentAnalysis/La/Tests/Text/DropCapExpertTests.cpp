/*
 * Pins the ratings that drop cap candidates get from their shape, from supplied words and from
 * letter readings, with expected values between 0 and 1024. Shape cases go through a helper that
 * builds fresh objects and a fresh expert each time, so they share nothing. The last test works on
 * the shared drop cap cache and has to leave it disabled for whatever runs next in the process.
 */
#include <gtest/gtest.h>

#include "Stages/Lines/DropCapExpert.h"
#include "Core/Session/AnalysisCache.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/XTextImageObject.h"
#include "Tests/LineObjectsOf.h"

namespace {

// The array only points at the objects held by the list, so the rating is taken while the list is
// still in scope.
CQuality RateShapes(const std::vector<CRectangularArea>& rects) {
    CImageObjectList owner;
    OxObj::CArray<CImageObject*> objects;
    for (const CRectangularArea& rect : rects) {
        objects.Add(AddWordObject(owner, rect, SureLetter));
    }
    return CDropCapExpert(CDropCapPage(), false).RateDropCapCandidate(objects);
}

} // namespace

TEST(DropCapExpert, SizeRatingByCountAndProportions) {
    struct Case {
        const char* name;
        std::vector<CRectangularArea> rects;
        int expected;
    };
    std::vector<CRectangularArea> ten;
    // Boxes of 10 by 10 with gaps of 2: left edges at 100, 112 and so on up to 208.
    for (int i = 0; i < 10; i++) {
        ten.push_back(CRectangularArea(100 + 12 * i, 100, 110 + 12 * i, 110));
    }
    const Case cases[] = {
            // One run per row and column, height / width 1.
            {"one square letter", {{100, 100, 200, 200}}, 1024},
            {"ten objects", ten, 0},
            // Twice as wide as high.
            {"flat", {{100, 100, 300, 200}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RateShapes(c.rects), c.expected);
    }
}

TEST(DropCapExpert, SuppliedWordsAndEmptyCandidatesRateAtTheMinimum) {
    OxObj::CArray<CImageObject*> none;
    EXPECT_EQ(CDropCapExpert(CDropCapPage(), false).RateDropCapCandidate(none), 0);
    CImageObjectList owner;
    CXTextObject record;
    record.SetRect(CRectangularArea(0, 0, 100, 100), true);
    record.SetDirection(XTD_Normal, true);
    CXTextImageObject* word = CXTextImageObject::Create(record);
    owner.AddLast(word);
    EXPECT_EQ(CDropCapExpert(CDropCapPage(), false).RateLetter(*word), 0);
}

TEST(DropCapExpert, ReadingsRateByConfidenceAndAlphabet) {
    OxObj::CUnicodeSet alphabet(u"ABC");
    auto reading = [](int confidence, const char16_t* text) {
        CLetterReading r;
        r.confidence = confidence;
        r.strings.Add(OxObj::CUnicodeString(text));
        return r;
    };
    struct Case {
        int confidence;
        const char16_t* text;
        int expected;
    };
    // A reading outside the alphabet needs more confidence: Z at 52 gets 347 while A has 512
    // already at 45, yet at 60 both reach 1024.
    const Case cases[] = {{35, u"A", 0}, {45, u"A", 512}, {60, u"A", 1024}, {60, u"Z", 1024}, {52, u"Z", 347}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confidence);
        OxObj::CArray<CLetterReading> readings;
        readings.Add(reading(c.confidence, c.text));
        EXPECT_EQ(CDropCapExpert::RateVariants(readings, alphabet), c.expected);
    }
    OxObj::CArray<CLetterReading> none;
    EXPECT_EQ(CDropCapExpert::RateVariants(none, alphabet), 0);
}

TEST(DropCapExpert, CacheIsEnabledOncePerPass) {
    EnableDropCapCache();
    // Enabling and disabling must alternate: a second call of either kind raises an internal error
    // with the expert as its source.
    EXPECT_EQ(InternalErrorSourceOf([] { EnableDropCapCache(); }), "DropCapExpert");
    DisableAndClearDropCapCache();
    EXPECT_FALSE(GetDropCapCache().IsEnabled());
    EXPECT_EQ(InternalErrorSourceOf([] { DisableAndClearDropCapCache(); }), "DropCapExpert");
}
