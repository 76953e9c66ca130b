// The group check-mark block and the check-mark blocks of its members, over
// the engine host's real group, check-mark blocks and page document.
#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Page/Results/GroupCheckmarkBlock.h"
#include "Core/Session/LAStartup.h"
#include "Core/RunLength/RLEImage.h"

namespace {

// Fills each store as the page preparer would for an area without a
// modified copy: the region, and a binarised view of the page with the
// black pixels of the region only. Records what it was asked.
class CPagePreparer : public IStorePreparer {
public:
    // Keeps its own copy of the picture, because BodyInside reads it again at every Prepare. The
    // 300 given to DrawDocument is the resolution the tests later expect back from
    // CompareBlackCount and GetHorizontalResolution.
    explicit CPagePreparer(const EngineHost::TPicture& picture)
        : picture(picture), document(EngineHost::DrawDocument(0, picture, 300)) {}

    Image::IImageDocument* GetDocument() const override { return document.Get(); }
    // The image argument is only recorded, so a caller may pass null. The store's contents depend
    // on the region alone.
    void Prepare(const Rgn::CRegion& region, Image::IImage* image,
                 const OxObj::CPtr<CImagesAndObjectsStore>& store) override {
        Areas.push_back(region.GetBoundingRect());
        Images.push_back(image);
        store->Region = region;
        store->ImageView = new CImageForAnalysis(document.Get());
        // Only the bounding rectangle counts here: a region made of several rectangles would also
        // show the black pixels lying between them.
        store->ImageView->SetBinarisedImage(BodyInside(region.GetBoundingRect()));
    }

    // One entry per Prepare call, in call order, so an empty list shows that no member was
    // prepared.
    std::vector<OxObj::CRect> Areas;
    std::vector<Image::IImage*> Images;

private:
    EngineHost::TPicture picture;
    OxObj::CPtr<Image::IImageDocument> document;

    // Builds a body of the whole page's size with runs in page coordinates, and leaves pixels
    // outside the area white. For the fixture's picture and the area (0, 0, 4, 4), row 1 becomes
    // the run 1..3 and a terminator, while row 0 is a terminator alone.
    OxObj::CPtr<CRLEImageData> BodyInside(const OxObj::CRect& area) const {
        // The first row sets the width for every row, so the picture needs at least one row and no
        // row may be shorter than the first.
        const int width = static_cast<int>(picture[0].size());
        const int height = static_cast<int>(picture.size());
        OxObj::CPtr<CRLEImageData> body = CRLEImageData::CreateForSize(width, height);
        body->SetWidth(width);
        body->SetHeight(height);
        RLELine::CRun* words = body->Rows();
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const bool black =
                        picture[y][x] == '#' && y >= area.top && y < area.bottom && x >= area.left && x < area.right;
                if (!black) {
                    continue;
                }
                // Runs are half-open: end is the first column that is not black or not in the
                // area.
                int end = x;
                while (end < width && end < area.right && picture[y][end] == '#') {
                    end++;
                }
                *words++ = RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(end)};
                // The loop's own x++ then steps over column end, which is already known to start
                // no run. In "#.##" the first run ends at 1, the scan goes on at 2 and finds the
                // run 2..4.
                x = end;
            }
            *words++ = RLELine::Terminator;
        }
        return body;
    }
};

OxObj::CPtr<ILACheckmarkBlock> Checkmark(const OxObj::CRect& rect) {
    OxObj::CPtr<ILACheckmarkBlock> mark = OxObj::CreateObject<ILACheckmarkBlock>(u"LACheckmarkBlock");
    mark->SetCheckmarkRect(rect);
    return mark;
}

