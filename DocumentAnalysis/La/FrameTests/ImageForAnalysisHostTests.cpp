// The analysis view over the host's own image documents.
#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/ImageDocument.h"
#include "Page/Images/ImageForAnalysis.h"

namespace {

// Nine columns by three rows, so width and height differ and a quarter turn can be recognised by
// the width alone.
const EngineHost::TPicture picture = {
        "..##....",
        "..##....",
        "........",
};

OxObj::CPtr<Image::ICreateDocumentMode> TurnMode(int degrees) {
    OxObj::CPtr<Image::ICreateDocumentMode> mode =
            OxObj::CreateObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    mode->SetRotation(degrees, 1);
    return mode;
}

} // namespace

TEST(ImageForAnalysisOverHost, ReadsResolutionAndSkewOfEveryColourKind) {
    for (int kind : {Image::CK_BlackWhite, Image::CK_Gray, Image::CK_Color}) {
        OxObj::CPtr<Image::IImageDocument> document = EngineHost::DrawDocument(kind, picture, 200);
        // The skew is a fraction, here 45/1, and is taken in degrees: the tangent of 45 degrees is
        // the 1.0 expected below. Setting a skew turns no pixels, so HasSkewRotation has to stay
        // false.
        document->SetSkew(OxObj::rational(45, 1));
        OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(document.Get()));
        EXPECT_EQ(view->GetResolution(), 200) << kind;
        EXPECT_NEAR(view->GetSkewTangent(), 1.0, 1e-12) << kind;
        EXPECT_FALSE(view->HasSkewRotation()) << kind;
        EXPECT_EQ(view->GetImageDocument(), document.Get()) << kind;
    }
}

TEST(ImageForAnalysisOverHost, LevelPageHasNoSkew) {
    OxObj::CPtr<Image::IImageDocument> document = EngineHost::DrawDocument(Image::CK_BlackWhite, picture);
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(document.Get()));
    EXPECT_EQ(view->GetSkewTangent(), 0.0);
    // No resolution was passed to DrawDocument here, so 300 is the value it falls back to.
    EXPECT_EQ(view->GetResolution(), 300);
}

TEST(ImageForAnalysisOverHost, DifferentResolutionsAreAnInternalErrorAtEveryCall) {
    OxObj::CPtr<Image::IImageDocument> document = EngineHost::DrawDocument(Image::CK_Gray, picture);
    // The view is built while both resolutions still agree, so the error below comes from the
    // GetResolution call and not from the constructor.
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(document.Get()));
    document->SetResolution(300, 600);
    EXPECT_EQ(InternalErrorSourceOf([&] { view->GetResolution(); }), "ImageInfo");
    // Nothing is cached: the document's new resolution is read on the next call.
    document->SetResolution(150, 150);
    EXPECT_EQ(view->GetResolution(), 150);
}

TEST(ImageForAnalysisOverHost, TurnedDocumentIsNoSkewRotation) {
    OxObj::CPtr<Image::IImageDocument> page = EngineHost::DrawDocument(Image::CK_BlackWhite, picture);
    OxObj::CPtr<Image::IImageDocument> turned = page->CreateModifiedDocument(nullptr, TurnMode(90).Get(), 0, u"");
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(turned.Get()));
    EXPECT_FALSE(view->HasSkewRotation());
    EXPECT_EQ(view->GetResolution(), 300);
    // The picture is 9 wide and 3 high. A width of 3 after the quarter turn shows that the view
    // holds the turned document, not the page it was made from.
    EXPECT_EQ(view->GetImageDocument()->GetWidth(), 3);
}

TEST(ImageForAnalysisOverHost, NullDocumentIsAnInternalError) {
    EXPECT_EQ(InternalErrorSourceOf([] {
                  // The cast gives the null the type of a document pointer, which settles the
                  // constructor that is called. No method of the view is used, so the error has to
                  // come from building it.
                  OxObj::CPtr<CImageForAnalysis> view(
                          new CImageForAnalysis(static_cast<Image::IImageDocument*>(nullptr)));
              }),
              "Object");
}
