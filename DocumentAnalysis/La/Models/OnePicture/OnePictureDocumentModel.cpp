/*
 * Proposes reading a whole region as one picture. Initialize runs IsSuitable, which stops the
 * generator for unsuitable regions and otherwise leaves the block coverage that MakeInstance
 * needs, so it must come first. MakeInstance gathers the image objects of the covered blocks, has
 * the picture services rate and extract them, and wraps the result in an instance that supplies
 * the quality and the analysis result. A generator yields at most one instance.
 */
#include "Models/OnePicture/OnePictureDocumentModel.h"

#include <algorithm>
#include <vector>

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/SingleColumn/SingleColumnDocumentModel.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"

// Returns one shared object, built on the first call. MakeInstance gives no instance while the
// functions it needs from here are unset.
CPictureServices& PictureServices() {
    static CPictureServices services;
    return services;
}

// Instance ------------------------------------------------------------------------

COnePictureDocumentModelInstance::COnePictureDocumentModelInstance(const Rgn::CRegion& region,
                                                                   CImagesAndObjectsStore* store,
                                                                   CPictureDocumentModelObject* picture,
                                                                   const OxObj::CArray<CImageObject*>& objects,
                                                                   CImageObjectList& list, CModelObjectArray& made,
                                                                   CQuality generationQuality)
    : CDocumentModelInstance(region, store), picture(picture), pictureObjects(objects),
      generationQuality(generationQuality) {
    objectList.AddListLast(list);
    for (CDocumentModelObject* object : made) {
        madeObjects.Add(object);
    }
    // madeObjects now holds these objects, so the list is emptied through its plain pointer array
    // type, to drop the pointers only.
    static_cast<OxObj::CArray<CDocumentModelObject*>&>(made).Empty();
}

// The picture must be finished, because its Quality asserts that. The base of 204 is joined as an
// independent chance, so even a picture of quality 0 keeps some weight. With p = 512 the sum is
// 204 + 512 - 102 = 614, and a generation quality of 768 brings it to 460.
CQuality COnePictureDocumentModelInstance::CalculateQuality() {
    const int p = picture->Quality();
    const int b = CQuality::Level(204);
    const int combined = b + p - b * p / 1024;
    return CQuality(combined * static_cast<int>(generationQuality) / 1024);
}

OxObj::CPtr<CDocumentAnalysisResult> COnePictureDocumentModelInstance::CreateAnalysisResult() {
    CDocumentAnalysisResultCreator creator(GetStore()->GetExtractedObjects());
    creator.AddModelObject(picture, Region());
    return creator.GetResult();
}

// Generator -----------------------------------------------------------------------

bool HasOneIntervalPerBand(const Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> runs;
    OxObj::CArray<OxObj::CRect> bands;
    region.GetRects(runs);
    region.GetBandSpans(bands);
    // Equal counts mean that no band is split into several runs. An L shape has 2 runs in 2 bands
    // and passes; a U shape has 3 runs in 2 bands and fails.
    return runs.Size() == bands.Size();
}

void COnePictureDocumentModelGenerator::Initialize() {
    if (!IsSuitable()) {
        Stop();
    }
}

// Besides answering, this fills coverage, which MakeInstance reads later. A region is refused when
// strong white splits between text blocks add up to too much height, as they do in a page of text
// columns.
bool COnePictureDocumentModelGenerator::IsSuitable() {
    CDocumentModelContext& context = Context();
    if (context.HasMode(NoPictureMode) || !HasOneIntervalPerBand(context.Region)) {
        return false;
    }
    coverage.reset(GetBlockTreeCoverage(context.Page, context.Region, CQuality::Level(768)));
    if (!coverage || coverage->GetBlockCount() == 0) {
        return false;
    }
    const CQuality strong = CQuality::Level(921);
    const auto isStrongWhite = [strong](const CSplitPoint* point) {
        // The flags must equal 0x10 exactly, so a split carrying any further flag does not count.
        // The null test comes first, since a block may lack a split on either side.
        return point && point->Quality >= strong && point->Flags == 0x10;
    };
    std::vector<const CSplitPoint*> lefts;
    std::vector<const CSplitPoint*> rights;
    // The splits that border a block of text: one that holds lines, or words
    // along a line. A gap between the pieces of a drawing alone (a chart's
    // plotted lines, its row of axis labels) parts no columns of text.
    std::vector<const CSplitPoint*> besideText;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        const CRXYCBlock& block = *coverage->GetBlock(i);
        if (block.GapAcrossLines() != -1 || block.GapAlongLines() != -1) {
            // Null and repeated entries do no harm here, because the list is only searched for
            // points already taken into lefts.
            besideText.push_back(block.LeftSplitPoint);
            besideText.push_back(block.RightSplitPoint);
        }
        // Several blocks can share one split, so each is stored once; otherwise its height would
        // be added repeatedly below.
        if (isStrongWhite(block.LeftSplitPoint) &&
            std::find(lefts.begin(), lefts.end(), block.LeftSplitPoint) == lefts.end()) {
            lefts.push_back(block.LeftSplitPoint);
        }
        if (isStrongWhite(block.RightSplitPoint) &&
            std::find(rights.begin(), rights.end(), block.RightSplitPoint) == rights.end()) {
            rights.push_back(block.RightSplitPoint);
        }
    }
    std::int64_t splitHeights = 0;
    for (const CSplitPoint* point : lefts) {
        // A split counts when it is the left side of one block and the right side of another, so
        // that it truly parts two blocks, and when at least one block beside it holds text.
        if (std::find(rights.begin(), rights.end(), point) != rights.end() &&
            std::find(besideText.begin(), besideText.end(), point) != besideText.end()) {
            splitHeights += point->BoundingRect.Height();
        }
    }
    const std::int64_t height = context.Region.GetBottom() - context.Region.GetTop();
    // The splits may add up to four times the region's height. In a region 1000 high, a sum of
    // 4000 still passes and 4001 does not.
    return 4 * height >= splitHeights;
}

