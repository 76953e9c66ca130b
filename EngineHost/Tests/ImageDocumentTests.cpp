// Image documents: kinds, turns, inversion, modified documents and the
// mapping between a modified document and its page document.
#include <unistd.h>

#include <fstream>

#include "HostTestSupport.h"
#include "OxObj/Messages.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CPoint;
using OxObj::CPtr;
using OxObj::CRect;

CPtr<Image::ICreateDocumentMode> Mode(DWORD attributes, int degrees) {
    CPtr<Image::ICreateDocumentMode> mode = Create<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    mode->ModifyAttributes(0, attributes);
    mode->SetRotation(degrees, 1);
    return mode;
}

TEST(ImageDocument, DrawnPicturesReadBackInEveryKind) {
    const TPicture picture = {"#+.", ".##", "+.#"};
    for (int kind : {Image::CK_Gray, Image::CK_Color}) {
        CPtr<Image::IImageDocument> document = DrawDocument(kind, picture);
        EXPECT_EQ(document->GetColorKind(), kind);
        EXPECT_EQ(PictureOf(document.Get()), picture);
        // The black-and-white image of a grey or colour document: mid grey is white.
        EXPECT_EQ(PictureOf(document->GetImage()), (TPicture{"#..", ".##", "..#"}));
    }
    CPtr<Image::IImageDocument> blackWhite = DrawDocument(Image::CK_BlackWhite, {"#..", ".##"});
    EXPECT_EQ(blackWhite->GetColorImage(), nullptr);
    EXPECT_EQ(PictureOf(blackWhite.Get()), (TPicture{"#..", ".##"}));
    Image::IImageInfo* info = blackWhite->GetImage()->GetInfo();
    EXPECT_EQ(info->GetWidth(), 3);
    EXPECT_EQ(info->GetHeight(), 2);
    EXPECT_EQ(info->GetHorizontalResolution(), 300);
    EXPECT_EQ(info->GetColorKind(), Image::CK_BlackWhite);
    EXPECT_TRUE(RaisesInternalError([] { DrawDocument(Image::CK_Gray, {"##", "#"}); }));
}

TEST(ImageDocument, BlackAndWhiteImageFollowsWritesToTheGrayImage) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_Gray, {"...", "..."});
    EXPECT_EQ(PictureOf(document->GetImage()), (TPicture{"...", "..."}));
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* gray = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    ASSERT_NE(gray, nullptr);
    gray->GetRow(1)[2].Value = 0;
    gray->CommitRow(1);
    gray->ReleaseRow(1);
    EXPECT_EQ(PictureOf(document->GetImage()), (TPicture{"...", "..#"}));
}

