/*
 * Runs two layout searches against each other, one on the area as it is and one on a prepared
 * copy, and hands out their readings in the coordinates of the original store. A derived search
 * calls SetUpPlainSearch for the first, and PrepareCopy, NestedRegion, NestedRequest and
 * AddCopySearch for the second. Each nested generator wraps its instances, so that the search can
 * tell which side made the one it picks and have it converted. Conversion happens after the
 * choice, so the threshold and the stopping of the other side are settled on the converted
 * quality.
 */
#include "Models/Search/NestedLayoutSearch.h"

#include "Host/HostNames.h"
#include "Host/Params.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Core/Session/LAProgressMonitor.h"

namespace {

// The level above which one reading stops the other.
const CQuality goodReading = CQuality::Level(768);

// Collects what goes wrong while a result is converted: an approximated block is answered with
// true, a lost one with false. Both events share the single warning.
class CConverterCallback : public CDocumentAnalysisResultConverterCallback {
public:
    explicit CConverterCallback(bool report) : pendingReport(report) {}
    bool OnApproximateBlock(const CFoundBlock& /*block*/) override {
        Report();
        return true;
    }
    bool OnLostBlock(const CFoundBlock& /*block*/) override {
        Report();
        return false;
    }

private:
    bool pendingReport;

    // Warning 17 reaches the caller at most once per conversion.
    void Report() {
        if (pendingReport) {
            pendingReport = false;
            ReportWarning(OxObj::CUnicodeString(), 17);
        }
    }
};

} // namespace

// Nested generator -----------------------------------------------------------------

CNestedLayoutGenerator::CNestedLayoutGenerator(CRXYCPage* page, IDocumentModelRequest* request,
                                               CImagesAndObjectsStore* store, CImagesAndObjectsStore* outerStore,
                                               CNestedLayoutSearch& search)
    : CLayoutDocumentModelGenerator(page), request(request), store(store), outerStore(outerStore), search(search) {}

// The wrapper is required, not optional: CNestedLayoutSearch::GenerateNextInstance casts what it
// receives to CNestedSearchInstance to find this generator.
CDocumentModelInstancePtr CNestedLayoutGenerator::GenerateNextInstance() {
    CDocumentModelInstancePtr inner = CLayoutDocumentModelGenerator::GenerateNextInstance();
    if (inner.IsNull()) {
        return inner;
    }
    CDocumentModelInstancePtr wrapper = new CNestedSearchInstance(inner.Get(), this);
    // This tests the quality before conversion and only if the search opts in; the search itself
    // tests the adjusted quality again after conversion.
    if (search.StopsSiblingsOnGoodReading() && wrapper->GetQuality() >= goodReading) {
        StopSiblings();
    }
    return wrapper;
}

CDocumentModelInstancePtr CNestedLayoutGenerator::ConvertInstance(CDocumentModelInstance* instance) {
    // With one store on both sides the regions are already in the caller's coordinates, so there
    // is nothing to map.
    if (store.Get() == outerStore.Get()) {
        return instance;
    }
    return search.MakeConvertedInstance(*this, instance);
}

// Instances -----------------------------------------------------------------------

CNestedSearchInstance::CNestedSearchInstance(CDocumentModelInstance* inner, CNestedLayoutGenerator* generator)
    : CDocumentModelInstance(generator ? generator->Context().Region : Rgn::CRegion(),
                             generator ? generator->GetStore() : nullptr),
      inner(inner), generator(generator) {
    // The initialiser list tests generator for null before using it, so construction gets as far
    // as this report.
    if (!inner || !generator) {
        OX_INTERNAL_ERROR_AT("NestedLayoutSearch", 50);
    }
}

CConvertedNestedInstance::CConvertedNestedInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                   CDocumentModelInstance* inner, CImagesAndObjectsStore* outerStore,
                                                   bool toggleInverted, bool report)
    : CDocumentModelInstance(region, store), inner(inner), outerStore(outerStore), toggleInverted(toggleInverted),
      report(report) {
    if (!inner || !outerStore) {
        OX_INTERNAL_ERROR_AT("NestedLayoutSearch", 80);
    }
}

// Mapped from the copy's store to the outer one on each call; unlike the analysis result, the
// region is not cached.
Rgn::CRegion CConvertedNestedInstance::GetRegion() const {
    Rgn::CRegion out;
    CDocumentAnalysisResultConverter::ConvertRegionBetweenStores(out, inner->GetRegion(), *GetStore(), *outerStore);
    return out;
}

Rgn::CRegion CConvertedNestedInstance::GetObjectsRegion() {
    Rgn::CRegion out;
    CDocumentAnalysisResultConverter::ConvertRegionBetweenStores(out, inner->ObjectsRegion(), *GetStore(), *outerStore);
    return out;
}

