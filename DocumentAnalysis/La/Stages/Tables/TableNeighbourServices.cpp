/*
 * Supplies the functions that the table code calls through the shared connections structure, and
 * adapts each to the stage that does the work: white separators, inversion, orientation or the
 * building of words and lines. ConnectTableNeighbourServices puts their addresses into the
 * structure and has to run before the table code can use them. Two of them share one path: the
 * letters of given text lines are pooled by side, built into words and then into lines, and each
 * rebuilt line goes to a visitor that counts or records it. The orientation adapter keeps one
 * expert for its whole life, so settings and prepared caches carry over from call to call.
 */
#include "Stages/Tables/TableNeighbourServices.h"

#include <memory>

#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Stages/Orientation/OrientationExpert.h"
#include "Stages/Pictures/InversionDetector.h"
#include "Stages/Separators/WhiteSeparatorExtractor.h"
#include "Stages/Separators/WordBuilder.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TablePropertiesDetector.h"

namespace {

// The white gaps between a table's text lines, sized by the table's text height;
// the line and word spacings follow from it.
void ExtractTableWhiteSeparators(const OxObj::CArray<CImageObject*>& objects,
                                 const OxObj::CArray<CImageObject*>& obstacles, int resolution, int textHeight,
                                 CImageObjectList& out) {
    // With no objects or no positive text height there is nothing to size the gaps by; out then
    // keeps just what it held on entry.
    if (objects.IsEmpty() || textHeight <= 0) {
        return;
    }
    CWhiteSeparatorExtractor extractor(objects, obstacles, resolution, textHeight, -1, -1);
    // The extractor fills a local list and the result is appended, so separators already in out
    // stay ahead of the new ones.
    CImageObjectList found;
    extractor.Extract(found);
    out.AddListLast(found);
}

// A new detector is set up for each region, so the shares of one call can't leak into the next.
// The image may be null: the table detector's first pass rates cells by their objects alone.
CQuality DetectRegionInversion(const CRectangularArea& region, const OxObj::CArray<CImageObject*>& objects,
                               const OxObj::CArray<CImageObject*>& invertedZones, const CRLEImageBody* image,
                               const CInversionShares& shares) {
    CInversionDetector detector;
    detector.SetSureAreaFraction(shares.strong);
    detector.SetAreaFraction(shares.weak);
    return detector.Detect(Rgn::CRegion(region.ToRect()), objects, invertedZones, image);
}

// The orientation expert in the face the table properties detector reads.
class CTableOrientationExpert : public ITableOrientationExpert {
public:
    // The request carries both parameter objects as plain IObject pointers. One that is null or of
    // another type turns into null in the cast, and the expert is then built with a null pointer
    // in that place.
    CTableOrientationExpert(const CTableOrientationRequest& request, int mode)
        : expert(request.store, dynamic_cast<IRecognizerParams*>(request.recognizerParameters), nullptr,
                 dynamic_cast<CImagePreprocessingData*>(request.preprocessingData), mode) {}