TEST(ImageDocument, ImagesConvertBetweenKinds) {
    struct Case {
        int from;
        int to;
        TPicture expected;
    };
    const TPicture source = {"#+.", "+.#"};
    const Case cases[] = {
            {Image::CK_Gray, Image::CK_BlackWhite, {"#..", "..#"}},
            {Image::CK_Gray, Image::CK_Color, {"#+.", "+.#"}},
            {Image::CK_Color, Image::CK_Gray, {"#+.", "+.#"}},
            {Image::CK_Color, Image::CK_BlackWhite, {"#..", "..#"}},
            {Image::CK_BlackWhite, Image::CK_Gray, {"#..", "..#"}},
    };
    for (const Case& c : cases) {
        CPtr<Image::IImageDocument> document =
                DrawDocument(c.from, c.from == Image::CK_BlackWhite ? TPicture{"#..", "..#"} : source);
        Image::IImage* image = c.from == Image::CK_BlackWhite ? document->GetImage() : document->GetColorImage();
        CPtr<Image::IImage> converted;
        Services()->ConvertImage(converted, image, c.to);
        EXPECT_EQ(converted->GetColorKind(), c.to);
        EXPECT_EQ(PictureOf(converted.Get()), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(ImageDocument, ImagesTurnByQuarterTurns) {
    struct Case {
        int code;
        int degrees;
        TPicture expected;
    };
    const TPicture source = {"##.", "#.."};
    const Case cases[] = {
            {Image::RC_None, 0, {"##.", "#.."}},
            {Image::RC_Turn90, 90, {"##", ".#", ".."}},
            {Image::RC_TurnMinus90, -90, {"..", "#.", "##"}},
            {Image::RC_Turn180, 180, {"..#", ".##"}},
    };
    for (int kind : {Image::CK_BlackWhite, Image::CK_Gray, Image::CK_Color}) {
        CPtr<Image::IImageDocument> document = DrawDocument(kind, source);
        for (const Case& c : cases) {
            CPtr<Image::IImage> turned;
            Services()->RotateImage(turned, document->GetImage(), c.code);
            EXPECT_EQ(PictureOf(turned.Get()), c.expected) << "code " << c.code;
            CPtr<Image::IImage> byAngle;
            Create<Image::IImageTransformationServices>(u"Image.ImageTransformationServices")
                    ->Turn(byAngle, document->GetImage(), OxObj::rational(c.degrees), Image::WhiteColorValue);
            EXPECT_EQ(PictureOf(byAngle.Get()), c.expected) << "angle " << c.degrees;
            // The modified document turns the same way and keeps the kind (bits 0x30).
            CPtr<Image::IImageDocument> modified = document->CreateModifiedDocument(
                    nullptr, Mode(Image::CDM_KeepGrayOrColor, c.degrees).Get(), 0, u"");
            EXPECT_EQ(modified->GetColorKind(), kind);
            EXPECT_EQ(PictureOf(modified.Get()), c.expected) << "document, kind " << kind << ", code " << c.code;
            EXPECT_EQ(modified->GetRotationCode(), c.code);
        }
    }
}

TEST(ImageDocument, TurnsOtherThanQuarterTurnsAreRefused) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_BlackWhite, {"#."});
    CPtr<Image::IImage> turned;
    EXPECT_TRUE(RaisesInternalError([&] {
        Create<Image::IImageTransformationServices>(u"Image.ImageTransformationServices")
                ->Turn(turned, document->GetImage(), OxObj::rational(45), Image::WhiteColorValue);
    }));
    EXPECT_TRUE(RaisesInternalError([&] { document->CreateModifiedDocument(nullptr, Mode(0, 30).Get(), 0, u""); }));
    // A modified document keeps its source's size; only a new page document is scaled.
    CPtr<Image::ICreateDocumentMode> halving = Mode(0, 0);
    halving->SetScale(1, 2);
    EXPECT_TRUE(RaisesInternalError([&] { document->CreateModifiedDocument(nullptr, halving.Get(), 0, u""); }));
    CPtr<Image::IImageDocument> halved;
    Services()->CreateDocument(halved, document->GetImage(), halving.Get(), u"");
    EXPECT_EQ(halved->GetWidth(), 1);
    EXPECT_EQ(halved->GetImage()->GetInfo()->GetHorizontalResolution(), 150);
}

TEST(ImageDocument, InversionOfEveryKind) {
    CPtr<Image::IImageDocument> blackWhite = DrawDocument(Image::CK_BlackWhite, {"#..", ".##"});
    CPtr<Image::IImage> inverted;
    Services()->InvertImage(inverted, blackWhite->GetImage());
    EXPECT_EQ(PictureOf(inverted.Get()), (TPicture{".##", "#.."}));

    CPtr<Image::IImageDocument> gray = DrawDocument(Image::CK_Gray, {"#+."});
    CPtr<Image::IImageDocument> modified = gray->CreateModifiedDocument(
            nullptr, Mode(Image::CDM_KeepGrayOrColor | Image::CDM_Inverted, 0).Get(), 0, u"");
    EXPECT_TRUE(modified->IsInverted());
    EXPECT_EQ(PictureOf(modified.Get()), (TPicture{".+#"}));
}

TEST(ImageDocument, ModeWithoutKeepBitsMakesBlackAndWhite) {
    CPtr<Image::IImageDocument> gray = DrawDocument(Image::CK_Gray, {"#+."});
    EXPECT_TRUE(gray->KeepsImageMode());
    CPtr<Image::IImageDocument> modified = gray->CreateModifiedDocument(nullptr, Mode(0, 0).Get(), 0, u"");
    EXPECT_EQ(modified->GetColorKind(), Image::CK_BlackWhite);
    EXPECT_FALSE(modified->KeepsImageMode());
    EXPECT_EQ(PictureOf(modified.Get()), (TPicture{"#.."}));
    OxObj::CArray<Image::CImageTransformation> steps;
    modified->GetTransformations(steps);
    ASSERT_EQ(steps.Size(), 1);
    EXPECT_EQ(steps[0].Kind, Image::TK_ColorChange);
}

// A grey block as a worn scan draws it: eight letter stems with a bar each,
// and under the first a comma's tail two pixels wide, in ink of level ink on
// paper of paper(x, y), blurred by a box of 2 x blur + 1 pixels as a
// scanner's optics blur. Blurred by 2, the tail's middle at (12, 48) comes
// out lighter than the middle grey.
template <typename Paper>
CPtr<Image::IImageDocument> BlurredLetters(int ink, Paper paper, int blur = 2) {
    const int width = 240;
    const int height = 60;
    std::vector<int> sharp(static_cast<size_t>(width * height));
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const bool stem = y >= 10 && y < 45 && (x - 10) % 28 < 5 && x >= 10 && x < 10 + 8 * 28;
            const bool bar = y >= 10 && y < 15 && (x - 10) % 28 < 16 && x >= 10 && x < 10 + 8 * 28;
            const bool tail = y >= 45 && y < 53 && x >= 12 && x < 14;
            sharp[static_cast<size_t>(y * width + x)] = stem || bar || tail ? ink : paper(x, y);
        }
    }
    CPtr<Image::IImageServices> services = Create<Image::IImageServices>(u"Image.ImageServices");
    CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, width, height, 300);
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        Image::CGrayColor* row = rows->GetRow(y);
        for (int x = 0; x < width; x++) {
            int sum = 0;
            int count = 0;
            for (int dy = -blur; dy <= blur; dy++) {
                for (int dx = -blur; dx <= blur; dx++) {
                    if (y + dy >= 0 && y + dy < height && x + dx >= 0 && x + dx < width) {
                        sum += sharp[static_cast<size_t>((y + dy) * width + x + dx)];
                        count++;
                    }
                }
            }
            row[x].Value = static_cast<BYTE>(sum / count);
        }
        rows->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return document;
}

