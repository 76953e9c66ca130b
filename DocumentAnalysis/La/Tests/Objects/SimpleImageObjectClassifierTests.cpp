/*
 * Checks how CSimpleImageObjectClassifier picks one classifier from two flags and forwards its
 * steps to it, then how class bits are read and written and how IsLetterShape and RateDot rate a
 * component. Recording classifiers registered as creators append their steps to the shared list of
 * calls, so a test compares a whole sequence as plain strings. The fixture has to empty that list
 * and register the creators before a test constructs its classifier. The class bit and shape tests
 * need no fixture and call the functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/ComponentStatisticsOf.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"

namespace {

// Kept outside the recorders because the entry for a deletion is read after its recorder is gone.
std::vector<std::string> calls;

// Records the steps it is asked for under the name of its kind.
class CRecordingClassifier : public CImageObjectClassifierBase {
public:
    CRecordingClassifier(const char* name, bool leaves) : name(name), leaves(leaves) {}
    // This entry lets a test see that the classifier object deletes what its creator returned, and
    // that it does so once.
    ~CRecordingClassifier() override { calls.push_back(name + " deleted"); }

    void ClassifyEach(CImageObjectList& objects) override { calls.push_back(name + " each"); }
    void ClassifyInContext(CImageObjectList& objects, const CImageObjectList& neighbours) override {
        calls.push_back(name + " context");
    }
    void CompleteClasses(CImageObjectList& objects) override { calls.push_back(name + " complete"); }
    // The query adds no entry, so an expected list holds only steps, option changes and the
    // deletion.
    bool LeavesUnclassifiedWithoutClass() const override { return leaves; }
    // The entry shows which way the option went: false is recorded as "completes", true as
    // "leaves".
    void SetLeavesUnclassifiedWithoutClass(bool leave) override {
        leaves = leave;
        calls.push_back(name + (leave ? " leaves" : " completes"));
    }

private:
    std::string name;
    bool leaves;
};

// The creators capture nothing, so the starting option of the newer general recorder reaches them
// through this variable. A test that changes it must do so before it constructs the classifier.
bool newerGeneralLeaves = true;

// Restores the creators of every kind after each test.
class SimpleImageObjectClassifierTest : public ::testing::Test {
protected:
    // The creators are registered per kind on the class itself and would outlast a test, so each
    // test starts from the same four recorders, an empty list and the option switched on.
    void SetUp() override {
        calls.clear();
        newerGeneralLeaves = true;
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_General, [](int, int) -> CImageObjectClassifierBase* {
            return new CRecordingClassifier("general", false);
        });
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_GeneralForLA8, [](int, int) -> CImageObjectClassifierBase* {
            return new CRecordingClassifier("newer general", newerGeneralLeaves);
        });
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_CJK, [](int, int) -> CImageObjectClassifierBase* {
            return new CRecordingClassifier("cjk", false);
        });
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_CJKForLA8, [](int, int) -> CImageObjectClassifierBase* {
            return new CRecordingClassifier("newer cjk", false);
        });
    }
    void TearDown() override {
        // The loop runs over the kind values up to SOCK_Count rather than over the four registered
        // above, so a kind added before SOCK_Count is reset as well. A kind whose creator is
        // nullptr has no classifier, so no recorder is carried over into another test.
        for (int kind = 0; kind < SOCK_Count; kind++) {
            CSimpleImageObjectClassifier::RegisterCreator(static_cast<TSimpleObjectClassifierKind>(kind), nullptr);
        }
    }
};

} // namespace

// The two flags select among four kinds. Classify must run the steps in the order each, context,
// complete on the selected recorder alone; an entry from another recorder would break the
// comparison.
TEST_F(SimpleImageObjectClassifierTest, FlagsChooseTheOwnedClassifier) {
    struct Case {
        bool isCJK;
        bool olderGeneration;
        std::vector<std::string> expected;
    };
    // The newer general row has one entry more: its recorder starts with the option on, and "newer
    // general completes" shows it being switched off before the first step runs. The other three
    // recorders start with it off and get no such entry.
    const Case cases[] = {
            {false, true, {"general each", "general context", "general complete", "general deleted"}},
            {true, true, {"cjk each", "cjk context", "cjk complete", "cjk deleted"}},
            {false,
             false,
             {"newer general completes", "newer general each", "newer general context", "newer general complete",
              "newer general deleted"}},
            {true, false, {"newer cjk each", "newer cjk context", "newer cjk complete", "newer cjk deleted"}},
    };
    for (const Case& c : cases) {
        // Without this the entries of the previous row would still stand in front of the new ones.
        calls.clear();
        {
            // The inner block ends the classifier's life before the comparison below; otherwise
            // the "deleted" entry would be absent.
            CSimpleImageObjectClassifier classifier(300, 1, c.isCJK, c.olderGeneration);
            EXPECT_EQ(classifier.IsCJK(), c.isCJK);
            CImageObjectList objects;
            CImageObjectList neighbours;
            classifier.Classify(objects, neighbours);
        }
        EXPECT_EQ(calls, c.expected) << c.isCJK << " " << c.olderGeneration;
    }
}

// The steps are called in another order than Classify uses, which shows that each one forwards
// only itself and none pulls in another. No "deleted" entry is expected because the classifier is
// still alive at the comparison.
TEST_F(SimpleImageObjectClassifierTest, StepsForwardOneByOne) {
    CSimpleImageObjectClassifier classifier(300, 1, false, true);
    CImageObjectList objects;
    CImageObjectList neighbours;
    classifier.CompleteClasses(objects);
    classifier.ClassifyEach(objects);
    classifier.ClassifyInContext(objects, neighbours);
    EXPECT_EQ(calls, (std::vector<std::string>{"general complete", "general each", "general context"}));
}

// The constructor itself must raise the error, since the lambda does nothing but construct. The
// option has to be on when the creator returns the newer general classifier.
TEST_F(SimpleImageObjectClassifierTest, NewerGeneralClassifierWithItsOptionOffIsAnInternalError) {
    newerGeneralLeaves = false;
    EXPECT_EQ(InternalErrorSourceOf([] { CSimpleImageObjectClassifier classifier(300, 1, false, false); }),
              "SimpleImageObjectClassifier");
}

// Construction succeeds without a creator, and the error comes only with the first step. Its
// source is "PtrOwner", the empty owner, not the classifier's own file.
TEST_F(SimpleImageObjectClassifierTest, MissingClassifierIsAnInternalError) {
    CSimpleImageObjectClassifier::RegisterCreator(SOCK_CJK, nullptr);
    CSimpleImageObjectClassifier classifier(300, 1, true, true);
    CImageObjectList objects;
    EXPECT_EQ(InternalErrorSourceOf([&] { classifier.ClassifyEach(objects); }), "PtrOwner");
}

// Plain and non-rectangular simple objects both count as simple, while an anchor object and a null
// pointer do not.
TEST(SimpleImageObjectAccess, ReadsAndWritesTheClassWordOfSimpleObjects) {
    CSimpleImageObject simple;
    EXPECT_TRUE(CImageObjectClassifierBase::IsSimpleImageObject(&simple));
    EXPECT_EQ(int(simple.GetLetterQuality()), 0);
    // The accessor returns a reference into the object, so the assignment changes the object
    // itself and the letter quality read below changes from 0 to 512.
    CImageObjectClassifierBase::GetClassBitsForUpdate(&simple) = ClassBit7 | ClassBit12;
    EXPECT_EQ(std::uint32_t(CImageObjectClassifierBase::GetClassBits(&simple)), ClassBit7 | ClassBit12);
    EXPECT_EQ(int(simple.GetLetterQuality()), 512);
    CNonRectangularSimpleImageObject region;
    EXPECT_TRUE(CImageObjectClassifierBase::IsSimpleImageObject(&region));
    CAnchorImageObject anchor;
    EXPECT_FALSE(CImageObjectClassifierBase::IsSimpleImageObject(&anchor));
    EXPECT_FALSE(CImageObjectClassifierBase::IsSimpleImageObject(nullptr));
}

TEST(IsLetterShape, ShapeTests) {
    struct Case {
        const char* name;
        bool isVertical;
        CRectangularArea rect;
        CComponentStatistics statistics;
        int minimumHeight;
        int threshold;
        int expected;
    };
    // A 16 x 32 component with 40 row runs: ink limits 50 and 1150 pixels.
    const CRectangularArea letter(0, 0, 16, 32);
    // Each failing row spoils one property of the first. Both ink limits are exclusive: 50 and
    // 1150 fail while 51 and 1149 pass. The height of 32 fails only against a minimum of 33. The
    // turned letter swaps the sides of the rectangle and the row and column run counts, 40 and 16,
    // and keeps the full rating.
    const Case cases[] = {
            {"a letter", false, letter, ComponentStatisticsOf(51, 40, 16, 0, 1), 10, 0, 1024},
            {"ink at the sparse limit", false, letter, ComponentStatisticsOf(50, 40, 16, 0, 1), 10, 0, 0},
            {"ink at the dense limit", false, letter, ComponentStatisticsOf(1150, 40, 16, 0, 1), 10, 0, 0},
            {"ink below the dense limit", false, letter, ComponentStatisticsOf(1149, 40, 16, 0, 1), 10, 0, 1024},
            {"lower than the minimum height", false, letter, ComponentStatisticsOf(51, 40, 16, 0, 1), 33, 0, 0},
            {"too few row runs", false, letter, ComponentStatisticsOf(51, 16, 16, 0, 1), 10, 0, 0},
            {"too many column runs", false, letter, ComponentStatisticsOf(51, 40, 48, 0, 1), 10, 0, 0},
            {"long runs for its ink", false, letter, ComponentStatisticsOf(51, 40, 16, 0, 11), 10, 0, 0},
            {"turned letter", true, CRectangularArea(0, 0, 32, 16), ComponentStatisticsOf(51, 16, 40, 0, 1), 10, 0,
             1024},
            {"threshold above the maximum", false, letter, ComponentStatisticsOf(51, 40, 16, 0, 1), 10, 1025, 0},
    };
    for (const Case& c : cases) {
        // A rating below the threshold comes back as 0, so even the best rating of 1024 is lost
        // against 1025.
        EXPECT_EQ(int(IsLetterShape(c.isVertical, c.rect, c.statistics, c.minimumHeight, c.threshold)), c.expected)
                << c.name;
    }
}

TEST(RateDot, DotRatings) {
    struct Case {
        const char* name;
        bool isVertical;
        CRectangularArea rect;
        CComponentStatistics statistics;
        int expected;
    };
    const CRectangularArea dot(0, 0, 8, 8);
    // The fourth statistic is the number of pieces. With the threshold of 512 passed below, one,
    // two and three pieces give 1024, 768 and 512, and four drop to 0. The row with 48 black
    // pixels fills 48 of 64, three quarters.
    const Case cases[] = {
            // Below 3/2 point at 300 dpi (6 pixels) any statistics make a dot.
            {"tiny", false, CRectangularArea(0, 0, 5, 5), ComponentStatisticsOf(1, 99, 99, 99, 0), 1024},
            {"round and full", false, dot, ComponentStatisticsOf(64, 8, 8, 1, 0), 1024},
            {"two pieces", false, dot, ComponentStatisticsOf(64, 8, 8, 2, 0), 768},
            // Three pieces start from 512, which is not below the threshold.
            {"three pieces", false, dot, ComponentStatisticsOf(64, 8, 8, 3, 0), 512},
            {"four pieces", false, dot, ComponentStatisticsOf(64, 8, 8, 4, 0), 0},
            {"five pieces", false, dot, ComponentStatisticsOf(64, 8, 8, 5, 0), 0},
            {"three quarters full", false, dot, ComponentStatisticsOf(48, 8, 8, 1, 0), 853},
            {"a thin line", false, CRectangularArea(0, 0, 2, 40), ComponentStatisticsOf(80, 40, 2, 1, 0), 0},
            {"a thin line read turned", true, CRectangularArea(0, 0, 2, 40), ComponentStatisticsOf(80, 40, 2, 1, 0),
             1024},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(RateDot(c.isVertical, 300, c.rect, c.statistics, CQuality::Level(512))), c.expected) << c.name;
    }
    // A rectangle of zero width is a broken precondition and raises an error; it is not rated 0.
    EXPECT_EQ(InternalErrorSourceOf([] {
                  RateDot(false, 300, CRectangularArea(0, 0, 0, 8), CComponentStatistics(), CQuality::Level(512));
              }),
              "SimpleImageObjectClassifier");
}