// Three marks side by side over one small picture, put into the group in the order of their boxes.
// Tests that need other parameters change the group or the marks before they create the block.
class GroupCheckmarkBlockTest : public testing::Test {
protected:
    // The right edge is exclusive, so neighbouring boxes share a border but no pixel. Over the
    // picture below they hold 4, 0 and 1 black pixels.
    const OxObj::CRect boxes[3] = {{0, 0, 4, 4}, {4, 0, 8, 4}, {8, 0, 12, 4}};
    OxObj::CPtr<ILAGroupCheckmarkBlock> group = OxObj::CreateObject<ILAGroupCheckmarkBlock>(u"LAGroupCheckmarkBlock");
    // Built from boxes, which must therefore stay declared before this member.
    OxObj::CPtr<ILACheckmarkBlock> marks[3] = {Checkmark(boxes[0]), Checkmark(boxes[1]), Checkmark(boxes[2])};
    CPagePreparer preparer{{
            "............",
            ".##.........",
            ".##.......#.",
            "............",
    }};

    void SetUp() override {
        for (const OxObj::CPtr<ILACheckmarkBlock>& mark : marks) {
            group->AddItem(mark.Get());
        }
        group->SetSelection(1, 1);
    }
};

} // namespace

TEST_F(GroupCheckmarkBlockTest, MembersKeepTheGroupsOrderAndItsAnswers) {
    OxObj::CPtr<CGroupCheckmarkBlock> block = CreateGroupCheckmarkBlock(group.Get(), preparer);
    ASSERT_EQ(block->GetCount(), 3);
    ASSERT_EQ(preparer.Areas.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(preparer.Areas[i], boxes[i]);
        // GetItem hands out the same objects as the list, not copies of them.
        EXPECT_EQ(block->GetItem(i), block->GetCheckmarks()[i].Get());
        // Without a modified copy the image's coordinates are the page's.
        EXPECT_EQ(block->GetItem(i)->GetRect(), boxes[i]);
    }
    // An index the group does not hold answers no member.
    EXPECT_EQ(block->GetItem(-1), nullptr);
    EXPECT_EQ(block->GetItem(3), nullptr);
    EXPECT_EQ(block->GetSelectionMode(), 1);
    EXPECT_EQ(block->GetMaximumChecked(), 1);
}

TEST_F(GroupCheckmarkBlockTest, MembersReadTheBlackPixelsOfTheirOwnArea) {
    OxObj::CPtr<CGroupCheckmarkBlock> block = CreateGroupCheckmarkBlock(group.Get(), preparer);
    EXPECT_EQ(block->GetItem(0)->GetBlackCount(boxes[0]), 4);
    EXPECT_EQ(block->GetItem(1)->GetBlackCount(boxes[1]), 0);
    EXPECT_EQ(block->GetItem(2)->GetBlackCount(boxes[2]), 1);
    // A member sees only its area, even when asked for the whole page.
    EXPECT_EQ(block->GetItem(2)->GetBlackCount(OxObj::CRect(0, 0, 12, 4)), 1);

    OxObj::CArray<Image::CRLEPair> rows;
    int resolution = 0;
    // The rectangle holds exactly four black pixels, so a count equal to the limit passes. The
    // resolution comes back through the last argument.
    EXPECT_TRUE(block->GetItem(0)->CompareBlackCount(OxObj::CRect(1, 1, 3, 3), &rows, 4, resolution));
    EXPECT_EQ(resolution, 300);
    // Two rows relative to the rectangle, each one run and its terminator.
    ASSERT_EQ(rows.Size(), 4);
    // The run stands at columns 1..3 of the page and becomes 0..2 once the rectangle's left edge,
    // 1, is taken off.
    EXPECT_EQ(rows[0].Start, 0);
    EXPECT_EQ(rows[0].End, 2);
    EXPECT_TRUE(rows[1].IsTerminator());
    // One column narrower, the rectangle holds two black pixels, fewer than the limit of 4. The
    // rows may be left out by passing null.
    EXPECT_FALSE(block->GetItem(0)->CompareBlackCount(OxObj::CRect(1, 1, 2, 3), nullptr, 4, resolution));
    // Column 13 lies beyond the 12 columns of the page. The next call fails too, for a rectangle
    // of no width.
    EXPECT_EQ(InternalErrorSourceOf([&] { block->GetItem(0)->GetBlackCount(OxObj::CRect(0, 0, 13, 4)); }), "OMRImage");
    EXPECT_EQ(InternalErrorSourceOf([&] { block->GetItem(0)->GetBlackCount(OxObj::CRect(2, 0, 2, 4)); }), "OMRImage");
}