// A block's black-and-white copy is cut where its own grey levels part ink
// from paper: on a worn grey scan the blurred tail of a comma stays ink (cut
// at the middle grey it fell away and the comma read as a full stop); on a
// sharp page or white paper the cut stays at the middle grey; a shaded field
// stays paper.
TEST(ImageDocument, BlackAndWhiteCopyOfABlockIsCutAtItsOwnLevels) {
    const CRect block(0, 0, 240, 60);
    const auto blackWhiteOf = [&](Image::IImageDocument* grey) {
        CPtr<Image::IImageDocument> copy =
                grey->CreateModifiedDocument(RegionOf({block}).Get(), Mode(0, 0).Get(), Image::MDF_Crop, u"");
        EXPECT_EQ(copy->GetColorKind(), Image::CK_BlackWhite);
        return PictureOf(copy.Get());
    };
    const auto greyAt = [](Image::IImageDocument* grey, int x, int y) {
        CPtr<Image::IImageReader> reader = grey->GetColorImage()->GetReader();
        const int value = dynamic_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y)[x].Value;
        reader->ReleaseRow(y);
        return value;
    };

    CPtr<Image::IImageDocument> worn = BlurredLetters(25, [](int x, int y) { return 218 + (x * 7 + y * 3) % 15; });
    ASSERT_GT(greyAt(worn.Get(), 12, 48), 128); // the tail is lighter than the middle grey
    const TPicture wornCut = blackWhiteOf(worn.Get());
    EXPECT_EQ(wornCut[48][12], '#');
    EXPECT_EQ(wornCut[30][12], '#'); // a stem
    EXPECT_EQ(wornCut[30][20], '.'); // the paper beside it
    EXPECT_EQ(wornCut[55][100], '.');

    // A sharp grey page of black ink on white paper with one grey pixel a
    // little lighter than the middle grey: the pixel is paper.
    CPtr<Image::IImageDocument> sharp = BlurredLetters(
            0, [](int x, int y) { return x == 100 && y == 55 ? 150 : 255; }, 0);
    const TPicture sharpCut = blackWhiteOf(sharp.Get());
    EXPECT_EQ(sharpCut[55][100], '.');
    EXPECT_EQ(sharpCut[48][12], '#');
    EXPECT_EQ(sharpCut[30][20], '.');

    // The same blurred letters on white paper (a page drawn from its PDF):
    // their soft edges are no lost strokes, the cut stays at the middle grey.
    CPtr<Image::IImageDocument> white = BlurredLetters(0, [](int, int) { return 255; });
    ASSERT_GT(greyAt(white.Get(), 12, 48), 128);
    const TPicture whiteCut = blackWhiteOf(white.Get());
    EXPECT_EQ(whiteCut[48][12], '.');
    EXPECT_EQ(whiteCut[30][12], '#');

    // Letters on a field shaded at 180 beside white paper: the field is paper.
    CPtr<Image::IImageDocument> shaded = BlurredLetters(25, [](int x, int) { return x < 110 ? 180 : 235; });
    const TPicture shadedCut = blackWhiteOf(shaded.Get());
    EXPECT_EQ(shadedCut[55][50], '.');
    EXPECT_EQ(shadedCut[30][20], '.');
    EXPECT_EQ(shadedCut[30][12], '#');
    EXPECT_EQ(shadedCut[30][180], '#');
}

// A copy that keeps the grey of a worn block keeps its greys for the
// recogniser, and its black-and-white form is the black-and-white copy's: the
// comma's faint tail stays ink in both, so the layout sees the same ink
// either way. Inverted, the form is the inverse of that cut.
TEST(ImageDocument, GreyCopyOfABlockKeepsTheBlackAndWhiteCopysCut) {
    const CRect block(0, 0, 240, 60);
    CPtr<Image::IImageDocument> worn = BlurredLetters(25, [](int x, int y) { return 218 + (x * 7 + y * 3) % 15; });
    const auto copyOf = [&](DWORD attributes) {
        return worn->CreateModifiedDocument(RegionOf({block}).Get(), Mode(attributes, 0).Get(), Image::MDF_Crop, u"");
    };
    CPtr<Image::IImageDocument> blackWhite = copyOf(0);
    CPtr<Image::IImageDocument> grey = copyOf(Image::CDM_KeepGrayOrColor);
    ASSERT_TRUE(grey->KeepsImageMode());
    CPtr<Image::IImageReader> reader = grey->GetColorImage()->GetReader();
    EXPECT_GT(dynamic_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(48)[12].Value, 128);
    reader->ReleaseRow(48);
    const TPicture cut = PictureOf(blackWhite.Get());
    ASSERT_EQ(cut[48][12], '#');
    EXPECT_EQ(PictureOf(grey->GetImage()), cut);

    CPtr<Image::IImageDocument> inverted = copyOf(Image::CDM_KeepGrayOrColor | Image::CDM_Inverted);
    TPicture inverse = cut;
    for (std::string& row : inverse) {
        for (char& pixel : row) {
            pixel = pixel == '#' ? '.' : '#';
        }
    }
    EXPECT_EQ(PictureOf(inverted->GetImage()), inverse);
}

