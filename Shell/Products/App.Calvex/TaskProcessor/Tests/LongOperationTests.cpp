/*
 * Checks the stack of CLongOperation objects: which is innermost, which holds a wait cursor, and
 * how one that suppresses the cursor affects those inside it. A zero delay starts an operation on
 * construction, and leaving its scope ends it.
 */
#include "TaskProcessor/Source/LongOperation.h"

#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"

namespace {

using TaskProcessorTest::RaisesInternalError;

class LongOperationTest : public TaskProcessorTest::CWindowTest {};

TEST_F(LongOperationTest, NestedOperationsEachMakeAWaitCursorUnlessSuppressed) {
    {
        CLongOperation outer(OxObj::CUnicodeString(), true, 0);
        CLongOperation inner(OxObj::CUnicodeString(), true, 0);
        EXPECT_TRUE(outer.HasWaitCursor());
        EXPECT_TRUE(inner.HasWaitCursor());
        EXPECT_EQ(CLongOperation::GetInnermost(), &inner);
        {
            CLongOperation quiet(OxObj::CUnicodeString(), false, 0);
            // Passes true yet gets no cursor, because quiet around it passed false. Only quiet
            // counts as suppressing, hence the 1 below.
            CLongOperation insideQuiet(OxObj::CUnicodeString(), true, 0);
            EXPECT_FALSE(quiet.HasWaitCursor());
            EXPECT_FALSE(insideQuiet.HasWaitCursor());
            EXPECT_EQ(CLongOperation::GetSuppressingCount(), 1);
        }
        EXPECT_EQ(CLongOperation::GetSuppressingCount(), 0);
        EXPECT_EQ(CLongOperation::GetInnermost(), &inner);
        EXPECT_TRUE(RaisesInternalError([&] { inner.Start(); }));
    }
    EXPECT_EQ(CLongOperation::GetInnermost(), nullptr);
    EXPECT_FALSE(Tesk::CWaitCursor::IsShown());
}

TEST_F(LongOperationTest, EndingOutOfOrderEmptiesTheStack) {
    CLongOperation first(OxObj::CUnicodeString(), true, 0);
    CLongOperation second(OxObj::CUnicodeString(), true, 0);
    // Ends first while second is still above it, which empties the whole stack. The later
    // second.End() then has to cope with an empty one.
    first.End();
    EXPECT_EQ(CLongOperation::GetInnermost(), nullptr);
    second.End();
    EXPECT_EQ(CLongOperation::GetInnermost(), nullptr);
    // A delayed operation waits for its owner.
    CLongOperation later(OxObj::CUnicodeString(), true, 500);
    EXPECT_FALSE(later.IsRunning());
    later.Start();
    EXPECT_TRUE(later.IsRunning());
}

} // namespace