TEST_F(GroupCheckmarkBlockTest, FinishWritesWhatTheRecogniserRead) {
    OxObj::CPtr<CGroupCheckmarkBlock> block = CreateGroupCheckmarkBlock(group.Get(), preparer);
    ICheckmarkBlock* ticked = block->GetItem(0);
    ticked->SetState(1);
    ticked->SetFlag(0);
    // State 3 is refused from the recogniser, although Finish itself writes it for a mark that was
    // not read. The refused call leaves the earlier state 1 in place.
    EXPECT_EQ(InternalErrorSourceOf([&] { ticked->SetState(3); }), "CheckmarkBlock");
    block->GetItem(2)->SetState(2);
    block->Finish();

    EXPECT_EQ(group->GetStatus(), 2);
    EXPECT_EQ(marks[0]->GetCheckState(), 1);
    EXPECT_EQ(marks[0]->GetFlag(), 0);
    EXPECT_EQ(marks[2]->GetCheckState(), 2);
    // Not read: the caller's block gets the state 3 and the untouched flag 1.
    EXPECT_EQ(marks[1]->GetCheckState(), 3);
    EXPECT_EQ(marks[1]->GetFlag(), 1);
    for (const OxObj::CPtr<ILACheckmarkBlock>& mark : marks) {
        EXPECT_EQ(mark->GetStatus(), 2);
    }
}

TEST_F(GroupCheckmarkBlockTest, PassThroughMarksRefuseValueAndObject) {
    // With zeros in the first two places the mark still gives its value, 7, and takes an object.
    // With 5 and 6 there, both are refused.
    marks[1]->SetPassThrough(0, 0, 7);
    marks[2]->SetPassThrough(5, 6, 7);
    OxObj::CPtr<CGroupCheckmarkBlock> block = CreateGroupCheckmarkBlock(group.Get(), preparer);
    EXPECT_EQ(block->GetItem(1)->GetValue(), 7);
    OxObj::CPtr<ILACheckmarkBlock> object = Checkmark(boxes[0]);
    block->GetItem(1)->PassObject(object.Get());
    // The object reaches the caller's mark at once, without Finish.
    EXPECT_EQ(marks[1]->GetObject(), object.Get());

    ICheckmarkBlock* passThrough = block->GetItem(2);
    EXPECT_EQ(passThrough->GetFirstPassThrough(), 5);
    EXPECT_EQ(passThrough->GetSecondPassThrough(), 6);
    EXPECT_EQ(InternalErrorSourceOf([&] { passThrough->GetValue(); }), "CheckmarkBlock");
    EXPECT_EQ(InternalErrorSourceOf([&] { passThrough->PassObject(object.Get()); }), "CheckmarkBlock");
    EXPECT_EQ(marks[2]->GetObject(), nullptr);
}

TEST_F(GroupCheckmarkBlockTest, AGroupWithInvalidParametersIsAUserErrorAndBuildsNothing) {
    group->SetSelection(1, -1);
    try {
        CreateGroupCheckmarkBlock(group.Get(), preparer);
        ADD_FAILURE() << "no error";
    } catch (OxObj::CCheckException* exception) {
        // Compared by address: it must be that very error object, not one that merely looks like
        // it.
        EXPECT_EQ(&exception->GetError(), &ErrNotValidGroupCheckmarkBlockParams());
        exception->Delete();
    }
    // The parameters are checked before any member is prepared.
    EXPECT_TRUE(preparer.Areas.empty());
}

TEST(GroupCheckmarkBlock, AnEmptyGroupIsStillMarkedDone) {
    OxObj::CPtr<ILAGroupCheckmarkBlock> group = OxObj::CreateObject<ILAGroupCheckmarkBlock>(u"LAGroupCheckmarkBlock");
    CPagePreparer preparer({"...."});
    OxObj::CPtr<CGroupCheckmarkBlock> block = CreateGroupCheckmarkBlock(group.Get(), preparer);
    EXPECT_EQ(block->GetCount(), 0);
    block->Finish();
    EXPECT_EQ(group->GetStatus(), 2);
}