void CConvertedNestedInstance::ConvertResult() {
    // A separate flag is needed because a null convertedResult is a valid outcome, a failed
    // conversion. Testing the pointer instead would convert again on each call, and the new
    // callback could repeat the warning.
    if (converted) {
        return;
    }
    converted = true;
    OxObj::CPtr<CDocumentAnalysisResult> result = inner->GetResult();
    if (GetStore() == outerStore.Get()) {
        convertedResult = result;
        return;
    }
    const CDocumentAnalysisResultConverter converter(inner->GetRegion(), toggleInverted, GetStore(), outerStore.Get());
    CConverterCallback callback(report);
    convertedResult = converter.Convert(*result, callback);
}

CQuality CConvertedNestedInstance::CalculateQuality() {
    // The rating depends on whether the result survives conversion, so asking for the quality
    // already triggers the conversion. A reading that cannot be mapped back drops to the minimum
    // however good the inner one was.
    ConvertResult();
    return convertedResult.IsNull() ? CQuality(CQuality::Minimum) : inner->GetQuality();
}

OxObj::CPtr<CDocumentAnalysisResult> CConvertedNestedInstance::CreateAnalysisResult() {
    ConvertResult();
    if (convertedResult.IsNull()) {
        // An empty result stands in for null because callers such as PictureBlockCount use the
        // result without testing it.
        return new CDocumentAnalysisResult();
    }
    return convertedResult;
}

// Search --------------------------------------------------------------------------

bool CNestedLayoutSearch::IsPreferredOnTie(CDocumentModelInstance* first, CDocumentModelInstance* second) {
    if (first->GetAdjustedQuality() != second->GetAdjustedQuality()) {
        OX_INTERNAL_ERROR_AT("NestedLayoutSearch", 170);
    }
    CImagesAndObjectsStore* own = Context().Store;
    // Instances carry the store of the generator that made them, so comparing with the context's
    // store tells the two readings apart. Two readings from the same side give true in either
    // order.
    return first->GetStore() != own || second->GetStore() == own;
}

// Keeps the list ascending, with readings of the unchanged area below those of the copy inside a
// run of equal quality, since the best is taken from the end. Take 500, 600 plain, 600 copy, 700:
// start is 1 for a new 600. A new copy reading passes the plain one and lands at 2, below the
// earlier copy; a new plain reading stays at 1.
void CNestedLayoutSearch::AddInstance(CDocumentModelInstance* instance) {
    OxObj::CArray<CDocumentModelInstancePtr>& stored = StoredInstances();
    const int quality = instance->GetAdjustedQuality();
    int start = 0;
    for (int i = stored.Size() - 1; i >= 0; i--) {
        if (stored[i]->GetAdjustedQuality() < quality) {
            start = i + 1;
            break;
        }
    }
    int i = start;
    while (i < stored.Size() && stored[i]->GetAdjustedQuality() == quality &&
           !IsPreferredOnTie(stored[i].Get(), instance)) {
        i++;
    }
    if (i == start) {
        while (i > 0 && stored[i - 1]->GetAdjustedQuality() == quality &&
               !IsPreferredOnTie(instance, stored[i - 1].Get())) {
            i--;
        }
    }
    InsertInstance(instance, i);
}

CDocumentModelInstancePtr CNestedLayoutSearch::GenerateNextInstance() {
    // Read before the base call, because Search raises the threshold to the quality of the best
    // unconverted reading.
    const CQuality threshold = GetThreshold();
    CDocumentModelInstancePtr instance = COrDocumentModelGenerator::GenerateNextInstance();
    if (instance.IsNull()) {
        return instance;
    }
    auto* wrapper = dynamic_cast<CNestedSearchInstance*>(instance.Get());
    if (!wrapper || !wrapper->GetGenerator()) {
        OX_INTERNAL_ERROR_AT("NestedLayoutSearch", 249);
        return CDocumentModelInstancePtr();
    }
    // Only the instance about to be handed out is converted, which spares the work for those that
    // stay stored.
    CDocumentModelInstancePtr converted = wrapper->GetGenerator()->ConvertInstance(wrapper);
    const CQuality quality = converted->GetAdjustedQuality();
    if (quality >= goodReading) {
        StopOthers(wrapper->GetGenerator());
    }
    // Uses the threshold from entry, not the one Search left. If that was 300, Search raised it to
    // 800 and the conversion then failed with 0, the value set is 300, so the failed reading does
    // not shut out weaker ones.
    SetThreshold(quality > threshold ? quality : threshold);
    return converted;
}

void CNestedLayoutSearch::SetUpPlainSearch(std::uint32_t kind) {
    CDocumentModelContext plain = Context();
    // Without this the nested search could start the same kind of search inside itself.
    plain.AllowedModels &= ~kind;
    auto* generator = new CNestedLayoutGenerator(plain.Page, plain.Request, plain.Store, plain.Store, *this);
    AddGenerator(generator);
    generator->InitOnce(plain, nullptr);
}