// The page used by the mapping tests and a modified document cut to
// (2, 1, 7, 5) and turned a quarter turn clockwise.
struct MappingFixture : ::testing::Test {
    const TPicture page = {
            "........", "..#.....", "..##..#.", "....#...", "......##", "........",
    };
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_BlackWhite, page);
    CPtr<Image::IImageDocument> modified = document->CreateModifiedDocument(
            RegionOf({CRect(2, 1, 7, 5)}).Get(), Mode(0, 90).Get(), Image::MDF_Crop, u"part");
};

TEST_F(MappingFixture, ModifiedDocumentIsTheTurnedPart) {
    EXPECT_EQ(modified->GetSourceDocument(), document.Get());
    EXPECT_EQ(modified->GetName(), OxObj::CUnicodeString(u"part"));
    // The part (2,1)-(7,5):  "#....", "##..#", "..#..", "....#"; turned clockwise.
    EXPECT_EQ(PictureOf(modified.Get()), (TPicture{"..##", "..#.", ".#..", "....", "#.#."}));
}

TEST_F(MappingFixture, EveryBlackPixelMapsToABlackPixel) {
    const TPicture turned = PictureOf(modified.Get());
    for (int y = 1; y < 5; y++) {
        for (int x = 2; x < 7; x++) {
            CPoint point(x, y);
            ASSERT_TRUE(modified->PointFromSource(1, 1, point));
            EXPECT_EQ(turned[point.y][point.x], page[y][x]) << x << "," << y;
            ASSERT_TRUE(modified->PointToSource(1, 1, point));
            EXPECT_EQ(point, CPoint(x, y));
        }
    }
}

TEST_F(MappingFixture, RectanglesAndRegionsMapBothWays) {
    struct Case {
        CRect page;
        CRect modified;
    };
    // The crop moves by (-2, -1); the turn takes (l, t, r, b) of the 5 x 4
    // part to (4 - b, l, 4 - t, r).
    const Case cases[] = {
            {CRect(2, 1, 4, 2), CRect(3, 0, 4, 2)},
            {CRect(2, 1, 7, 5), CRect(0, 0, 4, 5)},
            {CRect(4, 3, 5, 4), CRect(1, 2, 2, 3)},
    };
    for (const Case& c : cases) {
        CRect rect = c.page;
        ASSERT_TRUE(modified->RectFromSource(1, 1, rect));
        EXPECT_EQ(rect, c.modified);
        ASSERT_TRUE(modified->RectToSource(1, 1, rect));
        EXPECT_EQ(rect, c.page);
    }
    CPtr<Image::IRegion> region = RegionOf({CRect(2, 1, 4, 2), CRect(4, 3, 5, 4)});
    ASSERT_TRUE(modified->RegionFromSource(1, 1, region.Get()));
    EXPECT_TRUE(region->IsEqual(RegionOf({CRect(3, 0, 4, 2), CRect(1, 2, 2, 3)}).Get()));
    ASSERT_TRUE(modified->RegionToSource(1, 1, region.Get()));
    EXPECT_TRUE(region->IsEqual(RegionOf({CRect(2, 1, 4, 2), CRect(4, 3, 5, 4)}).Get()));
}

TEST_F(MappingFixture, MappingGoesThroughSeveralLevels) {
    // Turned back by -90 degrees: the second document is the upright part.
    CPtr<Image::IImageDocument> upright = modified->CreateModifiedDocument(nullptr, Mode(0, -90).Get(), 0, u"");
    EXPECT_EQ(PictureOf(upright.Get()), (TPicture{"#....", "##..#", "..#..", "....#"}));
    CPoint point(6, 2);
    ASSERT_TRUE(upright->PointFromSource(2, 1, point));
    EXPECT_EQ(point, CPoint(4, 1));
    ASSERT_TRUE(upright->PointToSource(2, 1, point));
    EXPECT_EQ(point, CPoint(6, 2));
    // Three levels are more than there are: nothing is mapped.
    EXPECT_FALSE(upright->PointToSource(3, 1, point));
    EXPECT_EQ(point, CPoint(6, 2));
}

TEST_F(MappingFixture, PageDocumentMapsNothing) {
    CRect rect(1, 1, 2, 2);
    EXPECT_FALSE(document->RectToSource(1, 1, rect));
    EXPECT_FALSE(document->RectFromSource(1, 1, rect));
    EXPECT_EQ(rect, CRect(1, 1, 2, 2));
    EXPECT_TRUE(RaisesInternalError([&] { modified->RectToSource(1, 0, rect); }));
}

