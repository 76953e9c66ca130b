// The page-image transformation: each transformation starts from the
// untransformed image, and an untransformed page is left alone.
#include "Page/Images/DocumentTransform.h"
#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"

TEST(DocumentTransform, EachTransformationStartsFromTheUntransformedImage) {
    OxObj::CPtr<IAnalysisPage> page = CreateTestPage();
    Image::IImageDocument* original = page->GetImageDocument();
    CDocumentTransform transform(original, nullptr);
    EXPECT_EQ(GetImageColorType(original), 0);
    // No transformation has been set yet, so the page must keep the very same document object.
    transform.ApplyToPage(page);
    EXPECT_EQ(page->GetImageDocument(), original);

    const EngineHost::TPicture picture = EngineHost::PictureOf(original);
    EngineHost::TPicture inverted = picture;
    for (std::string& row : inverted) {
        for (char& c : row) {
            c = c == '#' ? '.' : '#';
        }
    }
    // Reversing the order of the rows and then each row is a half turn: rows ab and cd become dc
    // and ba.
    EngineHost::TPicture turned(picture.rbegin(), picture.rend());
    for (std::string& row : turned) {
        row = std::string(row.rbegin(), row.rend());
    }

    transform.SetTransformation(0, 0x100);
    // The pointer must exist before its picture is read in the next check.
    ASSERT_NE(transform.GetTransformedDocument(), nullptr);
    EXPECT_EQ(EngineHost::PictureOf(transform.GetTransformedDocument()), inverted);
    transform.SetTransformation(3, 0);
    // Equal to the plain half turn, without the inversion set just before. Had the second setting
    // worked on the first one's result, the picture would be turned and inverted.
    EXPECT_EQ(EngineHost::PictureOf(transform.GetTransformedDocument()), turned);
    EXPECT_EQ(transform.GetCurrentDocument(), transform.GetTransformedDocument());

    transform.ApplyToPage(page);
    EXPECT_EQ(page->GetRotationCode(), 3);
    transform.DropTransformedImage();
    // With the transformed image dropped, the current document falls back to the one given to the
    // constructor.
    EXPECT_EQ(transform.GetCurrentDocument(), original);
    // Code 3 was accepted above and 4 is refused, so the range of rotation codes ends in between.
    EXPECT_EQ(InternalErrorSourceOf([&] { transform.SetTransformation(4, 0); }), "DocumentTransform");
}