    // These settings stay in the expert until they are set again, so they have to be made before
    // the first question about a region.
    void SetDecisionParameters(int minElongation, int countDominance, int loneDirectionLines,
                               int elongationDominance) override {
        expert.SetElongationFactor(minElongation);
        expert.SetElongatedCountRatio(countDominance);
        expert.SetMinimumElongatedCount(loneDirectionLines);
        expert.SetAspectRatio(elongationDominance);
    }
    bool CanUseRecognition() const override { return expert.CanUseRecognition(true); }
    void PrepareRect(const CRectangularArea& rect) override { expert.PrepareRegionCaches(rect); }
    // The expert returns the axis and writes the rectangle, thickness and length straight into the
    // answer's fields.
    CRegionTextDirection DetectRegionTextDirection(const CRectangularArea& rect, bool inverted) override {
        CRegionTextDirection direction;
        direction.horizontal = expert.DetectRegionAxis(rect, inverted, direction.textRect, direction.lineThickness,
                                                       direction.textLength);
        return direction;
    }
    CRegionOrientation DetectRegionOrientation(const CRectangularArea& rect, bool inverted,
                                               const OxObj::CArray<int>& candidates) override {
        CRegionOrientation orientation;
        // Fewer than two candidates leave nothing to choose between, so the answer keeps its
        // defaults: orientation 0 and found false.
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

// A line of light letters on a dark ground.
constexpr std::uint32_t lightOnDarkFlag = 0x1;

// The letters of the lines' words on one side (normal or light on dark), and the
// supplied words of that side that run downwards.
void CollectLineLetters(const OxObj::CArray<CImageObject*>& lines, bool inverted, CConnectedComponentList& letters,
                        OxObj::CArray<CImageObject*>& extraWords) {
    for (const CImageObject* object : lines) {
        const auto* line = dynamic_cast<const CLineImageObject*>(object);
        // The flag is turned into a bool before the comparison. A line with flags 0x1 is skipped
        // when inverted is false and taken when it is true, so a line counts for exactly one side.
        if (line == nullptr || ((line->Flags() & lightOnDarkFlag) != 0) != inverted) {
            continue;
        }
        for (CImageObject* word : line->Words) {
            // A supplied word is not split into letters. A vertical one is passed on whole, and
            // one that is not vertical is left out of the rebuild.
            if (word->Kind() == IOK_XText) {
                if (word->IsVertical()) {
                    extraWords.Add(word);
                }
                continue;
            }
            const auto* simple = dynamic_cast<const CSimpleImageObject*>(word);
            if (simple == nullptr) {
                continue;
            }
            for (auto* node = simple->Components().First(); node != nullptr; node = node->next) {
                letters.AddLast(node->payload);
            }
        }
    }
}

// The long side must be more than four times the short one: a vertical object 10 wide counts at
// height 41 but not at 40.
bool IsElongatedObject(const CImageObject& object) {
    return object.IsVertical() ? object.Height() > 4 * object.Width() : object.Width() > 4 * object.Height();
}

// The lines' letters built again, side by side (normal, then light on dark), into
// words and lines running downwards, as turned text reads; each rebuilt line is
// handed to the visitor with its side and its number of words.
template <class TVisit>
void RebuildLinesDownwards(const OxObj::CArray<CImageObject*>& lines, int resolution, TVisit visit) {
    // Each side gets its own letters, words and lines, so dark and light letters never meet in one
    // word.
    for (const bool inverted : {false, true}) {
        CConnectedComponentList letters;
        OxObj::CArray<CImageObject*> extraWords;
        CollectLineLetters(lines, inverted, letters, extraWords);
        if (letters.IsEmpty() && extraWords.IsEmpty()) {
            continue;
        }
        CImageObjectList words;
        CWordBuilder(resolution, words, letters, inverted, false).Build();
        // Classification depends on a registered creator; without one the words go on to the line
        // builder unclassified. What lands in scratch is dropped at the end of the block.
        if (CSimpleImageObjectClassifier::Creator(SOCK_GeneralForLA8) != nullptr) {
            CImageObjectList scratch;
            CSimpleImageObjectClassifier(resolution, 0, false, false).Classify(words, scratch);
        }
        // This array holds plain pointers into words and into the caller's lines, so both must
        // outlive the line builder and the visits below.
        OxObj::CArray<CImageObject*> lineWords;
        for (CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
            lineWords.Add(word);
        }
        for (CImageObject* word : extraWords) {
            lineWords.Add(word);
        }
        CImageObjectList rebuilt;
        CLineBuilder(resolution, rebuilt, lineWords, OxObj::CArray<CImageObject*>(), false).Build();
        // The line belongs to a list local to this pass. A visitor has to copy what it wants to
        // keep, as FindDownwardLines does with the rectangle and the word count.
        for (const CImageObject* line = rebuilt.First(); line != nullptr; line = CImageObjectList::Next(line)) {
            visit(*line, inverted);
        }
    }
}

// The turned headings of a tall header band read downwards: the number of
// elongated rebuilt lines.
int CountElongatedRebuiltLines(const OxObj::CArray<CImageObject*>& lines, int resolution) {
    int elongated = 0;
    RebuildLinesDownwards(lines, resolution,
                          [&](const CImageObject& line, bool) { elongated += IsElongatedObject(line) ? 1 : 0; });
    return elongated;
}

// The rebuilt lines that run downwards, with their sides and word counts.
void FindDownwardLines(const OxObj::CArray<CImageObject*>& lines, int resolution, OxObj::CArray<CDownwardLine>& out) {
    RebuildLinesDownwards(lines, resolution, [&](const CImageObject& line, bool inverted) {
        // Rebuilding can still yield lines that are not vertical; these are left out. A vertical
        // object that is not a text line counts as one word.
        if (line.IsVertical()) {
            const auto* textLine = dynamic_cast<const CLineImageObject*>(&line);
            out.Add(CDownwardLine{line.Rect(), textLine != nullptr ? textLine->Words.Size() : 1, inverted});
        }
    });
}

// The caller owns the new expert and must delete it. Null, returned when there is no store, makes
// the table detector give its undecided cells orientation 0.
ITableOrientationExpert* CreateTableOrientationExpert(const CTableOrientationRequest& request, int mode) {
    if (request.store == nullptr) {
        return nullptr;
    }
    return new CTableOrientationExpert(request, mode);
}

} // namespace

// Plain assignments, so a repeated call just stores the same addresses again. Until the first
// call, a detector that finds these entries null falls back to normal, upright cells.
void ConnectTableNeighbourServices() {
    CTableConnections& connections = TableConnections();
    connections.extractWhiteSeparators = ExtractTableWhiteSeparators;
    connections.detectInversion = DetectRegionInversion;
    connections.createOrientationExpert = CreateTableOrientationExpert;
    connections.countElongatedRebuiltLines = CountElongatedRebuiltLines;
    connections.findDownwardLines = FindDownwardLines;
}
