// Writing a run-length image into a new host image document.
#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/ImageServices.h"
#include "Core/Extraction/IndexedRLEImage.h"

TEST(RLEImageDocument, HoldsTheRowsOfTheBody) {
    const EngineHost::TPicture picture = {
            "##....###.",
            "..........",
            ".########.",
    };
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(10, 3));
    // Runs are half-open column ranges: {0, 2} and {6, 9} ink columns 0 to 1 and 6 to 8, the two
    // groups of # in the first string of the picture. Terminator closes the run list of a row.
    const RLELine::CRun row0[] = {{0, 2}, {6, 9}, RLELine::Terminator};
    // A blank row is the terminator alone. It still has to be appended, or the third row would
    // land in its place.
    const RLELine::CRun row1[] = {RLELine::Terminator};
    const RLELine::CRun row2[] = {{1, 9}, RLELine::Terminator};
    body->AppendRow(row0);
    body->AppendRow(row1);
    body->AppendRow(row2);
    const OxObj::CPtr<Image::IImageDocument> document = CRLEImage::ToImageDocument(*body, 200);
    ASSERT_FALSE(document.IsNull());
    EXPECT_EQ(document->GetWidth(), 10);
    EXPECT_EQ(document->GetHeight(), 3);
    EXPECT_EQ(document->GetColorKind(), Image::CK_BlackWhite);
    EXPECT_EQ(document->GetImage()->GetInfo()->GetHorizontalResolution(), 200);
    EXPECT_EQ(EngineHost::PictureOf(document.Get()), picture);
}
