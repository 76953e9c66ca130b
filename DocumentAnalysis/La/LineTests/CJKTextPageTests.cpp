// CJK text drawn at 300 dpi in Noto Sans CJK JP, in horizontal and in vertical lines:
// the CJK letter builder joins the pieces of letters, the CJK classifier rates them,
// the CJK line builder reads them in the right direction and the direction
// detector and the recogniser's vertical-text test tell the direction.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFont>
#include <QPainter>

#include "LineTests/RenderedTextPage.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Stages/CJK/CJKSimpleImageObjectClassifier.h"
#include "Stages/CJK/CJKStartup.h"
#include "Stages/CJK/CJKTextDirectionDetector.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/Separators/SeparatorStages.h"
#include "TestSupport/TextPageObjects.h"
#include "Tests/BlankImageViews.h"

namespace {

const int resolution = CRenderedTextPage::Resolution;
const int points = 12;
// A 12-point letter is 50 pixels high; letters of a line follow each other closely.
const int letterPitch = 56;
const int linePitch = 110;

const QString lines[] = {
        QString::fromUtf8("日本語の文章を読みます"),
        QString::fromUtf8("今日は天気が良いです"),
        QString::fromUtf8("東京の空は青いでした"),
};

void DrawLetter(CRenderedTextPage& page, int x, int baseline, QChar letter) {
    QPainter painter(&page.Canvas());
    QFont font("Noto Sans CJK JP");
    font.setPixelSize(points * resolution / 72);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(x, baseline, QString(letter));
}

// Lines from top to bottom, letters from left to right.
void DrawHorizontalLines(CRenderedTextPage& page) {
    for (int i = 0; i < 3; i++) {
        for (int k = 0; k < lines[i].size(); k++) {
            DrawLetter(page, 100 + letterPitch * k, 150 + linePitch * i, lines[i][k]);
        }
    }
}

// Columns from right to left, letters from top to bottom.
void DrawVerticalLines(CRenderedTextPage& page) {
    for (int i = 0; i < 3; i++) {
        for (int k = 0; k < lines[i].size(); k++) {
            DrawLetter(page, 400 - linePitch * i, 150 + letterPitch * k, lines[i][k]);
        }
    }
}

// The page's objects as the extraction of a CJK page makes them: the words of both
// directions from the page's components by the word stage (letters first, with the
// CJK letter pass), then classified by the CJK classifier of their direction.
struct CCJKPageObjects {
    OxObj::CPtr<CImagesAndObjectsStore> store;
    int componentCount = 0;

    explicit CCJKPageObjects(const CRenderedTextPage& page)
        : store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, page.Image().width(), page.Image().height()))) {
        RegisterCJKStages();
        store->ImageView = ViewOf(resolution, page.Image().width(), page.Image().height());
        store->SetObjects(new CExtractedImageObjects);
        CExtractedImageObjects& objects = Objects();
        ExtractTextPageComponents(page.Body(), resolution, objects);
        for (const CConnectedComponentList::CNode* node = objects.BlackComponents().First(); node != nullptr;
             node = node->next) {
            componentCount++;
        }
        CSeparatorStageOptions options;
        options.cjk = true;
        BuildPageWords(objects, objects.BlackComponents(), true, options);
        BuildPageWords(objects, objects.BlackComponents(), false, options);
        CCJKSimpleImageObjectClassifierForLA8(resolution, true)
                .ClassifyAndReview(objects.Objects(), CImageObjectList());
        CCJKSimpleImageObjectClassifierForLA8(resolution, false)
                .ClassifyAndReview(objects.VerticalObjects(), CImageObjectList());
    }

    CExtractedImageObjects& Objects() { return store->GetExtractedObjects(); }

    static OxObj::CArray<CImageObject*> ArrayOf(CImageObjectList& list) {
        OxObj::CArray<CImageObject*> array;
        for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
            array.Add(object);
        }
        return array;
    }

    // Runs the CJK line builder over the whole page.
    void BuildLines(CImageObjectList& horizontal, CImageObjectList& vertical) {
        const Rgn::CRegion page(Objects().PageRect().ToRect());
        CCJKLineBuilder builder(Objects(), ArrayOf(Objects().Objects()), ArrayOf(Objects().VerticalObjects()), page,
                                horizontal, vertical);
        builder.BuildLines();
    }
};

struct CDirectionCase {
    const char* name;
    void (*draw)(CRenderedTextPage&);
    int horizontalLines;
    int verticalLines;
    TCJKTextDirection direction;
};

