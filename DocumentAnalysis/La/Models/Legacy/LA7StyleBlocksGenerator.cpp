/*
 * Runs the legacy page analysis from start to end and wraps its outcome in one model instance.
 * GenerateNextInstance opens the legacy context, passes the generator itself to one stage after
 * another, and the stages work on the trees and object lists it owns. Afterwards the finished tree
 * is converted from reduced to page resolution, and blocks, covered region and text measures go
 * into the instance. The instance computes nothing later, and its fixed quality equals the
 * generator's upper bound.
 */
#include "Models/Legacy/LA7StyleBlocksGenerator.h"

#include "Legacy/La7/GlobalContextScope.h"
#include "Models/Legacy/LegacyResult.h"
#include "Models/Legacy/LegacyStages.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "OxObj/Exception.h"
#include "Page/Images/PageImageSourceObjects.h"

namespace {

// The context mode bit that selects lifting single text objects out of pictures.
constexpr std::uint32_t LiftTextObjectsMode = 0x2;

// The image-source objects are set for the duration of the pipeline only.
class CImageSourceObjectsScope {
public:
    // The destructor clears the slot and does not restore an earlier value, so two scopes on one
    // slot must not nest. Copying is deleted because a copy would clear the slot while the other
    // scope is still open.
    CImageSourceObjectsScope(CImageSourceObjects*& slot, CImageSourceObjects& objects) : slot(slot) { slot = &objects; }
    ~CImageSourceObjectsScope() { slot = nullptr; }
    CImageSourceObjectsScope(const CImageSourceObjectsScope&) = delete;
    CImageSourceObjectsScope& operator=(const CImageSourceObjectsScope&) = delete;

private:
    CImageSourceObjects*& slot;
};

} // namespace

// Only stores finished values: letterHeight and lineGap must already be scaled to page pixels by
// the caller.
CLA7StyleBlocksInstance::CLA7StyleBlocksInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                 const OxObj::CPtr<CDocumentAnalysisResult>& result,
                                                 const Rgn::CRegion& objectsRegion, int letterHeight, int lineGap)
    : CDocumentModelInstance(region, store), result(result), objectsRegion(objectsRegion), letterHeight(letterHeight),
      lineGap(lineGap) {}

CQuality CLA7StyleBlocksInstance::CalculateQuality() { return CLA7BlocksModelGenerator::LegacyQuality(); }

CQuality CLA7BlocksModelGenerator::LegacyQuality() {
    // Multiplying before the shift keeps the precision: on a scale from 0 to 1000 this gives
    // 512000 >> 10, which is 500.
    static const CQuality quality(CQuality::Minimum + (((CQuality::Maximum - CQuality::Minimum) * 512) >> 10));
    return quality;
}

// The method is const but returns a tree that can be changed, since the constness of a unique_ptr
// does not extend to its object.
LA7::CDocumentObject& CLA7BlocksModelGenerator::DocumentTree() const {
    if (!documentTree) {
        OX_INTERNAL_ERROR_AT("PtrOwner.h", 35);
    }
    return *documentTree;
}

LA7::CRXYCBlock& CLA7BlocksModelGenerator::XYTree() const {
    if (!xyTree) {
        OX_INTERNAL_ERROR_AT("PtrOwner.h", 35);
    }
    return *xyTree;
}

CImageSourceObjects& CLA7BlocksModelGenerator::ImageSourceObjects() const {
    if (imageSourceObjects == nullptr) {
        OX_INTERNAL_ERROR_AT("LA7StyleBlocksGenerator", 472);
    }
    return *imageSourceObjects;
}

int CLA7BlocksModelGenerator::ScaleFactor() const {
    const CDocumentModelContext& context = Context();
    if (context.Store == nullptr || context.Store->ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 245);
        return 1;
    }
    const int resolution = context.Store->ExtractedObjects->ExtractionResolution();
    const int reduced = GetPageImageSource(context.Page, context.Store).ReducedResolution();
    // Refusing a reduced resolution above the extraction resolution keeps the quotient at 1 or
    // more. The division drops the remainder: 300 over 100 gives 3, but 400 over 150 gives 2.
    if (reduced <= 0 || reduced > resolution) {
        OX_INTERNAL_ERROR_AT("LA7StyleBlocksGenerator", 306);
        return 1;
    }
    return resolution / reduced;
}

CDocumentModelInstancePtr CLA7BlocksModelGenerator::GenerateNextInstance() {
    CDocumentModelContext& context = Context();
    CImageSrc& source = GetPageImageSource(context.Page, context.Store);
    // Opened before the first stage and, as locals are destroyed in reverse order, closed after
    // objectsScope.
    const LA7::CGlobalContextScope scope(source.ReducedResolution());
    CImageSourceObjects& objects = GetPageImageSourceObjects(context.Page, context.Store, 0);
    const CImageSourceObjectsScope objectsScope(imageSourceObjects, objects);

    LA7::BuildXYTree(*this);
    LA7::RunBuilderStage(*this);
    LA7::CleanMargins(*this);
    LA7::RunSingDetPass(*this);
    LA7::BuildDocumentTree(*this);
    // Read once because it governs two distant steps: the lifting here and the removal of pictures
    // after clipping. It also takes precedence over the session flag for text blocks.
    const bool liftTextObjects = LA7::TestSessionParamsFlag() || context.HasMode(LiftTextObjectsMode);
    if (liftTextObjects) {
        LA7::LiftTextFromPictures(*this);
    } else if (LA7::TestSessionFlags(LA7::SessionFlagLiftTextBlocks)) {
        LA7::LiftTextBlocksFromPictures(*this);
    }
    LA7::ReturnSmallBlocks(*this);
    LA7::CleanLooseObjects(*this);
    LA7::CorrectDocument(*this);
    LA7::ClipToAnalysisRect(*this);
    if (liftTextObjects) {
        LA7::RemovePictures(*this);
    }

    // From here on the tree is only read. The same k goes to all three conversions, so that
    // blocks, region and measures agree in scale.
    const int k = ScaleFactor();
    const OxObj::CPtr<CDocumentAnalysisResult> result =
            LA7::CreateLegacyResult(DocumentTree(), context.Region, k, *context.Store);
    const Rgn::CRegion covered = LA7::LegacyObjectsRegion(k, DocumentTree(), context.GetRegionRect());
    const LA7::CTextMeasures measures = LA7::LegacyTextMeasures(DocumentTree(), k);
    CDocumentModelInstancePtr instance(new CLA7StyleBlocksInstance(context.Region, context.Store, result, covered,
                                                                   measures.letterHeight, measures.lineGap));
    // One instance is the whole output, so the generator ends itself before returning it.
    Stop();
    return instance;
}

void RegisterLA7BlocksDocumentModel() {
    // The factory makes a new generator on each call, since a used one has stopped and still holds
    // its trees.
    RegisterDocumentModelGenerator(LA7Blocks,
                                   []() -> CDocumentModelGenerator* { return new CLA7BlocksModelGenerator; });
}
