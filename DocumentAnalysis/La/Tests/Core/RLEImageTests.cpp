/*
 * Checks the reference-counted run-length image: the room it reserves, its transposition, and the
 * way its filters split a shared image before changing it. ImageOf packs lists of start and end
 * pairs into an image, one terminator after each row, and RowsOf unpacks an image into the same
 * lists, so results are compared as plain values. The last test covers the errors raised for
 * negative limits and for an empty pointer.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/RunLength/RLEImage.h"

namespace {

using Row = std::vector<std::pair<int, int>>;

OxObj::CPtr<CRLEImageData> ImageOf(int width, const std::vector<Row>& rows) {
    OxObj::CPtr<CRLEImageData> image = CRLEImageData::CreateForSize(width, static_cast<int>(rows.size()));
    RLELine::CRun* words = image->Rows();
    for (const Row& row : rows) {
        for (const auto& run : row) {
            *words++ = RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)};
        }
        *words++ = RLELine::Terminator;
    }
    return image;
}

std::vector<Row> RowsOf(const CRLEImageData& image) {
    std::vector<Row> rows(image.Height());
    const RLELine::CRun* words = image.Rows();
    for (Row& row : rows) {
        for (; !words->IsTerminator(); words++) {
            row.emplace_back(words->start, words->End());
        }
        words++;
    }
    return rows;
}

} // namespace

TEST(RLEImage, CreationReservesTheLargestRowsAndALeadingTerminator) {
    const OxObj::CPtr<CRLEImageData> image = CRLEImageData::CreateForSize(7, 4);
    // A row 7 wide holds at most four separate runs, at columns 0, 2, 4 and 6. With its terminator
    // that is 5 words a row, and the leading terminator is not part of this size.
    EXPECT_EQ(image->DataSize(), 4 * 5);
    EXPECT_EQ(image->Width(), 7);
    EXPECT_EQ(image->Height(), 4);
    EXPECT_EQ(image->GetReferenceCount(), 1);
    EXPECT_TRUE(image->Rows()[-1].IsTerminator());
}

TEST(RLEImage, TransposeTurnsColumnsIntoRows) {
    const OxObj::CPtr<CRLEImageData> image = ImageOf(3, {{{0, 3}}, {{1, 2}}});
    const OxObj::CPtr<CRLEImageData> transposed = CRLEImageData::Transpose(image);
    EXPECT_EQ(transposed->Width(), 2);
    EXPECT_EQ(transposed->Height(), 3);
    EXPECT_EQ(RowsOf(*transposed), std::vector<Row>({{{0, 1}}, {{0, 2}}, {{0, 1}}}));
    EXPECT_EQ(RowsOf(*image), std::vector<Row>({{{0, 3}}, {{1, 2}}}));
    const OxObj::CPtr<CRLEImageData> back = CRLEImageData::Transpose(transposed);
    EXPECT_EQ(RowsOf(*back), RowsOf(*image));

    // Column 0 is black in rows 0 and 2 only, so it becomes a row of two runs, {0, 1} and {2, 3}.
    // The empty middle row is what splits them.
    const OxObj::CPtr<CRLEImageData> gaps = ImageOf(4, {{{0, 1}, {2, 4}}, {}, {{0, 4}}});
    EXPECT_EQ(RowsOf(*CRLEImageData::Transpose(gaps)),
              std::vector<Row>({{{0, 1}, {2, 3}}, {{2, 3}}, {{0, 1}, {2, 3}}, {{0, 1}, {2, 3}}}));
}

TEST(RLEImage, FiltersChangeOnlyTheCallersCopy) {
    OxObj::CPtr<CRLEImageData> mine = ImageOf(10, {{{0, 2}, {4, 7}}, {{1, 2}, {3, 9}}});
    const OxObj::CPtr<CRLEImageData> theirs = mine;
    // The limit is inclusive: {0, 2} has length 2 and goes, {4, 7} has length 3 and stays.
    CRLEImageData::RemoveShortRuns(mine, 2);
    EXPECT_NE(mine.Get(), theirs.Get());
    EXPECT_EQ(RowsOf(*mine), std::vector<Row>({{{4, 7}}, {{3, 9}}}));
    EXPECT_EQ(RowsOf(*theirs), std::vector<Row>({{{0, 2}, {4, 7}}, {{1, 2}, {3, 9}}}));
    EXPECT_EQ(theirs->GetReferenceCount(), 1);
    // The first filter left mine as the only holder of its image, so the next filter must work on
    // that same object instead of a copy.
    CRLEImageData* alone = mine.Get();
    CRLEImageData::CloseGaps(mine, 1);
    EXPECT_EQ(mine.Get(), alone);
    OxObj::CPtr<CRLEImageData> other = theirs;
    CRLEImageData::CloseGaps(other, 2);
    EXPECT_EQ(RowsOf(*other), std::vector<Row>({{{0, 7}}, {{1, 9}}}));
}

TEST(RLEImage, BadArgumentsAreInternalErrors) {
    OxObj::CPtr<CRLEImageData> image = ImageOf(4, {{{0, 1}}});
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImageData::RemoveShortRuns(image, -1); }), "RLEImage");
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImageData::CloseGaps(image, -1); }), "RLEImage");
    // An empty pointer is reported by a different source, "Object", than the bad limits above.
    OxObj::CPtr<CRLEImageData> empty;
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImageData::Unshare(empty); }), "Object");
}
