/*
 * Checks the storage of run-length image rows, which are packed into chunks of words and closed by
 * the terminator {32767, -1}. Rows are appended from the top, and a body is valid once its rows
 * are filled with ordered, separate runs inside the width. A shared body is replaced rather than
 * overwritten when a writable one is requested.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/RunLength/RLEImageBody.h"

TEST(RLEImageBody, ChunkSizeFromImageSize) {
    struct Case {
        int width;
        int height;
        int requested;
        int expected;
    };
    // A row of width 10 needs at most 5 runs and a terminator, so ten rows and a leading
    // terminator make 61 words. Larger images add one such longest row to the chunk. A requested
    // size gains one word and is capped at 0xFFFF.
    const Case cases[] = {
            {10, 10, -1, 61},              // the whole image fits one small chunk
            {1000, 1000, -1, 501 + 16383}, // a 32nd of the image, at least 16383 words
            {2000, 2000, -1, 1001 + 62562},
            {2480, 3508, -1, 1241 + 0xFFFF}, // an A4 page at 300 dpi
            {10, 10, 5, 6},
            {10, 10, 70000, 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRLEImageBody(c.width, c.height, c.requested).ChunkSize(), c.expected) << c.width;
    }
}

TEST(RLEImageBody, RowsShareTerminatorsAndSpillIntoNewChunks) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(20, 3, 5));
    const RLELine::CRun first[] = {{0, 3}, {5, 8}, {32767, -1}};
    const RLELine::CRun second[] = {{1, 2}, {32767, -1}};
    const RLELine::CRun empty[] = {{32767, -1}};
    body->AppendRow(first);
    body->AppendRow(second);
    body->AppendRow(empty);
    // Chunks of 6 words: the leading terminator and the first row take 4; the second
    // row needs 2 more words and so fits behind it, sharing the terminator.
    EXPECT_EQ(body->RowStart(1), body->RowEnd(0));
    // The third row's lone terminator no longer fits into the six words, so it opens the second
    // chunk.
    EXPECT_EQ(body->ChunkCount(), 2);
    EXPECT_TRUE(body->IsValid());
    EXPECT_TRUE(IsValidBody(body));
    EXPECT_TRUE(IsValidBody(OxObj::CPtr<CRLEImageBody>()));
}

TEST(RLEImageBody, InvalidBodies) {
    // Run ends are exclusive, so {0, 5} and {5, 9} leave no gap and would have to be a single run.
    const RLELine::CRun touching[] = {{0, 5}, {5, 9}, {32767, -1}};
    const RLELine::CRun emptyRun[] = {{5, 5}, {32767, -1}};
    const RLELine::CRun beyondWidth[] = {{5, 21}, {32767, -1}};
    for (const RLELine::CRun* row : {touching, emptyRun, beyondWidth}) {
        CRLEImageBody body(20, 1);
        body.AppendRow(row);
        EXPECT_FALSE(body.IsValid());
    }
    CRLEImageBody unfilled(20, 2);
    EXPECT_FALSE(unfilled.IsValid());
    // A width of 32767 equals the terminator's start value, so even an empty row leaves this body
    // invalid.
    CRLEImageBody tooWide(32767, 1);
    const RLELine::CRun empty[] = {{32767, -1}};
    tooWide.AppendRow(empty);
    EXPECT_FALSE(tooWide.IsValid());
    EXPECT_NE(InternalErrorSourceOf([&] { tooWide.AllocRow(1); }), "");
}

TEST(RLEImageBody, WritableBodyIsReusedOnlyWhenUnshared) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(20, 1));
    const RLELine::CRun row[] = {{2, 4}, {32767, -1}};
    body->AppendRow(row);
    OxObj::CPtr<CRLEImageBody> shared = body;
    OxObj::CPtr<CRLEImageBody> copy = GetWritableBody(body);
    EXPECT_NE(copy.Get(), body.Get());
    EXPECT_EQ(copy->Width(), 20);
    EXPECT_EQ(body->RowsFilled(), 1);
    // This leaves body as the sole owner, so its storage can be reused. Its filled rows drop to 0,
    // and the caller must append the rows again.
    shared.Release();
    OxObj::CPtr<CRLEImageBody> reused = GetWritableBody(body);
    EXPECT_EQ(reused.Get(), body.Get());
    EXPECT_EQ(reused->RowsFilled(), 0);
}
