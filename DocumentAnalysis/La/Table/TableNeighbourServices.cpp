/*
 * Supplies the table code with white gap extraction, inversion detection and orientation detection
 * by wrapping the classes that do this work elsewhere. ConnectTableNeighbourServices stores the
 * three functions in the shared TableConnections object, and the table code reaches them through
 * those pointers. It therefore has to run before the first use of any of them.
 */
#include "Table/TableNeighbourServices.h"

#include <memory>

#include "Src/Orientation/OrientationExpert.h"
#include "Src/Pictures/InversionDetector.h"
#include "Src/Separators/WhiteSeparatorExtractor.h"
#include "Table/TableConnections.h"
#include "Table/TablePropertiesDetector.h"

namespace {

// The white gaps between a table's text lines, sized by the table's text height;
// the line and word spacings follow from it.
void ExtractTableWhiteSeparators(const OxObj::CArray<CImageObject*>& objects,
                                 const OxObj::CArray<CImageObject*>& obstacles, int resolution, int textHeight,
                                 CImageObjectList& out) {
    // Without objects or a positive text height there is nothing to size the gaps by, and out
    // stays as it was.
    if (objects.IsEmpty() || textHeight <= 0) {
        return;
    }
    CWhiteSeparatorExtractor extractor(objects, obstacles, resolution, textHeight, -1, -1);
    CImageObjectList found;
    extractor.Extract(found);
    out.AddListLast(found);
}

CQuality DetectRegionInversion(const CRectangularArea& region, const OxObj::CArray<CImageObject*>& objects,
                               const OxObj::CArray<CImageObject*>& invertedZones, const CRLEImageBody* image,
                               const CInversionShares& shares) {
    // A new detector for each call keeps one call's shares from carrying over into the next.
    CInversionDetector detector;
    detector.SetSureAreaFraction(shares.strong);
    detector.SetAreaFraction(shares.weak);
    return detector.Detect(Rgn::CRegion(region.ToRect()), objects, invertedZones, image);
}

// The orientation expert in the face the table properties detector reads.
class CTableOrientationExpert : public ITableOrientationExpert {
public:
    // A dynamic_cast of a pointer yields null when the object is of another type, so the expert
    // then gets null for that argument and no exception is thrown.
    CTableOrientationExpert(const CTableOrientationRequest& request, int mode)
        : expert(request.store, dynamic_cast<IRecognizerParams*>(request.recognizerParameters), nullptr,
                 dynamic_cast<CImagePreprocessingData*>(request.preprocessingData), mode) {}

    // The two interfaces name these limits differently, and all four are plain ints, so a swapped
    // pair would still compile; keep the pairing when changing either side.
    void SetDecisionParameters(int minElongation, int countDominance, int loneDirectionLines,
                               int elongationDominance) override {
        expert.SetElongationFactor(minElongation);
        expert.SetElongatedCountRatio(countDominance);
        expert.SetMinimumElongatedCount(loneDirectionLines);
        expert.SetAspectRatio(elongationDominance);
    }
    bool CanUseRecognition() const override { return expert.CanUseRecognition(true); }
    void PrepareRect(const CRectangularArea& rect) override { expert.PrepareRegionCaches(rect); }
    CRegionTextDirection DetectRegionTextDirection(const CRectangularArea& rect, bool inverted) override {
        CRegionTextDirection direction;
        // The returned axis goes into horizontal, while the same call fills in the text rectangle,
        // line thickness and text length through its arguments.
        direction.horizontal = expert.DetectRegionAxis(rect, inverted, direction.textRect, direction.lineThickness,
                                                       direction.textLength);
        return direction;
    }
    CRegionOrientation DetectRegionOrientation(const CRectangularArea& rect, bool inverted,
                                               const OxObj::CArray<int>& candidates) override {
        CRegionOrientation orientation;
        // With fewer than two candidates there is nothing to choose between: the default record is
        // returned and the expert is not asked. A lone candidate is not reported back as the
        // answer.
        if (candidates.Size() < 2) {
            return orientation;
        }
        const std::vector<int> codes(candidates.begin(), candidates.end());
        orientation.found = expert.DetectRegionOrientation(rect, inverted, codes, orientation.orientation);
        return orientation;
    }

private:
    COrientationExpert expert;
};

// Gives null when the request has no store. Otherwise the caller takes over the new object, as
// nothing here keeps or deletes it.
ITableOrientationExpert* CreateTableOrientationExpert(const CTableOrientationRequest& request, int mode) {
    if (request.store == nullptr) {
        return nullptr;
    }
    return new CTableOrientationExpert(request, mode);
}

} // namespace

// Sets only these three entries and leaves the table code's own rating functions in place; calling
// it again stores the same pointers.
void ConnectTableNeighbourServices() {
    CTableConnections& connections = TableConnections();
    connections.extractWhiteSeparators = ExtractTableWhiteSeparators;
    connections.detectInversion = DetectRegionInversion;
    connections.createOrientationExpert = CreateTableOrientationExpert;
}