CDocumentModelInstancePtr COnePictureDocumentModelGenerator::GenerateNextInstance() {
    CDocumentModelInstancePtr instance = MakeInstance();
    // Stops even when MakeInstance returned null, so a failed attempt is not repeated.
    Stop();
    return instance;
}

CDocumentModelInstancePtr COnePictureDocumentModelGenerator::MakeInstance() {
    const CPictureServices& services = PictureServices();
    const CTextColumnServices& columns = TextColumnServices();
    CDocumentModelContext& context = Context();
    if (!coverage) {
        OX_INTERNAL_ERROR_AT("OnePictureDocumentModelGenerator", 104);
        return CDocumentModelInstancePtr();
    }
    // All three functions are needed further down, so they are checked before any work is done.
    if (!services.RateModelPictures || !services.ExtractOnePicture || !columns.PairQuality) {
        return CDocumentModelInstancePtr();
    }
    const CRectangularArea& regionRect = context.GetRegionRect();
    OxObj::CArray<CImageObject*> objects;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        const CRXYCBlock& block = *coverage->GetBlock(i);
        for (const OxObj::CArray<CImageObject*>* list : {&block.HorizontalObjects(), &block.VerticalObjects()}) {
            for (CImageObject* object : *list) {
                // The rectangle test is a quick way to discard objects before their regions are
                // built.
                if (!regionRect.ContainsWithTolerance(object->Rect(), 0, 0)) {
                    continue;
                }
                Rgn::CRegion own;
                object->GetRegion(own);
                // The region may be no plain rectangle, so an object inside its bounding rectangle
                // can still reach outside it.
                if (context.Region.Contains(own)) {
                    objects.Add(object);
                }
            }
        }
    }
    // The empty test comes first, so the rating is never asked about an empty list.
    if (objects.IsEmpty() || services.RateModelPictures(context, regionRect, objects) < CQuality::Level(256)) {
        return CDocumentModelInstancePtr();
    }
    OxObj::CArray<CImageObject*> first;
    OxObj::CArray<CImageObject*> second;
    CImageObjectList list;
    CModelObjectArray made;
    // Without a request the switch is off.
    const bool secondSwitch = context.Request && (context.Request->GetFirstParamsFlags() & 0x8000) != 0;
    CPictureDocumentModelObject* picture =
            services.ExtractOnePicture(context, objects, secondSwitch, first, second, list, made);
    if (!picture) {
        return CDocumentModelInstancePtr();
    }
    const CQuality generation =
            columns.PairQuality(context, context.Region, Rgn::CRegion(picture->Rect().ToRect()), -1);
    // Both object lists go to the instance as one, with those of second at the end.
    for (CImageObject* object : second) {
        first.Add(object);
    }
    // The constructor takes over the contents of made and leaves it empty.
    return new COnePictureDocumentModelInstance(context.Region, context.Store, picture, first, list, made, generation);
}

void RegisterOnePictureModel() {
    // The factory builds a new generator on each call, as coverage belongs to a single region.
    RegisterDocumentModelGenerator(
            OnePicture, [] { return static_cast<CDocumentModelGenerator*>(new COnePictureDocumentModelGenerator()); });
}

void RegisterBodyDocumentModels() {
    RegisterSingleColumnModel();
    RegisterOnePictureModel();
}
