/*
 * Covers the growing wait times, the error codes that count as another process's hold, and the
 * open that retries on them. The open tests hold a file through one CFile and try it through a
 * second, so a single process plays both sides. They use the trace log fixture because the text
 * logged on a failure is part of what they check.
 */
#include <gtest/gtest.h>

#include "OxObj/Exception.h"
#include "OxObj/File.h"
#include "SharedToolset/FileLog.h"
#include "SharedToolset/SharedFileAccess.h"
#include "ToolsetTestSupport.h"
#include "Win/Errors.h"

using OxObj::CUnicodeString;
namespace FileMode = OxObj::FileMode;

TEST(WaitTimeSourceTest, StepsDoubleUpToTheLongestAndWaitsStayInside) {
    CWaitTimeSource waits;
    waits.Init(1000, 100, 4000);
    // Each step doubles the one before until the longest wait caps it: 3200 would become 6400, but
    // stays at 4000 from then on.
    const int steps[] = {100, 200, 400, 800, 1600, 3200, 4000, 4000};
    int previousStep = 100;
    int total = 0;
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(waits.GetCurrentStep(), steps[i]) << i;
        // The exact wait is left open and only its bounds are checked. On the second pass the step
        // is 200, so any wait from 100 to 200 passes; on the first pass both bounds are 100.
        int wait = waits.NextWait();
        if (i == 0) {
            EXPECT_EQ(wait, 100);
        }
        EXPECT_GE(wait, 100);
        EXPECT_LE(wait, previousStep);
        // NextWait has already moved the step on, so this value is the upper bound for the next
        // pass.
        previousStep = waits.GetCurrentStep();
        total += wait;
        EXPECT_EQ(waits.GetWaited(), total);
    }
    EXPECT_TRUE(waits.IsExpired());
    waits.Reset();
    EXPECT_EQ(waits.GetWaited(), 0);
    EXPECT_FALSE(waits.IsExpired());
}

TEST(WaitTimeSourceTest, InvalidBoundsAreInternalErrors) {
    struct Case {
        int total, first, longest;
    };
    // Each case breaks one rule: a negative total, a negative first step, and a longest step of 50
    // below a first step of 100.
    for (Case c : {Case{-1, 0, 0}, Case{0, -1, 0}, Case{10, 100, 50}}) {
        CWaitTimeSource waits;
        EXPECT_TRUE(ToolsetTest::RaisesInternalError([&] { waits.Init(c.total, c.first, c.longest); }))
                << c.total << " " << c.first << " " << c.longest;
    }
}

TEST(SharingConflictTest, CodesOfAnotherProcessesHold) {
    struct Case {
        DWORD code;
        bool conflict;
    };
    // 32 is ERROR_SHARING_VIOLATION and 3 is ERROR_PATH_NOT_FOUND, the two codes that the open
    // tests below run into. Only the first is worth a retry.
    for (Case c : {Case{32, true}, Case{33, true}, Case{108, true}, Case{167, true}, Case{80, true}, Case{2, false},
                   Case{3, false}, Case{5, false}}) {
        EXPECT_EQ(IsSharingConflictCode(c.code), c.conflict) << c.code;
    }
}

using SharedFileAccessTest = ToolsetTest::CTraceLogTest;

TEST_F(SharedFileAccessTest, NoTimeoutTriesOnceAndLogsWithoutTimeoutLine) {
    CUnicodeString path = folder.File("held.bin");
    OxObj::CFile holder;
    holder.Open(path, FileMode::ReadWrite | FileMode::ShareExclusive | FileMode::Create);
    OxObj::CFile second;
    // A total of 0 leaves no time to wait, so there is exactly one attempt.
    CSharedFileAccess access(0, 100, 4000);
    // TryOpen returns a sharing conflict as a code, whereas Open below raises the same conflict as
    // an exception.
    EXPECT_EQ(access.TryOpen(second, path, FileMode::ReadWrite | FileMode::ShareDenyWrite | FileMode::Create, 0x80),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(access.GetAttempts(), 1);
    EXPECT_FALSE(second.IsOpen());
    try {
        access.Open(second, path, FileMode::Read | FileMode::ShareDenyNone, 0x80);
        ADD_FAILURE() << "the open went through";
    } catch (OxObj::CFileException* exception) {
        EXPECT_EQ(exception->ErrorCode(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        exception->Delete();
    }
    std::u16string text = LogText();
    std::u16string expected = u"CSharedFileAccess:: " + std::u16string(path.View()) + u"\r\n\tError code: 32\r\n";
    EXPECT_NE(text.find(expected), std::u16string::npos);
    // With no timeout set none can run out, so the log has only the path and the code.
    EXPECT_EQ(text.find(u"Timeout is elapsed"), std::u16string::npos);
}

TEST_F(SharedFileAccessTest, TimeoutRetriesThenLogsTheTimeout) {
    CUnicodeString path = folder.File("held.bin");
    OxObj::CFile holder;
    holder.Open(path, FileMode::ReadWrite | FileMode::ShareExclusive | FileMode::Create);
    OxObj::CFile second;
    // The first wait of 100 ms fits into the total of 150 ms, so at least a second attempt is made
    // before giving up.
    CSharedFileAccess access(150, 100, 4000);
    try {
        access.Open(second, path, FileMode::Read | FileMode::ShareDenyNone, 0x80);
        ADD_FAILURE() << "the open went through";
    } catch (OxObj::CFileException* exception) {
        exception->Delete();
    }
    EXPECT_GE(access.GetAttempts(), 2);
    EXPECT_NE(LogText().find(u"CSharedFileAccess::Timeout is elapsed.\r\nCSharedFileAccess:: "), std::u16string::npos);
}

TEST_F(SharedFileAccessTest, OtherErrorsAreCriticalAndRaisedAtOnce) {
    CUnicodeString path = folder.File("no such folder/file.bin");
    OxObj::CFile file;
    CSharedFileAccess access(1000, 100, 4000);
    try {
        // Even TryOpen raises here, because a missing folder is not a sharing conflict. The 1000
        // ms allowed for waiting go unused, as the single attempt below shows.
        access.TryOpen(file, path, FileMode::Read | FileMode::ShareDenyNone, 0x80);
        ADD_FAILURE() << "the open went through";
    } catch (OxObj::CFileException* exception) {
        EXPECT_EQ(exception->ErrorCode(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        exception->Delete();
    }
    EXPECT_EQ(access.GetAttempts(), 1);
    EXPECT_NE(LogText().find(u"CSharedFileAccess::Critical exception\r\nCSharedFileAccess:: "), std::u16string::npos);
    EXPECT_NE(LogText().find(u"\tError code: 3\r\n"), std::u16string::npos);
}

TEST_F(SharedFileAccessTest, OpeningAnOpenFileIsAnInternalError) {
    OxObj::CFile file;
    file.Open(folder.File("open.bin"), FileMode::ReadWrite | FileMode::ShareDenyNone | FileMode::Create);
    CSharedFileAccess access(0, 100, 4000);
    // The file object must be closed when it is handed over. other.bin was never created, yet the
    // result is an internal error and not a file error.
    EXPECT_TRUE(ToolsetTest::RaisesInternalError(
            [&] { access.TryOpen(file, folder.File("other.bin"), FileMode::Read | FileMode::ShareDenyNone, 0x80); }));
}
