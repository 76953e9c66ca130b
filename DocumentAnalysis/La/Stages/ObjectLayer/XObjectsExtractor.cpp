/*
 * Collects what the host supplies for a page in a private object set and hands it over only when
 * the reading has succeeded. Extract wraps ExtractPhases and turns a host failure into a warning
 * and a restart, so the target never receives a half-read page. The phases depend on their order:
 * the word map built from the text words is needed to mark raster backgrounds and to judge
 * separators, and the vector images must exist before separators are taken out of them. Clipping
 * to the region ends the work.
 */
#include "Stages/ObjectLayer/XObjectsExtractor.h"

#include "OxObj/Exception.h"
#include "Stages/ObjectLayer/SuppliedGeometry.h"
#include "Stages/ObjectLayer/XSeparatorsImagesExtractor.h"
#include "Stages/ObjectLayer/XTextWordExtractor.h"
#include "Stages/ObjectLayer/XVectorImageExtractor.h"
#include "Core/Session/AnalyzeTerminateException.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASession.h"

namespace {

// The warning code of a host failure turned into a warning.
constexpr int hostFailureWarning = 16;
// Pieces merged at once, without the coverage test.
constexpr int manyPieces = 256;

// The result may be empty when the object lies off the page; the callers test for that before they
// create a record.
CRectangularArea ClipTo(const OxObj::CRect& rect, const CRectangularArea& limit) {
    return CRectangularArea::IntersectionOf(CRectangularArea::FromRect(rect), limit);
}

IObjectCollection* Delivered(IObjectCollection* collection) {
    if (collection == nullptr) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return collection;
}

// Called between the phases so that progress is reported during a long read; does nothing without
// a session or a monitor.
void Checkpoint() {
    CLASession* session = GetCurrentSession();
    if (session != nullptr && session->GetTopMonitor() != nullptr) {
        session->GetTopMonitor()->ReportCurrent();
    }
}

bool Touches(const CRectangularArea& a, const CRectangularArea& u) {
    // Borders count: a right edge of 100 touches a left edge of 100, but not one of 101.
    return a.right >= u.left && a.left <= u.right && a.bottom >= u.top && a.top <= u.bottom;
}

// Widened before the multiplication, so the product is formed in 64 bits.
long long AreaOf(const CRectangularArea& r) { return static_cast<long long>(r.Width()) * r.Height(); }

// Merges the touching images after index i into image i; false when none merged.
bool MergeAt(CXObjectsSet::TRecords<CXRasterImage>& images, size_t i) {
    CRectangularArea united = images[i]->GetRect();
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(united.ToRect());
    std::vector<size_t> marked;
    for (size_t j = i + 1; j < images.size(); j++) {
        const CRectangularArea r = images[j]->GetRect();
        // The test is against the growing union, so a piece may join through another without
        // touching image i itself. A piece passed over before the union grew gets its chance when
        // MergeRasterImages tries the same index again.
        if (Touches(r, united)) {
            united.Union(united, r);
            rects.Add(r.ToRect());
            marked.push_back(j);
        }
    }
    if (marked.empty()) {
        return false;
    }
    if (marked.size() < manyPieces) {
        const Rgn::CRegion covered(rects);
        // Region and union come from the same rectangles, so their bounds have to agree.
        if (covered.GetBoundingRect() != united.ToRect()) {
            OX_INTERNAL_ERROR_AT("XRasterImageExtractor", 154);
            return false;
        }
        // Nine tenths in whole numbers: for a union of 10000 pixels a coverage of 9000 is enough
        // and 8999 is not. The marked pieces are merged together or not at all.
        if (10 * covered.Area() < 9 * AreaOf(united)) {
            return false;
        }
    }
    CXObject& image = *images[i];
    // An edge moves outward only, and takes with it whether it is real from the piece that
    // supplies it. On equal edges the image keeps its own mark.
    for (const size_t j : marked) {
        const CXObject& other = *images[j];
        if (other.Left() < image.Left()) {
            image.SetLeft(other.Left(), other.IsLeftReal());
        }
        if (other.Top() < image.Top()) {
            image.SetTop(other.Top(), other.IsTopReal());
        }
        if (other.Right() > image.Right()) {
            image.SetRight(other.Right(), other.IsRightReal());
        }
        if (other.Bottom() > image.Bottom()) {
            image.SetBottom(other.Bottom(), other.IsBottomReal());
        }
    }
    // Erased from the back, so the smaller indices still to come stay valid.
    for (size_t k = marked.size(); k-- > 0;) {
        images.erase(images.begin() + static_cast<std::ptrdiff_t>(marked[k]));
    }
    return true;
}

template <class T>
void RemoveOutside(CXObjectsSet::TRecords<T>& records, const Rgn::CRegion& region) {
    // Walks backwards so that an erased record does not shift those not yet visited.
    for (size_t i = records.size(); i-- > 0;) {
        if (!region.IntersectsRect(records[i]->GetRect().ToRect())) {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace

void MergeRasterImages(CXObjectsSet::TRecords<CXRasterImage>& images) {
    size_t i = 0;
    while (i < images.size()) {
        // The index stays after a merge, because the larger image may now touch pieces it missed
        // before. The loop ends, since each merge removes at least one image.
        if (!MergeAt(images, i)) {
            i++;
        }
    }
}

void ExtractRasterImages(IObjectCollection* rasters, const CRectangularArea& pageRect, const CXWordMap& words,
                         CXObjectsSet::TRecords<CXRasterImage>& images) {
    for (int i = 0; i < rasters->GetCount(); i++) {
        OxObj::CPtr<IPageImageObject> raster = OxObj::CastObject<IPageImageObject>(rasters->GetItem(i));
        if (raster.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 252);
            return;
        }
        const CRectangularArea rect = ClipTo(raster->GetRect(), pageRect);
        if (!rect.IsEmpty()) {
            std::unique_ptr<CXRasterImage> image(new CXRasterImage);
            image->SetRect(rect, true);
            images.push_back(std::move(image));
        }
    }
    // Merged before the background test, so a scan delivered in strips is judged as a whole: five
    // strips of a fifth of the page each fail the test alone, but pass it together.
    MergeRasterImages(images);
    // A background image (a page scan under the text) is left to the image analysis:
    // it carries the background mark.
    const long long pageArea = AreaOf(pageRect);
    for (auto& image : images) {
        const CRectangularArea rect = CRectangularArea::IntersectionOf(image->GetRect(), pageRect);
        // Strictly more than four fifths: on a page of 1000 pixels, 801 count as most of it and
        // 800 do not.
        const bool mostOfPage = !rect.IsEmpty() && 5 * AreaOf(rect) > 4 * pageArea;
        if (mostOfPage || !words.Overlapping(image->GetRect()).empty()) {
            image->SetBackground(true);
        }
    }
}

CXObjectsExtractor::CXObjectsExtractor(IPageObjectSource* givenSource, const CRectangularArea& givenPageRect,
                                       int givenResolution)
    : source(givenSource), pageRect(givenPageRect), resolution(givenResolution) {
    if (source.IsNull()) {
        OX_INTERNAL_ERROR_AT("XObjectsExtractor", 127);
    }
    if (resolution <= 0) {
        OX_INTERNAL_ERROR_AT("ExtractedXObjects", 125);
    }
    set.SetValue(resolution);
}

void CXObjectsExtractor::Extract(const Rgn::CRegion& region, CXObjectsSet& target) {
    try {
        ExtractPhases(region);
    } catch (OxObj::CInternalError*) {
        // Internal errors and a termination already under way pass unchanged; only other failures
        // of the host lead to the restart below.
        throw;
    } catch (CAnalyzeTerminateException*) {
        throw;
    } catch (OxObj::CException* error) {
        ReportWarning(error->GetErrorText(), hostFailureWarning);
        error->Delete();
        // The error is released before this call, because control leaves the function here and
        // does not reach the move into the target.
        ThrowAnalyzeTerminateWithoutPageObjects();
    }
    set.MoveTo(target);
}

void CXObjectsExtractor::ExtractPhases(const Rgn::CRegion& region) {
    ExtractSuppliedWords(Delivered(source->GetTextBlocks()), pageRect, set);
    // The map must be filled before the raster phase and the separator extractors, which ask it
    // for overlapping words.
    words.Build(set, pageRect);
    Checkpoint();
    ExtractRasterImages(Delivered(source->GetRasters()), pageRect, words, set.RasterImages);
    Checkpoint();
    ExtractPlainObjects(Delivered(source->GetShadings()), false, set.ShadingImages);
    Checkpoint();
    ExtractVectorImages(Delivered(source->GetDrawings()), pageRect, resolution, set);
    // The order matters. Each extractor moves its finds out of the vector images, and a solid
    // filled rectangle is acceptable to both the black and the gradient one, so the gradient
    // extractor sees only what the black one left.
    CXBlackSeparatorsImagesExtractor(words, resolution).Extract(set);
    CXDottedSeparatorsImagesExtractor(words, resolution).Extract(set);
    CXGradientSeparatorsImagesExtractor(words, resolution).Extract(set);
    Checkpoint();
    ExtractPlainObjects(Delivered(source->GetAnnotations()), true, set.Annotations);
    Checkpoint();
    // Done after the separators, so words on the page but outside the region still count when
    // rules and boxes are judged.
    ClipToRegion(region);
    Checkpoint();
}

// Shadings and annotations come through different interfaces, which the flag selects; only their
// rectangles are kept.
void CXObjectsExtractor::ExtractPlainObjects(IObjectCollection* items, bool annotations,
                                             CXObjectsSet::TRecords<CXObject>& out) const {
    for (int i = 0; i < items->GetCount(); i++) {
        OxObj::CRect rect;
        if (annotations) {
            OxObj::CPtr<IPageAnnotation> item = OxObj::CastObject<IPageAnnotation>(items->GetItem(i));
            if (item.IsNull()) {
                OX_INTERNAL_ERROR_AT("Object", 252);
                return;
            }
            rect = item->GetRect();
        } else {
            OxObj::CPtr<IPageImageObject> item = OxObj::CastObject<IPageImageObject>(items->GetItem(i));
            if (item.IsNull()) {
                OX_INTERNAL_ERROR_AT("Object", 252);
                return;
            }
            rect = item->GetRect();
        }
        const CRectangularArea clipped = ClipTo(rect, pageRect);
        if (!clipped.IsEmpty()) {
            std::unique_ptr<CXObject> object(new CXObject);
            // The edges are marked real, also where the page border has cut the object.
            object->SetRect(clipped, true);
            out.push_back(std::move(object));
        }
    }
}

// A record goes only when its rectangle misses the region entirely; one that is partly inside
// keeps its full rectangle. Annotations are left alone.
void CXObjectsExtractor::ClipToRegion(const Rgn::CRegion& region) {
    RemoveOutside(set.TextWords, region);
    RemoveOutside(set.RasterImages, region);
    RemoveOutside(set.ShadingImages, region);
    RemoveOutside(set.VectorImages, region);
    RemoveOutside(set.BlackSeparators, region);
    RemoveOutside(set.DottedSeparators, region);
    RemoveOutside(set.GradientSeparators, region);
    RemoveOutside(set.UnknownObjects, region);
}
