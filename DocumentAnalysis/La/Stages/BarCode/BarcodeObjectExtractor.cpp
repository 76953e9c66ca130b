/*
 * Runs the connected locators one after another, gathers their readings in one array, thins out
 * readings that cover the same spot and turns the rest into page objects. The locator list is
 * shared by the whole process and replaced as a whole, so it has to be set before an extraction
 * starts. Candidates keep their relative order through these steps, so the order of the locators
 * shows in the output.
 */
#include "Stages/BarCode/BarcodeObjectExtractor.h"

#include <algorithm>
#include <cstdint>

#include "OxObj/Exception.h"

namespace {

// A reading's characters below this quality are doubtful.
constexpr int goodCharQuality = 50;
// Values 1 and 2 that mark one symbology read upright or upside down: two
// such readings of the same value are one barcode, and the smaller goes.
constexpr int sameSymbolValue1Bits = 0x94;
constexpr int sameSymbolValue2Bits = 0x6;

std::vector<TBarcodeLocatorFactory>& Locators() {
    // Built on the first call, so connecting locators works even from another file's static
    // initialiser.
    static std::vector<TBarcodeLocatorFactory> locators;
    return locators;
}

std::int64_t AreaOf(const OxObj::CRect& rect) {
    return rect.IsEmpty() ? 0 : std::int64_t(rect.Width()) * rect.Height();
}

// The smallest character quality; false for a reading of no characters.
bool MinimumQuality(const Barcodes::CBarcodeText& text, int& quality) {
    if (text.GetCharCount() == 0) {
        return false;
    }
    quality = text.GetChar(0).Quality;
    for (int i = 1; i < text.GetCharCount(); i++) {
        quality = std::min<int>(quality, text.GetChar(i).Quality);
    }
    return true;
}

// Whether of the smaller reading S and the larger L the larger one goes.
bool DropsLarger(const Barcodes::CBarcodeText& smaller, const Barcodes::CBarcodeText& larger) {
    const int value1 = larger.GetValue(1);
    // For such a pair quality is not weighed at all: the smaller reading goes even if the larger
    // one reads badly.
    if (smaller.GetValue(1) == value1 && (value1 & sameSymbolValue1Bits) != 0 &&
        (larger.GetValue(2) & sameSymbolValue2Bits) != 0) {
        return false;
    }
    int largerQuality = 0;
    if (!MinimumQuality(larger, largerQuality) || largerQuality >= goodCharQuality) {
        return false;
    }
    int smallerQuality = 0;
    // The worst character decides, and a reading without characters does not count as doubtful
    // here. With worst qualities of 40 in the larger and 70 in the smaller, the larger goes; with
    // 40 and 45 the smaller goes.
    return !MinimumQuality(smaller, smallerQuality) || smallerQuality >= goodCharQuality;
}

} // namespace

void ConnectBarcodeLocators(const std::vector<TBarcodeLocatorFactory>& locators) { Locators() = locators; }

bool HasBarcodeLocators() { return !Locators().empty(); }

CBarcodeObjectExtractor::CBarcodeObjectExtractor(CImagesAndObjectsStore& store, CImagePreprocessingData* data)
    : store(store), data(data) {}

void CBarcodeObjectExtractor::ExtractBarcodes(IBarcodeParameters* params,
                                              OxObj::CPointerArray<CBarcodeDocumentModelObject>& output,
                                              int minimumSize) {
    if (params == nullptr) {
        OX_INTERNAL_ERROR_AT("BarcodeObjectExtractor", 40);
        return;
    }
    output.DeleteAll();
    CBarcodeCandidateArray all;
    for (TBarcodeLocatorFactory create : Locators()) {
        std::unique_ptr<IBarcodeExtractor> locator = create();
        // Locators empty the array they are given, so each gets its own; handing them the shared
        // one would lose the finds of those before.
        CBarcodeCandidateArray found;
        locator->Extract(store, data, params, found, minimumSize);
        for (const CBarcodeCandidate& candidate : found) {
            all.Add(candidate);
        }
    }
    RemoveOverlappingBarcodes(all);
    CreateBarcodeModelObjects(all, output);
}

void RemoveOverlappingBarcodes(CBarcodeCandidateArray& candidates) {
    for (int i = candidates.Size() - 1; i >= 1; i--) {
        for (int j = i - 1; j >= 0; j--) {
            const OxObj::CRect later = candidates[i].Text->GetPageRect();
            const OxObj::CRect earlier = candidates[j].Text->GetPageRect();
            OxObj::CRect common;
            common.Intersect(later, earlier);
            const std::int64_t laterArea = AreaOf(later);
            const std::int64_t earlierArea = AreaOf(earlier);
            // Exactly half is still allowed. With areas 100 and 60, a common area of 30 keeps both
            // readings and 31 drops one. Empty rectangles give 0 on both sides and are kept.
            if (2 * AreaOf(common) <= std::min(laterArea, earlierArea)) {
                continue;
            }
            // The later reading counts as the smaller one when both are alike.
            const int smaller = earlierArea < laterArea ? j : i;
            const int larger = smaller == i ? j : i;
            const bool dropLarger = DropsLarger(*candidates[smaller].Text, *candidates[larger].Text);
            // Either index may go, and the inner loop must stop because i no longer names the same
            // reading. If the earlier one went, the later has moved down to i - 1, where the outer
            // loop takes it up next and compares it with the remaining earlier ones.
            candidates.DeleteAt(dropLarger ? larger : smaller);
            break;
        }
    }
}

void CreateBarcodeModelObjects(const CBarcodeCandidateArray& candidates,
                               OxObj::CPointerArray<CBarcodeDocumentModelObject>& output) {
    for (const CBarcodeCandidate& candidate : candidates) {
        if (candidate.Rect.IsEmpty() || candidate.Text.IsNull()) {
            continue;
        }
        OxObj::CPtr<CLocatedBarcode> located(new CLocatedBarcodeText(candidate.Text.Get()));
        CBarcodeDocumentModelObject* object = CBarcodeDocumentModelObject::Create(candidate.Rect, located.Get());
        output.Add(object);
        object->UpdateRect();
    }
}