OxObj::CPtr<CImagesAndObjectsStore> CNestedLayoutSearch::PrepareCopy(int mode, bool inverted, bool deskew,
                                                                     int& factor) {
    const CDocumentModelContext& context = Context();
    CImagesAndObjectsStore& store = *context.Store;
    CImageForAnalysis& view = store.GetImageView();
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    const int viewResolution = view.GetResolution();
    const int extraction = objects.ExtractionResolution();
    // Guards the division below against zero and against a factor of 0. On this return factor is
    // not written, so a caller has to test the returned pointer before using it.
    if (extraction < 1 || viewResolution < extraction) {
        OX_INTERNAL_ERROR_AT("NestedLayoutSearch", 292);
        return OxObj::CPtr<CImagesAndObjectsStore>();
    }
    factor = viewResolution / extraction;
    Rgn::CRegion area = context.Region;
    if (factor != 1) {
        // The context's region is at extraction resolution and is brought up to that of the view:
        // 300 over 100 gives a factor of 3. Scaling can overshoot the image, as an edge at 334
        // becomes 1002 in an image 1000 wide, hence the clipping.
        area.Scale(factor, 1, factor, 1);
        const CRLEImageData& image = *view.GetBinarisedImage();
        Rgn::CRegion clipped;
        Rgn::Intersect(clipped, area, Rgn::CRegion(OxObj::CRect(0, 0, image.Width(), image.Height())));
        area = clipped;
    }
    store.ConvertRegionToPage(area);

    OxObj::CPtr<IBlockPreprocessingParams> params =
            OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
    if (params.IsNull()) {
        OX_INTERNAL_ERROR_AT("NestedLayoutSearch", 312);
        return OxObj::CPtr<CImagesAndObjectsStore>();
    }
    const bool cjk = context.IsCJK();
    CImagesAndObjectsPreparer preparer(store.Document);
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    preparer.NeedWhiteSeparators = !cjk;
    preparer.NeedGradientSeparators = deskew;
    preparer.NeedVertical = cjk;
    // The request is optional; without one both switches stay off and no preprocessing data is
    // set.
    preparer.LowExtractionResolution = context.Request && context.Request->IsProcessingFlag80000Set();
    preparer.ExtractorOption6 = context.Request && context.Request->UsesLegacyBlocksOnly();
    preparer.CJKText = cjk;
    if (context.Request) {
        preparer.SetPreprocessingData(context.Request->GetPreprocessingData());
    }
    if (deskew) {
        params->SetPreparationMode(mode);
        params->SetInverted(inverted);
    } else {
        params->SetInverted(inverted);
        params->SetPreparationMode(mode);
    }
    const OxObj::CRect bounds = area.GetBoundingRect();
    OxObj::CPtr<CImagesAndObjectsStore> copy = new CImagesAndObjectsStore(store.Document, bounds);
    preparer.Prepare(area, params.Get(), copy);
    return copy;
}

Rgn::CRegion CNestedLayoutSearch::NestedRegion(CImagesAndObjectsStore& copy, int factor) {
    Rgn::CRegion region = copy.Region;
    if (factor != 1) {
        // The reverse of the scaling in PrepareCopy: with factor 3 an edge at 900 goes back to
        // 300. Clipping to the page of the extracted objects keeps rounding from leading outside
        // it.
        region.Scale(1, factor, 1, factor);
        const CRectangularArea& page = copy.GetExtractedObjects().PageRect();
        Rgn::CRegion clipped;
        Rgn::Intersect(clipped, region, Rgn::CRegion(page.ToRect()));
        region = clipped;
    }
    return region;
}

OxObj::CPtr<IDocumentModelRequest> CNestedLayoutSearch::NestedRequest(CImagesAndObjectsStore& copy) const {
    OxObj::CPtr<Image::IRegion> area = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    const OxObj::CRect& page = copy.PageRect;
    // The rectangle starts at the origin because it describes the copy's own image document, not
    // the place of the area on the original page.
    area->SetRect(OxObj::CRect(0, 0, page.Width(), page.Height()));
    const IDocumentModelRequest* request = Context().Request;
    if (!request) {
        return OxObj::CPtr<IDocumentModelRequest>();
    }
    return request->CreateNestedRequest(copy.GetImageDocument(), area.Get());
}

void CNestedLayoutSearch::AddCopySearch(CImagesAndObjectsStore& copy, IDocumentModelRequest* request,
                                        const Rgn::CRegion& region, std::uint32_t kind, bool withParent) {
    CDocumentModelContext nested = Context();
    nested.SetRegion(region);
    // The context's block tree belongs to the unchanged store. With null here and in the
    // constructor call, the nested generator builds its own over the copy.
    nested.Page = nullptr;
    nested.AllowedModels &= ~kind;
    nested.Request = request;
    nested.Store = &copy;
    // The copy goes in as the store and the context's store as the outer one; this difference is
    // what makes ConvertInstance convert.
    auto* generator = new CNestedLayoutGenerator(nullptr, request, &copy, Context().Store, *this);
    AddGenerator(generator);
    generator->InitOnce(nested, withParent ? this : nullptr);
}
