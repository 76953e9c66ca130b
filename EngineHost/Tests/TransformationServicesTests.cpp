// "Image.ImageTransformationServices" and the replace-paint lists.
#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CPtr;
using OxObj::CRect;

CPtr<Image::IImageTransformationServices> Transformations() {
    return Create<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
}

// Builds a list holding a single item. The callers below pass a width of 1 to touch only the
// rectangle's outline and 0 to touch its whole area.
CPtr<Image::IReplacePaintRegions> PaintList(const CRect& rect, int width, Image::CColorValue color) {
    CPtr<Image::IReplacePaintRegion> item = Create<Image::IReplacePaintRegion>(u"Image.ReplacePaintRegion");
    item->SetRegion(RegionOf({rect}).Get());
    item->SetWidth(width);
    item->SetColor(color);
    CPtr<Image::IReplacePaintRegions> list = Create<Image::IReplacePaintRegions>(u"Image.ReplacePaintRegions");
    list->Add(item.Get());
    return list;
}

TEST(TransformationServices, PixelOperations) {
    CPtr<Image::IImageDocument> gray = DrawDocument(Image::CK_Gray, {"####", "#++#", "#..#"});
    // A raw pointer that holds no reference, so gray has to stay in scope while the cases run.
    Image::IImage* image = gray->GetColorImage();
    // The operation is stored as a callable and runs only in the loop below, so a failure is
    // reported under its case's name.
    struct Case {
        const char* name;
        std::function<CPtr<Image::IImage>()> operation;
        TPicture expected;
    };
    const Case cases[] = {
            {"crop to an L-shaped region",
             [&] {
                 CPtr<Image::IImage> out;
                 // The result takes the bounding box of both rectangles, columns 1-2 and rows 0-1.
                 // Pixel (2, 0) is black in the source but lies outside the L, so it comes out in
                 // the white fill.
                 Transformations()->Crop(out, image, RegionOf({CRect(1, 0, 2, 2), CRect(1, 1, 3, 2)}).Get(),
                                         Image::WhiteColorValue);
                 return out;
             },
             {"#.", "++"}},
            {"binarise at 127",
             [&] {
                 CPtr<Image::IImage> out;
                 // The + level falls on the white side of 127, so only the # pixels stay black.
                 Transformations()->Binarize(out, image, 127);
                 return out;
             },
             {"####", "#..#", "#..#"}},
            {"paint a region black",
             [&] {
                 CPtr<Image::IImage> out;
                 // Right and bottom edges are exclusive: this covers columns 1 and 2 of row 2.
                 Transformations()->Paint(out, image, RegionOf({CRect(1, 2, 3, 3)}).Get(), Image::BlackColorValue);
                 return out;
             },
             {"####", "#++#", "####"}},
            {"grey made ready for the enhancement keeps its levels",
             [&] {
                 CPtr<Image::IImage> out;
                 // The region holds only + and . pixels, so stretching the contrast to its own
                 // range would darken the + pixels and fail the comparison.
                 Transformations()->Normalize(out, image, RegionOf({CRect(1, 1, 3, 3)}).Get());
                 return out;
             },
             {"####", "#++#", "#..#"}},
            {"frame of one pixel painted in colour",
             [&] {
                 CPtr<Image::IImage> out;
                 // The rectangle covers the whole 4x3 picture, so a frame one pixel wide leaves
                 // just the two + pixels in the middle.
                 Transformations()->ReplacePaintWithColor(
                         out, image, nullptr, PaintList(CRect(0, 0, 4, 3), 1, Image::WhiteColorValue).Get());
                 return out;
             },
             {"....", ".++.", "...."}},
            {"pixels of the region taken from the second image",
             [&] {
                 CPtr<Image::IImageDocument> white = DrawDocument(Image::CK_Gray, {"....", "....", "...."});
                 CPtr<Image::IImage> out;
                 // Columns 0 and 1 come from the white image. The item's black must not show up in
                 // the result.
                 Transformations()->ReplacePaintFromSecond(
                         out, image, white->GetColorImage(),
                         PaintList(CRect(0, 0, 2, 3), 0, Image::BlackColorValue).Get());
                 return out;
             },
             {"..##", "..+#", "...#"}},
    };
    for (const Case& c : cases) {
        // The temporary returned by the operation lives until the end of this statement, which
        // keeps the pointer from Get() valid while the picture is read.
        EXPECT_EQ(PictureOf(c.operation().Get()), c.expected) << c.name;
    }
    // The source is never changed.
    EXPECT_EQ(PictureOf(image), (TPicture{"####", "#++#", "#..#"}));
}

// The region covers the whole 2x1 picture, so the error comes from the image type and not from a
// region out of bounds.
TEST(TransformationServices, NormalizeNeedsAGrayImage) {
    CPtr<Image::IImageDocument> blackWhite = DrawDocument(Image::CK_BlackWhite, {"#."});
    CPtr<Image::IImage> out;
    EXPECT_TRUE(RaisesInternalError(
            [&] { Transformations()->Normalize(out, blackWhite->GetImage(), RegionOf({CRect(0, 0, 2, 1)}).Get()); }));
}

} // namespace
} // namespace EngineHost::Testing
