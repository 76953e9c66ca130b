/*
 * Works out what the image analysis still has to do on a page that supplies its own objects.
 * PrepareObjectLayer fills the object set, marks doubtful words, and derives from the set the
 * region left to the image analysis and the flags that steer it. Its flag for suspicious words
 * then decides in ObjectLayerModelMask whether model bits are dropped. ChooseBestObjectLayerResult
 * does not touch the set; it pulls results from a callback until the bound rules out a better one.
 */
#include "Stages/ObjectLayer/ObjectLayerAnalysis.h"

#include "OxObj/Exception.h"
#include "Stages/ObjectLayer/XObjectsExtractor.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASettings.h"

namespace {

const char* const sourceName = "XDocumentAnalyzer";

constexpr int hostFailureWarning = 16;
// Model-mask bits of the models that the supplied words make unnecessary.
constexpr DWORD wordModelBits = 0x1 | 0x4;

} // namespace

bool UseObjectLayerAnalyzer(IPageObjectSource* source) { return source != nullptr && !IsProhibitUsingAuxInfoOn(); }

OxObj::CPtr<IPageObjectSource> GetPageObjectSource(IPageLayout* layout) {
    if (layout == nullptr) {
        return OxObj::CPtr<IPageObjectSource>();
    }
    try {
        return OxObj::CPtr<IPageObjectSource>(layout->GetPageObjects());
    } catch (OxObj::CInternalError*) {
        // This handler stands before the general one, which would otherwise turn an internal error
        // into a mere warning.
        throw;
    } catch (OxObj::CException* error) {
        ReportWarning(error->GetErrorText(), hostFailureWarning);
        // The exception was caught by pointer and ends here, so it is released once its text has
        // been reported.
        error->Delete();
    }
    return OxObj::CPtr<IPageObjectSource>();
}

CObjectLayerPreparation PrepareObjectLayer(IPageObjectSource* source, const Rgn::CRegion& region, int resolution,
                                           bool secondFlag, CXObjectsSet& set) {
    CObjectLayerPreparation preparation;
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 158);
        return preparation;
    }
    const OxObj::CRect bounds = region.GetBoundingRect();
    CXObjectsExtractor extractor(source, CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom),
                                 resolution);
    extractor.Extract(region, set);
    // A word its font does not spell readably is no better than one drawn
    // twice: the image analysis reads it.
    for (const auto& word : set.TextWords) {
        // The marking has to precede BuildRegion and HasNoUsableTextObjects, whose answers depend
        // on which words are suspicious.
        if (!word->IsTextReliable()) {
            word->SetSuspicious(true);
        }
    }
    set.BuildRegion(preparation.AnalysisRegion);
    // The page's own rules are looked at in the image too: bars drawn as rules
    // may be a barcode, which only the image analysis reads.
    for (const auto& rule : set.BlackSeparators) {
        const CRectangularArea rect = rule->GetRect();
        if (!rect.IsEmpty()) {
            preparation.AnalysisRegion.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
        }
    }
    // The cut comes last, because the boxes and rules added above may reach beyond the requested
    // region.
    preparation.AnalysisRegion.Combine(region, Rgn::IntersectRuns);
    preparation.AllWordsSuspicious = set.HasNoUsableTextObjects();
    // Stored data is kept in one case only: no usable words, but at least one raster image.
    preparation.ReplacePreprocessingData = !(preparation.AllWordsSuspicious && !set.RasterImages.empty());
    if (secondFlag) {
        const long long half = region.Area() / 2;
        long long covered = 0;
        for (const auto& raster : set.RasterImages) {
            covered += raster->GetRect().Area();
            if (covered >= half) {
                preparation.SecondPreparation = true;
                break;
            }
        }
    }
    return preparation;
}

DWORD ObjectLayerModelMask(DWORD mask, bool allWordsSuspicious) {
    // With usable words a mask of 0x7 becomes 0x2.
    return allWordsSuspicious ? mask : (mask & ~wordModelBits);
}

CObjectLayerResult ChooseBestObjectLayerResult(const std::function<CObjectLayerResult()>& next) {
    CObjectLayerResult best = next();
    if (!best.HasResult) {
        return best;
    }
    int bound = best.Bound;
    // For example, a first result of quality 60 and bound 90 leads to a second call. If that gives
    // 75 and 80, a third follows; if that gives 70 and 72, the loop stops, since 72 cannot beat
    // 75, and the second result is returned.
    while (bound > best.Quality) {
        const CObjectLayerResult record = next();
        if (!record.HasResult) {
            break;
        }
        if (record.Bound > bound) {
            OX_INTERNAL_ERROR_AT(sourceName, 114);
            break;
        }
        bound = record.Bound;
        if (record.Quality > best.Quality) {
            best = record;
        }
    }
    return best;
}