TEST(ImageDocument, CropPaintsOutsideTheRegionWithTheFill) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_BlackWhite, {"####", "####", "####"});
    CPtr<Image::IRegion> region = RegionOf({CRect(0, 0, 2, 1), CRect(0, 1, 4, 3)});
    CPtr<Image::IImageDocument> kept =
            document->CreateModifiedDocument(region.Get(), Mode(0, 0).Get(), Image::MDF_Crop, u"");
    EXPECT_EQ(PictureOf(kept.Get()), (TPicture{"##..", "####", "####"}));
    // A black fill paints the outside black.
    CPtr<Image::IImageDocument> white = DrawDocument(Image::CK_BlackWhite, {"....", "...."});
    CPtr<Image::ICreateDocumentMode> mode = Mode(0, 0);
    mode->SetFill(Image::BlackColorValue);
    CPtr<Image::IImageDocument> filled =
            white->CreateModifiedDocument(RegionOf({CRect(1, 0, 3, 2)}).Get(), mode.Get(), Image::MDF_Crop, u"");
    EXPECT_EQ(PictureOf(filled.Get()), (TPicture{"..", ".."}));
    filled = white->CreateModifiedDocument(RegionOf({CRect(1, 0, 4, 1), CRect(1, 1, 2, 2)}).Get(), mode.Get(),
                                           Image::MDF_Crop, u"");
    EXPECT_EQ(PictureOf(filled.Get()), (TPicture{"...", ".##"}));
}

TEST(ImageDocument, RepaintValuesPaintTheirRegions) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_Gray, {"....", "...."});
    CPtr<Image::ICreateDocumentMode> mode = Mode(Image::CDM_KeepGrayOrColor, 0);
    mode->GetRepaintList()->Add(RegionOf({CRect(1, 0, 3, 1)}).Get(), 0x000000 + 1, 0);
    CPtr<Image::IImageDocument> page(document);
    CPtr<Image::IImageDocument> repainted = page->CreateModifiedDocument(
            RegionOf({CRect(0, 0, 4, 2)}).Get(), mode.Get(), Image::MDF_Repaint | Image::MDF_KeepPage, u"");
    EXPECT_EQ(PictureOf(repainted.Get()), (TPicture{".##.", "...."}));
}

TEST(ImageDocument, ReferenceObjectAndBorder) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_BlackWhite, {"....", "....", "....", "...."});
    CPtr<OxObj::IObject> reference;
    document->GetReferenceObject(reference, 1);
    ASSERT_FALSE(reference.IsNull());
    EXPECT_TRUE(RegionOf({CRect(1, 1, 3, 3)})->TestObject(reference.Get()));
    EXPECT_FALSE(RegionOf({CRect(3, 3, 5, 5)})->TestObject(reference.Get()));
    CPtr<Image::IRegion> border;
    document->GetBorderRegion(border, 1);
    EXPECT_EQ(border->GetArea(), 12);
    EXPECT_FALSE(border->IntersectsRect(CRect(1, 1, 3, 3)));
    EXPECT_TRUE(border->IntersectsRect(CRect(0, 2, 1, 3)));
}

TEST(ImageReaders, RowsAreHeldUntilReleasedAsOftenAsTaken) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_BlackWhite, {"#.#", "..."});
    CPtr<Image::IImageReader> reader = document->GetImage()->GetReader();
    auto* rle = dynamic_cast<Image::IRLEImageReader*>(reader.Get());
    ASSERT_NE(rle, nullptr);
    const Image::CRLEPair* first = rle->GetRow(0);
    const Image::CRLEPair* again = rle->GetRow(0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first[0].Start, 0);
    EXPECT_EQ(first[0].End, 1);
    EXPECT_EQ(first[1].Start, 2);
    EXPECT_TRUE(first[2].IsTerminator());
    EXPECT_TRUE(rle->GetRow(1)[0].IsTerminator());
    rle->ReleaseRow(0);
    rle->ReleaseRow(0);
    rle->ReleaseRow(1);
    EXPECT_TRUE(RaisesInternalError([&] { rle->ReleaseRow(0); }));
    EXPECT_TRUE(RaisesInternalError([&] { rle->GetRow(2); }));
}

// A row given back is taken again for the next row read: what the next row
// gets is its own runs, whatever the row before held, and rows held at once
// stay apart.
TEST(ImageReaders, RowsReadOneAfterAnotherAreEachTheirOwn) {
    const TPicture picture = {"#.#.#.#.#.", "......##..", "##########", "..........", ".#........"};
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_BlackWhite, picture);
    CPtr<Image::IImageReader> reader = document->GetImage()->GetReader();
    auto* rle = dynamic_cast<Image::IRLEImageReader*>(reader.Get());
    ASSERT_NE(rle, nullptr);
    const auto textOf = [](const Image::CRLEPair* runs) {
        std::string row(10, '.');
        for (; !runs->IsTerminator(); runs++) {
            for (int x = runs->Start; x < runs->End; x++) {
                row[static_cast<size_t>(x)] = '#';
            }
        }
        return row;
    };
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < static_cast<int>(picture.size()); y++) {
            EXPECT_EQ(textOf(rle->GetRow(y)), picture[static_cast<size_t>(y)]) << "row " << y << " pass " << pass;
            rle->ReleaseRow(y);
        }
    }
    const Image::CRLEPair* upper = rle->GetRow(0);
    const Image::CRLEPair* lower = rle->GetRow(1);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(textOf(upper), picture[0]);
    EXPECT_EQ(textOf(lower), picture[1]);
    rle->ReleaseRow(0);
    rle->ReleaseRow(1);
    EXPECT_TRUE(RaisesInternalError([&] { rle->ReleaseRow(1); }));
}