TEST(CheckmarkBlock, TheRectangleIsTakenIntoTheAnalysedImage) {
    OxObj::CPtr<Image::IImageDocument> document = EngineHost::DrawDocument(0, {"............", "............"});
    OxObj::CPtr<Image::ICreateDocumentMode> turn =
            OxObj::CreateObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    // A half turn of the page 12 wide takes columns 0..4 to 12 - 4 .. 12 - 0, which is 8..12. The
    // rows 0..2 fill the whole height and map onto themselves.
    turn->SetRotation(180, 1);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 12, 2)));
    // Once this is set, the store answers with the turned document, so it has to be in place
    // before the block is created and its rectangle converted.
    store->ModifiedDocument = document->CreateModifiedDocument(nullptr, turn.Get(), 0, u"");
    EXPECT_EQ(store->GetImageDocument(), store->ModifiedDocument.Get());

    OxObj::CPtr<ILACheckmarkBlock> mark = Checkmark(OxObj::CRect(0, 0, 4, 2));
    auto* image = new COMRImage(store);
    OxObj::CPtr<CCheckmarkBlock> block = CreateCheckmarkBlock(mark.Get(), image);
    EXPECT_EQ(block->GetRect(), OxObj::CRect(8, 0, 12, 2));
    // RectToPage changes its argument in place, hence the copy.
    OxObj::CRect back = block->GetRect();
    EXPECT_TRUE(image->RectToPage(back));
    EXPECT_EQ(back, OxObj::CRect(0, 0, 4, 2));
}

TEST(OMRImage, RowsOfARectangleAreSizedThenFilled) {
    CPagePreparer preparer({"#.##", "....", ".#.."});
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(preparer.GetDocument(), {0, 0, 4, 3}));
    // Gives the store its region and binarised view, which the image made from it reads below.
    preparer.Prepare(Rgn::CRegion(OxObj::CRect(0, 0, 4, 3)), nullptr, store);
    const COMRImage image(store);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetHorizontalResolution(), 300);

    // The whole image: its rows unchanged.
    const int words = image.GetRows(OxObj::CRect(0, 0, 4, 3), nullptr);
    // Row 0 has two runs and a terminator, row 1 a terminator only, row 2 one run and a
    // terminator: 3 + 1 + 2. A null target only counts, and the filling call must return the same
    // number.
    ASSERT_EQ(words, 6);
    std::vector<RLELine::CRun> rows(words);
    EXPECT_EQ(image.GetRows(OxObj::CRect(0, 0, 4, 3), rows.data()), words);
    const int expected[][2] = {{0, 1}, {2, 4}, {32767, -1}, {32767, -1}, {1, 2}, {32767, -1}};
    for (int i = 0; i < words; i++) {
        EXPECT_EQ(rows[i].start, expected[i][0]) << "word " << i;
        EXPECT_EQ(rows[i].end, expected[i][1]) << "word " << i;
    }
    // A rectangle inside: rows relative to it, runs cut at its edges.
    std::vector<RLELine::CRun> cut(image.GetRows(OxObj::CRect(1, 0, 3, 1), nullptr));
    ASSERT_EQ(cut.size(), 2u);
    image.GetRows(OxObj::CRect(1, 0, 3, 1), cut.data());
    // Of row 0, the run 0..1 lies left of the rectangle and drops out. The run 2..4 is cut at
    // column 3 and shifted by 1, giving 1..2.
    EXPECT_EQ(cut[0].start, 1);
    EXPECT_EQ(cut[0].end, 2);
    // The bounds are checked even when only the size is asked for.
    EXPECT_EQ(InternalErrorSourceOf([&] { image.GetRows(OxObj::CRect(0, 0, 5, 3), nullptr); }), "OMRImage");
    EXPECT_EQ(InternalErrorSourceOf([&] { image.GetRows(OxObj::CRect(0, -1, 4, 3), nullptr); }), "OMRImage");
}