const CDirectionCase directionCases[] = {
        {"horizontal", DrawHorizontalLines, 3, 0, CJKTD_Horizontal},
        {"vertical", DrawVerticalLines, 0, 3, CJKTD_Vertical},
};

} // namespace

TEST(CJKTextPage, LettersAreBuiltFromTheirPieces) {
    // Parts that lie one above the other, close for their size, are joined; thin
    // strokes far apart for their height stay apart.
    for (const char* text : {"京", "意"}) {
        SCOPED_TRACE(text);
        CRenderedTextPage page(300, 300);
        DrawLetter(page, 100, 150, QString::fromUtf8(text).at(0));
        CCJKPageObjects objects(page);
        EXPECT_GE(objects.componentCount, 3);
        EXPECT_LT(objects.Objects().Objects().NumberOfChildren(), objects.componentCount);
        // One object spans most of the letter's height.
        int tallest = 0;
        for (const CImageObject* o = objects.Objects().Objects().First(); o != nullptr; o = CImageObjectList::Next(o)) {
            tallest = std::max(tallest, o->Height());
        }
        EXPECT_GT(2 * tallest, points * resolution / 72);
    }
    // On a page of text no two letters are joined.
    CRenderedTextPage page(800, 400);
    DrawHorizontalLines(page);
    CCJKPageObjects objects(page);
    const int letters = lines[0].size() + lines[1].size() + lines[2].size();
    const int built = objects.Objects().Objects().NumberOfChildren();
    EXPECT_LT(built, objects.componentCount);
    EXPECT_GE(built, letters);
}

TEST(CJKTextPage, LinesRunInTheDirectionOfTheText) {
    for (const CDirectionCase& c : directionCases) {
        SCOPED_TRACE(c.name);
        CRenderedTextPage page(800, 800);
        c.draw(page);
        CCJKPageObjects objects(page);
        CImageObjectList horizontal;
        CImageObjectList vertical;
        objects.BuildLines(horizontal, vertical);
        EXPECT_EQ(horizontal.NumberOfChildren(), c.horizontalLines);
        EXPECT_EQ(vertical.NumberOfChildren(), c.verticalLines);
        for (const CImageObject* line = vertical.First(); line != nullptr; line = CImageObjectList::Next(line)) {
            EXPECT_GT(line->Height(), 8 * line->Width());
        }
        const Rgn::CRegion region(objects.Objects().PageRect().ToRect());
        const CCJKTextDirectionDetector detector(*objects.store, region, horizontal, vertical,
                                                 OxObj::CArray<CRectangularArea>());
        EXPECT_EQ(detector.GetDirection(false), c.direction);
        EXPECT_EQ(detector.GetDirection(true), c.direction);
        EXPECT_EQ(CTextRecognizer::IsVerticalText(*objects.store, region), c.direction == CJKTD_Vertical);
    }
}

TEST(CJKTextPage, GarbageRatingCountsTheLettersOfCJKLinesAsText) {
    // Letters that the classifier rated only as possible letters (level 341) count as
    // weak objects; under a CJK language the remover reads them as CJK lines, and the
    // letters of the lines the CJK line builder keeps count as text.
    // Three letters of one line, too few for their weak ratings to add up to text.
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        CRenderedTextPage page(600, 600);
        for (int k = 0; k < 3; k++) {
            DrawLetter(page, vertical ? 200 : 100 + letterPitch * k, vertical ? 150 + letterPitch * k : 150,
                       lines[1][k]);
        }
        CCJKPageObjects objects(page);
        for (CImageObjectList* list : {&objects.Objects().Objects(), &objects.Objects().VerticalObjects()}) {
            for (CImageObject* o = list->First(); o != nullptr; o = CImageObjectList::Next(o)) {
                if (o->Kind() == IOK_Simple || o->Kind() == IOK_NonRectangularSimple) {
                    static_cast<CSimpleImageObject*>(o)->ClassBitsForUpdate().Reclassify(ClassBit14);
                }
            }
        }
        const Rgn::CRegion region(objects.Objects().PageRect().ToRect());
        CRXYCPage blocks(region, objects.store.Get(), nullptr);
        CRXYCBlock& root = *blocks.Root();
        const CQuality plain = CGarbageRXYCBlocksRemover::GetGarbageQuality(root, resolution, region, false, false);
        const CQuality cjk = CGarbageRXYCBlocksRemover::GetGarbageQuality(root, resolution, region, true, false);
        EXPECT_GT(cjk, plain);
    }
}