TEST(ImageServices, ReadImageAppliesTheModification) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_Gray, {"####", "####", "#+..", "#+.."});
    CPtr<Image::IImageModification> modification = Create<Image::IImageModification>(u"Image.ImageModification");
    modification->GetRegionPart()->SetRect(CRect(0, 0, 4, 2));
    modification->SetFill(Image::WhiteColorValue);
    CPtr<Image::IImage> read;
    Services()->ReadImage(read, document->GetColorImage(), 0, modification.Get(), 0);
    EXPECT_EQ(read->GetColorKind(), Image::CK_Gray);
    EXPECT_EQ(PictureOf(read.Get()), (TPicture{"####", "####", "....", "...."}));
    modification->SetScale(1, 2);
    Services()->ReadImage(read, document->GetColorImage(), 0, modification.Get(), Image::RIF_BlackWhite);
    EXPECT_EQ(read->GetColorKind(), Image::CK_BlackWhite);
    EXPECT_EQ(PictureOf(read.Get()), (TPicture{"##", ".."}));
    EXPECT_EQ(read->GetInfo()->GetHorizontalResolution(), 150);
}

// A modification that keeps a region of several rectangles: inside it the
// image's pixels (in the kind asked for), outside it the fill, for every
// kind of image, read as it is and black and white.
TEST(ImageServices, ReadImageKeepsTheRegionAndFillsTheRest) {
    const TPicture source = {"#.#.", ".#.#", "#.#.", ".#.#"};
    CPtr<Image::IRegion> region = RegionOf({CRect(0, 0, 2, 2), CRect(2, 2, 4, 4)});
    for (const int kind : {Image::CK_BlackWhite, Image::CK_Gray, Image::CK_Color}) {
        for (const bool black : {false, true}) {
            for (const DWORD flags : {DWORD(0), DWORD(Image::RIF_BlackWhite)}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << (black ? ", black fill" : ", white fill")
                                                << (flags != 0 ? ", black and white" : ""));
                CPtr<Image::IImageDocument> document = DrawDocument(kind, source);
                CPtr<Image::IImageModification> modification =
                        Create<Image::IImageModification>(u"Image.ImageModification");
                modification->GetRegionPart()->SetRegion(region.Get());
                modification->SetFill(black ? Image::BlackColorValue : Image::WhiteColorValue);
                Image::IImage* image = kind == Image::CK_BlackWhite ? document->GetImage() : document->GetColorImage();
                CPtr<Image::IImage> read;
                Services()->ReadImage(read, image, 0, modification.Get(), flags);
                EXPECT_EQ(read->GetColorKind(), flags != 0 ? Image::CK_BlackWhite : kind);
                const char f = black ? '#' : '.';
                EXPECT_EQ(PictureOf(read.Get()),
                          (TPicture{std::string("#.") + f + f, std::string(".#") + f + f, std::string() + f + f + "#.",
                                    std::string() + f + f + ".#"}));
            }
        }
    }
}

