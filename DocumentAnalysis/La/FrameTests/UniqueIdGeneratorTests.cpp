// The unique-id generators: per-kind counters in one process-wide list that
// every analysis session sets back to 0.
#include <climits>

#include "FrameTests/FrameTestSupport.h"
#include "Core/Session/LASession.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

// The smallest object that can stand as the analyzer a session is made for.
class CAnyObject : public OxObj::CObject {};

// Compares nodes by address, so it finds this very generator and not another with an equal
// counter.
bool IsListed(const CUniqueIdGenerator& generator) {
    for (CSelfRegisterListNode* node = CSelfRegisterListNode::First(); node != nullptr; node = node->Next()) {
        if (node == &generator) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(UniqueIdGenerator, EachKindCountsFromZeroOnItsOwn) {
    CUniqueIdGenerator words;
    CUniqueIdGenerator lines;
    EXPECT_EQ(words.GetNextId(), 0);
    EXPECT_EQ(words.GetNextId(), 1);
    EXPECT_EQ(lines.GetNextId(), 0);
    EXPECT_EQ(words.GetNextId(), 2);
}

TEST(UniqueIdGenerator, TheLastPositiveIdIsGivenThenOverflowIsAnInternalError) {
    // The counter holds the next id. INT_MAX - 1 is still handed out, but at INT_MAX the call
    // fails and leaves the counter as it was, so a repeated call fails again instead of wrapping
    // to negative ids.
    int counter = INT_MAX - 1;
    EXPECT_EQ(TakeUniqueId(counter), INT_MAX - 1);
    EXPECT_EQ(counter, INT_MAX);
    EXPECT_EQ(InternalErrorSourceOf([&] { TakeUniqueId(counter); }), "UniqueIdGenerator");
    EXPECT_EQ(counter, INT_MAX);
}

TEST(UniqueIdGenerator, GeneratorsLeaveTheListWhenDestroyed) {
    auto* generator = new CUniqueIdGenerator;
    // New generators go to the head of the list. Once a later one exists, the deletion below
    // removes a node that is not the head, and its neighbours must be joined.
    EXPECT_EQ(CSelfRegisterListNode::First(), generator);
    EXPECT_TRUE(IsListed(*generator));
    CUniqueIdGenerator later;
    delete generator;
    EXPECT_EQ(CSelfRegisterListNode::First(), &later);
    for (CSelfRegisterListNode* node = CSelfRegisterListNode::First(); node != nullptr; node = node->Next()) {
        EXPECT_NE(node, generator);
    }
}

TEST(UniqueIdGenerator, UnlinkingOneNotInTheListIsAnInternalError) {
    CUniqueIdGenerator generator;
    generator.Unlink();
    EXPECT_FALSE(IsListed(generator));
    EXPECT_EQ(InternalErrorSourceOf([&] { generator.Unlink(); }), "SelfRegisterListNode");
}

TEST(UniqueIdGenerator, EverySessionStartsTheIdsAtZero) {
    CUniqueIdGenerator first;
    CUniqueIdGenerator second;
    OxObj::CPtr<CAnyObject> analyzer(new CAnyObject);
    // The first round leaves the counters at 2 and 1, so the second passes only if a new session
    // sets both back to 0.
    for (int call = 0; call < 2; call++) {
        CLASession session(analyzer.Get());
        EXPECT_EQ(first.GetNextId(), 0);
        EXPECT_EQ(first.GetNextId(), 1);
        EXPECT_EQ(second.GetNextId(), 0);
    }
}