// A modification that changes nothing (its region the whole image) reads the
// image's own pixels; the result shares them until one of the two is written,
// and is a copy at once while the source has a writer. A repaint item still paints.
TEST(ImageServices, ReadImageOfAnUnchangedImage) {
    CPtr<Image::IImageDocument> document = DrawDocument(Image::CK_Color, {"##..", "#+.."});
    CPtr<Image::IImageModification> modification = Create<Image::IImageModification>(u"Image.ImageModification");
    modification->GetRegionPart()->SetRect(CRect(0, 0, 4, 2));
    const auto paintBlack = [](Image::IImage* image, int x, int y) {
        CPtr<Image::IImageWriter> writer = image->GetWriter();
        auto* rows = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
        rows->GetRow(y)[x] = Image::CRGBColor{0, 0, 0};
        rows->CommitRow(y);
        rows->ReleaseRow(y);
    };
    CPtr<Image::IImage> read;
    Services()->ReadImage(read, document->GetColorImage(), 0, modification.Get(), 0);
    CPtr<Image::IImage> binarised;
    Services()->ReadImage(binarised, document->GetColorImage(), 0, nullptr, Image::RIF_BlackWhite);
    // Writing the page afterwards changes neither result, writing the result not the page.
    CPtr<Image::IImageReader> heldReader = read->GetReader();
    const Image::CRGBColor* heldRow = dynamic_cast<Image::IRGBImageReader*>(heldReader.Get())->GetRow(0);
    paintBlack(document->GetColorImage(), 3, 0);
    paintBlack(read.Get(), 2, 1);
    EXPECT_EQ(read->GetColorKind(), Image::CK_Color);
    EXPECT_EQ(PictureOf(read.Get()), (TPicture{"##..", "#+#."}));
    EXPECT_EQ(heldRow[3].Red, 255); // a row held across the write stays readable
    dynamic_cast<Image::IRGBImageReader*>(heldReader.Get())->ReleaseRow(0);
    EXPECT_EQ(binarised->GetColorKind(), Image::CK_BlackWhite);
    EXPECT_EQ(PictureOf(binarised.Get()), (TPicture{"##..", "#..."}));
    EXPECT_EQ(PictureOf(document->GetColorImage()), (TPicture{"##.#", "#+.."}));
    // The black-and-white reads and the document's own follow the write.
    Services()->ReadImage(binarised, document->GetColorImage(), 0, nullptr, Image::RIF_BlackWhite);
    EXPECT_EQ(PictureOf(binarised.Get()), (TPicture{"##.#", "#..."}));
    EXPECT_EQ(PictureOf(document->GetImage()), (TPicture{"##.#", "#..."}));
    document->SetResolution(150, 150);
    Services()->ReadImage(binarised, document->GetColorImage(), 0, nullptr, Image::RIF_BlackWhite);
    EXPECT_EQ(binarised->GetInfo()->GetHorizontalResolution(), 150);
    // Read while the page has a writer: later writes through it stay on the page.
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    Services()->ReadImage(read, document->GetColorImage(), 0, modification.Get(), 0);
    auto* rows = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
    rows->GetRow(1)[3] = Image::CRGBColor{0, 0, 0};
    rows->CommitRow(1);
    rows->ReleaseRow(1);
    writer.Release();
    EXPECT_EQ(PictureOf(read.Get()), (TPicture{"##.#", "#+.."}));
    EXPECT_EQ(PictureOf(document->GetColorImage()), (TPicture{"##.#", "#+.#"}));
    modification->GetRepaintList()->Add(RegionOf({CRect(2, 1, 3, 2)}).Get(), 0x000000 + 1, 0);
    Services()->ReadImage(read, document->GetColorImage(), 0, modification.Get(), 0);
    EXPECT_EQ(PictureOf(read.Get()), (TPicture{"##.#", "#+##"}));
}

// A fetcher that makes a left-to-right ramp and counts the rows asked for.
class CRampFetcher : public Image::IGrayImageFetcher {
public:
    bool FetchLine(int y, Image::IGrayRowSink* sink) override {
        Image::CGrayColor* row = sink->GetRowBuffer(y);
        for (int x = 0; x < 3; x++) {
            row[x].Value = static_cast<BYTE>(x * 127);
        }
        rows++;
        return sink->RowDone(y);
    }
    int rows = 0;
};

TEST(ImageServices, GrayImageFromAFetcher) {
    CPtr<Image::IImageInfo> info;
    Services()->CreateImageInfo(info, Image::CK_Gray, 3, 2, 200, 200);
    CPtr<CRampFetcher> fetcher(new CRampFetcher);
    CPtr<Image::IImage> image;
    Services()->CreateGrayImage(image, info.Get(), fetcher.Get());
    EXPECT_EQ(fetcher->rows, 2);
    EXPECT_EQ(PictureOf(image.Get()), (TPicture{"#+.", "#+."}));
    CPtr<Image::IImageInfo> colorInfo;
    Services()->CreateImageInfo(colorInfo, Image::CK_Color, 3, 2, 200, 200);
    EXPECT_TRUE(RaisesInternalError([&] { Services()->CreateGrayImage(image, colorInfo.Get(), fetcher.Get()); }));
}

// Grey levels and the three channels of colour pixels come back from a file as they were written.
TEST(ImageServices, FilesKeepTheirPixelValues) {
    const std::string path = ::testing::TempDir() + "host-pixel-values.png";
    const Image::CRGBColor colours[] = {{10, 100, 200}, {255, 0, 77}, {3, 250, 128}};
    for (int kind : {Image::CK_Gray, Image::CK_Color}) {
        CPtr<Image::IImageDocument> document = DrawDocument(kind, {"...", "..."});
        CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
        if (kind == Image::CK_Gray) {
            auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
            for (int x = 0; x < 3; x++) {
                rows->GetRow(1)[x].Value = colours[x].Red;
            }
            rows->CommitRow(1);
            rows->ReleaseRow(1);
        } else {
            auto* rows = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
            std::copy(std::begin(colours), std::end(colours), rows->GetRow(1));
            rows->CommitRow(1);
            rows->ReleaseRow(1);
        }
        writer.Release();
        Services()->SaveImage(document->GetColorImage(), OxObj::CUnicodeString::FromUtf8(path));
        CPtr<IAnalysisPage> page = CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
        CPtr<Image::IImageReader> reader = page->GetImageDocument()->GetColorImage()->GetReader();
        for (int x = 0; x < 3; x++) {
            if (kind == Image::CK_Gray) {
                EXPECT_EQ(dynamic_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(1)[x].Value, colours[x].Red);
            } else {
                const Image::CRGBColor read = dynamic_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(1)[x];
                EXPECT_EQ((std::vector<int>{read.Blue, read.Green, read.Red}),
                          (std::vector<int>{colours[x].Blue, colours[x].Green, colours[x].Red}));
            }
        }
    }
    unlink(path.c_str());
}

TEST(ImageServices, FilesRoundTripAndBadFilesAreNamedErrors) {
    const std::string folder = ::testing::TempDir();
    const std::string path = folder + "host-round-trip.png";
    for (int kind : {Image::CK_BlackWhite, Image::CK_Gray, Image::CK_Color}) {
        CPtr<Image::IImageDocument> document = DrawDocument(kind, {"#+..", ".#+#"}, 200);
        Image::IImage* image = kind == Image::CK_BlackWhite ? document->GetImage() : document->GetColorImage();
        Services()->SaveImage(image, OxObj::CUnicodeString::FromUtf8(path));
        CPtr<IAnalysisPage> page = CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
        Image::IImageDocument* loaded = page->GetImageDocument();
        EXPECT_EQ(loaded->GetColorKind(), kind);
        EXPECT_EQ(PictureOf(loaded), PictureOf(image));
        EXPECT_EQ(page->GetLayout()->GetResolution(), 200);
        EXPECT_EQ(page->GetLayout()->GetSize(), OxObj::CSize(4, 2));
    }
    unlink(path.c_str());

    bool fileError = false;
    try {
        CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(folder + "no-such-image.png"));
    } catch (OxObj::CFileException* error) {
        fileError = true;
        error->Delete();
    }
    EXPECT_TRUE(fileError);
    const std::string garbage = folder + "host-garbage.png";
    std::ofstream(garbage) << "not an image";
    EXPECT_TRUE(RaisesCheckError([&] { CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(garbage)); }));
    unlink(garbage.c_str());
}

// Page files as other programs write them, read in one piece: the pixels of
// whole files; an empty file, a file cut short of the rows its header names
// and a header alone are named errors, never a page of made-up rows.
TEST(ImageServices, PageFilesReadWholeAndCutFilesAreNamedErrors) {
    const std::string path = ::testing::TempDir() + "host-page-file.pnm";
    struct CCase {
        const char* What;
        std::string Bytes;
        TPicture Picture; // empty: a named error
    } const cases[] = {
            {"black and white",
             std::string("P4\n16 2\n\xA0\x50\x50\xA0", 12),
             {"#.#......#.#....", ".#.#....#.#....."}},
            {"grey", std::string("P5\n3 1\n255\n\x00\x80\xFF", 14), {"#+."}},
            {"extra bytes after the pixels", std::string("P5\n2 1\n255\n\x00\xFFtrailing", 19), {"#."}},
            {"empty", "", {}},
            {"rows cut short", std::string("P5\n4 4\n255\n\x00\x00\x00\x00\x00", 17), {}},
            {"header alone", "P4\n8 8\n", {}},
    };
    for (const CCase& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Bytes;
        if (c.Picture.empty()) {
            EXPECT_TRUE(RaisesCheckError([&] { CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path)); })) << c.What;
            continue;
        }
        CPtr<IAnalysisPage> page = CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
        EXPECT_EQ(PictureOf(page->GetImageDocument()), c.Picture) << c.What;
    }
    unlink(path.c_str());
}

// A PNG file's bytes: its header chunk for the size (8-bit colour), one data
// chunk of the bytes given and the end chunk. Nothing past the header is
// decoded when the size is refused.
std::string PngOfSize(uint32_t width, uint32_t height, const std::string& data) {
    const auto crc = [](const std::string& bytes) {
        uint32_t value = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            value ^= byte;
            for (int bit = 0; bit < 8; bit++) {
                value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
            }
        }
        return ~value;
    };
    const auto big = [](uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto chunk = [&](const std::string& type, const std::string& body) {
        return big(static_cast<uint32_t>(body.size())) + type + body + big(crc(type + body));
    };
    const std::string header = big(width) + big(height) + std::string{8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
}

// An image file larger than a page may be is refused from its header, before
// its pixels are decoded (a 20000 x 20000 colour image would take gigabytes).
TEST(ImageServices, FilesLargerThanAPageAreRefusedFromTheirHeader) {
    const std::string path = ::testing::TempDir() + "host-huge.png";
    std::ofstream(path, std::ios::binary) << PngOfSize(20000, 20000, std::string(64, '\0'));
    std::u16string error;
    try {
        CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
    } catch (OxObj::CCheckException* exception) {
        error = exception->GetError().GetName();
        exception->Delete();
    }
    EXPECT_EQ(error, u"ERR_HOST_IMAGE_TOO_LARGE");
    unlink(path.c_str());
}

} // namespace
} // namespace EngineHost::Testing
