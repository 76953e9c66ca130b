/*
 * Turns a binarised page image into lists of components, separators, words and noise, in a fixed
 * order of stages. The work of several stages is done by functions connected from outside through
 * a shared table, and a stage without a function is skipped. Extract fills the extractor's working
 * set, where each stage builds on the lists of the earlier ones, and then moves the content to the
 * caller's set. Gradient and white separators come from separate passes over a set that already
 * has its resolution and page rectangle.
 */
#include "Page/Images/ImageObjectsExtractor.h"

#include <algorithm>
#include <vector>

#include "OxObj/Exception.h"
#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/RunLength/ImageReader.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASession.h"
#include "UnSup/Quality.h"

namespace {

// One table for all extractors, indexed by stage; it starts as nulls, and null means not
// connected.
TExtractionStageFunction stages[ES_Count] = {};

// Letter quality of a quarter: Min + (Max - Min) x 256 / 1024.
CQuality QuarterQuality() { return CQuality::FromRatio(256, 1024); }

void ReportProgress() {
    CLASession* session = GetCurrentSession();
    // Extraction also runs without a session or a monitor; progress is then simply not reported.
    if (session != nullptr && session->GetTopMonitor() != nullptr) {
        session->GetTopMonitor()->ReportCurrent();
    }
}

CQuality LetterQualityOf(const CImageObject* object) {
    // The kind decides whether the cast to a word object is valid. Other kinds get the minimum,
    // which keeps them out of the letters below.
    switch (object->Kind()) {
    case IOK_Simple:
    case IOK_NonRectangularSimple:
    case IOK_XText:
        return static_cast<const CWordImageObject*>(object)->GetLetterQuality();
    default:
        return CQuality::Minimum;
    }
}

void CollectLetters(const CImageObjectList& list, OxObj::CArray<CImageObject*>& letters) {
    const CQuality quarter = QuarterQuality();
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Written as not less than, so an object of exactly a quarter still counts as a letter.
        if (!(LetterQualityOf(object) < quarter)) {
            letters.Add(object);
        }
    }
}

// The union of the shapes of a list's objects.
Rgn::CRegion UnionOfShapes(const CImageObjectList& list) {
    Rgn::CRegion all;
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        Rgn::CRegion shape;
        object->GetRegion(shape);
        // The shapes are used instead of the rectangles, so a bent or slanted separator does not
        // cover the whole area around it.
        all.Combine(shape, Rgn::UniteRuns);
    }
    return all;
}

// Moves the objects of the list that meet the region and that the test accepts to the
// target list.
template <typename TTest>
void MoveMeetingWhere(CImageObjectList& list, const Rgn::CRegion& region, CImageObjectList& target, TTest test) {
    if (region.IsEmpty()) {
        return;
    }
    CImageObject* object = list.First();
    while (object != nullptr) {
        // Taken before the move, because detaching the object and adding it to the target changes
        // its links.
        CImageObject* next = CImageObjectList::Next(object);
        if (object->Intersects(region) && test(*object)) {
            object->Detach();
            target.AddLast(object);
        }
        object = next;
    }
}

// Moves the objects of the list that meet the region to the target list.
void MoveMeeting(CImageObjectList& list, const Rgn::CRegion& region, CImageObjectList& target) {
    MoveMeetingWhere(list, region, target, [](const CImageObject&) { return true; });
}

// The rows of the rectangle that lie clear of the region across its whole width.
int RowsClearOf(const Rgn::CRegion& region, const CRectangularArea& rect) {
    int clear = 0;
    for (int y = rect.top; y < rect.bottom; y++) {
        // Each row is tested as a strip one pixel high; a single touching pixel makes the row
        // count as not clear.
        if (!region.IntersectsRect(CRectangularArea(rect.left, y, rect.right, y + 1).ToRect())) {
            clear++;
        }
    }
    return clear;
}

// Moves the objects of the list that meet a rule's zone to the target list, except
// a text-sized object (at most the given height) with less than half of its
// rectangle in the zone, or with a third of its rows clear of the zone across its
// whole width: a word whose letters touch a rule, or come closer to it than the
// margin, reaches well out of the zone and stays text, and so does a word set
// tightly between two rules, whose top and bottom both lie in the zone while its
// middle rows run clear of it; what is left of a rule (its stubs and specks along
// it) lies inside the zone, and a large object standing on a rule (a chart's bar on
// its axis) goes as before.
void MoveOnRules(CImageObjectList& list, const Rgn::CRegion& zone, int textHeight, CImageObjectList& target) {
    MoveMeetingWhere(list, zone, target, [&zone, textHeight](const CImageObject& object) {
        const std::int64_t area = object.Rect().Area();
        const std::int64_t inside = zone.IntersectionAreaWithRect(object.Rect().ToRect());
        if (object.Height() > textHeight) {
            return true;
        }
        // A word 40 wide and 10 high with its top 6 rows in the zone has 240 of 400 pixels inside,
        // which is over half, but 3 x 4 clear rows is not below 10, so it stays. With 7 rows
        // inside, 3 x 3 is below 10 and it moves.
        return 2 * inside >= area && 3 * RowsClearOf(zone, object.Rect()) < object.Height();
    });
}

Rgn::CRegion Inflated(Rgn::CRegion region, int margin) {
    // An empty region is returned as it is, so that a page without separators gives an empty zone
    // and nothing is moved.
    if (!region.IsEmpty()) {
        region.Inflate(margin, margin);
    }
    return region;
}

// The black runs of one object's components inside its rectangle, moved to the
// origin, from the indexed image, reduced by 2^power: each row is cut from the
// page and handed to the reduction at once (a page has thousands of objects,
// and an image of each one's rows would be made only to be read once).
OxObj::CPtr<CRLEImageBody> ReducedObjectImage(const CIndexedRLEImage& image, const CSimpleImageObject& object,
                                              int power) {
    // Most objects the classification reduces are a letter of one or two components.
    OxObj::CInlineBufferArray<std::int32_t, 8> numbers;
    for (const CConnectedComponentList::CNode* node = object.Components().First(); node != nullptr; node = node->next) {
        numbers.Add(node->payload->Number());
    }
    // The binary search over the runs below needs the numbers in order.
    std::sort(numbers.Ptr(), numbers.Ptr() + numbers.Size());
    const CRectangularArea& rect = object.Rect();
    // One buffer serves all rows: the pointer the lambda returns holds only until the lambda is
    // called for the next row.
    OxObj::CInlineBufferArray<RLELine::CRun, 32> row;
    return CImageReader::ReduceRows(rect.Width(), rect.Height(), false, power, [&](int offset) {
        const int y = rect.top + offset;
        row.Empty();
        // A row of the rectangle outside the image is handed over empty instead of being read.
        if (y >= 0 && y < image.Height()) {
            for (const CIndexedRun* run = image.RowStart(y); !run->run.IsTerminator(); run++) {
                // Runs are clipped to the rectangle and shifted to its origin: with left 100, a
                // run from 95 to 110 becomes 0 to 10. Runs of other components that reach into the
                // rectangle are left out by their number.
                const int start = std::max<int>(run->run.start, rect.left);
                const int end = std::min<int>(run->run.End(), rect.right);
                if (start < end && std::binary_search(numbers.Ptr(), numbers.Ptr() + numbers.Size(), run->component)) {
                    row.Add(RLELine::CRun{static_cast<std::int16_t>(start - rect.left),
                                          static_cast<std::int16_t>(end - rect.left)});
                }
            }
        }
        // Added to empty rows as well, since the reduction reads up to the terminator.
        row.Add(RLELine::Terminator);
        return static_cast<const RLELine::CRun*>(row.Ptr());
    });
}

// A simple object of the reduced body's components: rectangle and merged statistics.
CSimpleImageObject* ReducedCopy(const CSimpleImageObject& source, const CIndexedRLEImage& image, int power,
                                int resolution) {
    OxObj::CPtr<CRLEImageBody> reduced = ReducedObjectImage(image, source, power);
    CComponentStatistics statistics;
    CRectangularArea bounds;
    // With nothing to measure there is no copy; ClassifyObjects then gives the source no class
    // bits.
    if (!CRLSAExtractor(reduced, resolution, false).MeasureAllComponents(statistics, bounds)) {
        return nullptr;
    }
    CSimpleImageObject* copy = new CSimpleImageObject();
    // The measured bounds count from the object's own corner, so the reduced corner is added to
    // get page coordinates: with power 1, a left of 101 adds 50.
    const int left = source.left >> power, top = source.top >> power;
    copy->SetRect(CRectangularArea(bounds.left + left, bounds.top + top, bounds.right + left, bounds.bottom + top));
    copy->SetStatistics(statistics);
    copy->SetFlags(source.Flags());
    return copy;
}

int ClassifierMode(bool horizontal) {
    // The lowest bit carries the direction; the alternative thresholds are added only when the
    // session's parameter 0 exists, offers attributes and has the bit set.
    int mode = horizontal ? 1 : 0;
    CLASession* session = GetCurrentSession();
    IBinaryAttributes* flags =
            session != nullptr ? dynamic_cast<IBinaryAttributes*>(session->GetParameter(0)) : nullptr;
    if (flags != nullptr && (flags->GetAttributes() & ClassifierAlternativeThresholdsBit) != 0) {
        mode |= ClassifierAlternativeThresholdsBit;
    }
    return mode;
}

} // namespace

OxObj::CPtr<CRLEImageBody> BodyOfImageData(const CRLEImageData& image) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(image.Width(), image.Height()));
    const RLELine::CRun* row = image.Rows();
    // The data has no row index, so the start of each row is found by skipping one row from the
    // previous start.
    for (int y = 0; y < image.Height(); y++) {
        body->AppendRow(row);
        row = RLELine::SkipRows(row, image.DataEnd(), 1);
    }
    return body;
}

OxObj::CPtr<CRLEImageData> ImageDataOfBody(const CRLEImageBody& body) {
    // At least one word is asked for, so a body without any words does not request an empty block.
    OxObj::CPtr<CRLEImageData> image = CRLEImageData::Create(std::max(body.WordCount(), 1));
    image->SetWidth(body.Width());
    image->SetHeight(body.Height());
    RLELine::CRun* out = image->Rows();
    for (int y = 0; y < body.Height(); y++) {
        // Rows are packed one behind the other; the copy returns the place where the next one
        // starts.
        out = std::copy(body.RowStart(y), body.RowEnd(y), out);
    }
    return image;
}

CImageObjectsExtractor::CImageObjectsExtractor(CImageForAnalysis* view)
    : view(view), workingSet(new CExtractedImageObjects()) {}

TExtractionStageFunction CImageObjectsExtractor::ConnectStage(TExtractionStage stage,
                                                              TExtractionStageFunction function) {
    OX_ASSERT(stage >= 0 && stage < ES_Count);
    // The previous function goes back to the caller, who can connect it again later; connecting
    // null switches the stage off.
    const TExtractionStageFunction previous = stages[stage];
    stages[stage] = function;
    return previous;
}

bool CImageObjectsExtractor::IsStageConnected(TExtractionStage stage) {
    OX_ASSERT(stage >= 0 && stage < ES_Count);
    return stages[stage] != nullptr;
}

bool CImageObjectsExtractor::RunStage(TExtractionStage stage, CExtractedImageObjects& set,
                                      OxObj::CPtr<CRLEImageBody>& image, int resolution, const Rgn::CRegion* region) {
    // False tells that nothing ran, and set and image are then untouched.
    const TExtractionStageFunction function = stages[stage];
    if (function == nullptr) {
        return false;
    }
    CExtractionStageContext context{*this, set, image, resolution, region};
    function(context);
    return true;
}

OxObj::CPtr<CRLEImageBody> CImageObjectsExtractor::ReadExtractionImage(CImageForAnalysis& view, bool lowResolution,
                                                                       int& extractionResolution) {
    // The resolution is halved until it fits the limit: 600 becomes 300 after one halving, or 150
    // after two in low resolution. The image is reduced by the same number of halvings, so that
    // its pixels match the resolution given back.
    const int limit = lowResolution ? 239 : 400;
    int resolution = view.GetResolution();
    int halvings = 0;
    while (resolution > limit) {
        resolution /= 2;
        halvings++;
    }
    extractionResolution = resolution;
    return CImageReader::Reduce(BodyOfImageData(*view.GetBinarisedImage()), 0, halvings);
}

void CImageObjectsExtractor::Extract(const OxObj::CPtr<CRLEImageBody>& image, int resolution,
                                     CExtractedImageObjects& target) {
    if (resolution <= 0) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 231);
    }
    CExtractedImageObjects& set = *workingSet;
    set.SetExtractionResolution(resolution);
    // An extractor may be made without a view; the page then counts as not skewed.
    set.SetSkewTangent(view != nullptr ? view->GetSkewTangent() : 0.0);
    const CRectangularArea pageRect(0, 0, image.IsNull() ? 0 : image->Width(), image.IsNull() ? 0 : image->Height());
    if (pageRect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 242);
    }
    set.SetPageRect(pageRect);
    // A second pointer to the image, handed by reference from stage to stage; the caller's pointer
    // stays as it was.
    OxObj::CPtr<CRLEImageBody> current = image;

    // Stage 1: white components.
    if (ExtractWhite) {
        ExtractWhiteComponents(current, resolution);
    }
    ReportProgress();
    // Stage 2: inverted zones and white objects.
    if (ExtractWhite && IsStageConnected(ES_InvertedZones)) {
        // Marked before the stage runs, so the lists count as filled even when the stage finds
        // nothing.
        set.InvertedZones().MarkFilled();
        set.WhiteObjects().MarkFilled();
        if (ExtractVertical) {
            set.VerticalWhiteObjects().MarkFilled();
            set.ResetSecondObjectsMap();
        }
        set.ResetObjectsMap();
        RunStage(ES_InvertedZones, set, current, resolution, nullptr);
    }
    ReportProgress();
    // Stage 3: black separators.
    if (ExtractBlackSeparators && IsStageConnected(ES_BlackSeparators)) {
        set.BlackSeparators().MarkFilled();
        set.ResetObjectsMap();
        RunStage(ES_BlackSeparators, set, current, resolution, nullptr);
    }
    ReportProgress();
    // Stage 4: black components of the filtered image.
    if (ExtractObjects || ExtractDottedSeparators) {
        ExtractBlackComponents(current, resolution);
    }
    ReportProgress();
    // Stage 5: dotted separators and dots.
    if (ExtractDottedSeparators) {
        ExtractDotted(current, resolution);
    }
    ReportProgress();
    // Stage 6: objects.
    if (ExtractObjects) {
        ExtractObjectsStage(current, resolution);
    }
    ReportProgress();
    // Up to here the results are only in the working set; the typical heights are measured on the
    // target and therefore have to follow the move.
    set.MoveContentTo(target);
    SetTypicalHeights(target);
}

void CImageObjectsExtractor::ExtractWhiteComponents(const OxObj::CPtr<CRLEImageBody>& image, int resolution) {
    CExtractedImageObjects& set = *workingSet;
    set.WhiteComponents().MarkExtracted();
    CConnectedComponentList noise;
    CRLSAExtractor(image, resolution, true)
            .ExtractIndexedComponents(set.WhiteComponents(), noise, set.WhiteComponentsImage());
    // The noise list ends with this function, so the runs of its components are taken out of the
    // indexed image and no run is left with the number of a component that is in no list.
    CRLSAExtractor::RemoveNoiseRuns(noise, set.WhiteComponentsImage());
}

// The image pointer is taken by value: if a filter puts another image in its place, the later
// stages of Extract still see the unfiltered one.
void CImageObjectsExtractor::ExtractBlackComponents(OxObj::CPtr<CRLEImageBody> image, int resolution) {
    CExtractedImageObjects& set = *workingSet;
    set.BlackComponents().MarkExtracted();
    // The filters have something to remove only if the earlier stages found zones or separators;
    // without any, the image is used as it is.
    if (!set.InvertedZones().IsEmpty()) {
        RunStage(ES_InvertedZoneFilter, set, image, resolution, nullptr);
    }
    if (!set.BlackSeparators().IsEmpty()) {
        RunStage(ES_SeparatorFilter, set, image, resolution, nullptr);
    }
    CConnectedComponentList noise;
    CRLSAExtractor(image, resolution, false)
            .ExtractIndexedComponents(set.BlackComponents(), noise, set.BlackComponentsImage());
    CRLSAExtractor::RemoveNoiseRuns(noise, set.BlackComponentsImage());
}

void CImageObjectsExtractor::ExtractDotted(OxObj::CPtr<CRLEImageBody>& image, int resolution) {
    CExtractedImageObjects& set = *workingSet;
    if (!set.BlackComponents().IsExtracted()) {
        OX_INTERNAL_ERROR_AT("ImageObjectsExtractor", 856);
    }
    if (!IsStageConnected(ES_DottedSeparators)) {
        return;
    }
    set.DottedSeparators().MarkFilled();
    // Three quarters of a point is about 3 pixels at 300 dpi; at very low resolutions the margin
    // stays at one pixel.
    const int margin = std::max(1, FractionOfPointsToPixels(OxObj::rational(3, 4), resolution));
    const Rgn::CRegion nearSeparators = Inflated(UnionOfShapes(set.BlackSeparators()), margin);
    // Components touching a black separator cannot be dots: they wait aside.
    CConnectedComponentList kept;
    CConnectedComponentList aside;
    for (const CConnectedComponentList::CNode* node = set.BlackComponents().First(); node != nullptr;
         node = node->next) {
        const bool near = !nearSeparators.IsEmpty() && nearSeparators.IntersectsRect(node->payload->Rect().ToRect());
        (near ? aside : kept).AddLast(node->payload);
    }
    // The list is rebuilt from the components kept, so the stage sees only these. Those set aside
    // must return afterwards, or the parts of letters near a separator would be lost to the object
    // stage; they end up last in the list.
    set.BlackComponents().DeleteAll();
    MoveComponents(kept, set.BlackComponents());
    set.ResetObjectsMap();
    RunStage(ES_DottedSeparators, set, image, resolution, nullptr);
    MoveComponents(aside, set.BlackComponents());
}

void CImageObjectsExtractor::ExtractObjectsStage(OxObj::CPtr<CRLEImageBody>& image, int resolution) {
    CExtractedImageObjects& set = *workingSet;
    set.Objects().MarkFilled();
    // The objects are made from the black components, so ExtractBlackComponents must have run
    // first.
    if (!set.BlackComponents().IsExtracted()) {
        OX_INTERNAL_ERROR_AT("ImageObjectsExtractor", 808);
    }
    // Runs before any component has become an object, so what it changes in the components still
    // reaches the words.
    if (DetectMatrixPrint && IsStageConnected(ES_MatrixPrint)) {
        set.GetComponentsImage();
        set.ResetObjectsMap();
        RunStage(ES_MatrixPrint, set, image, resolution, nullptr);
    }
    set.ResetObjectsMap();
    // Every component becomes a letter object; the word stage merges them.
    for (const CConnectedComponentList::CNode* node = set.BlackComponents().First(); node != nullptr;
         node = node->next) {
        set.Objects().AddLast(CSimpleImageObject::CreateFromComponents(*node));
    }
    RunStage(ES_Words, set, image, resolution, nullptr);
    // Objects on the separators and in the inverted zones are noise; the letters
    // touching a black rule are not on it.
    const int c = std::max(1, FractionOfPointsToPixels(OxObj::rational(3, 2), resolution));
    MoveOnRules(set.Objects(), Inflated(UnionOfShapes(set.BlackSeparators()), c),
                FractionOfPointsToPixels(OxObj::rational(12), resolution), set.Noise());
    MoveMeeting(set.Objects(), Inflated(UnionOfShapes(set.DottedSeparators()), c), set.Noise());
    MoveMeeting(set.Objects(), Inflated(UnionOfShapes(set.InvertedZones()), 2 * c), set.Noise());
    // Classified only now, so the objects just moved to the noise have no part in judging their
    // neighbours.
    ClassifyObjects(set.Objects(), true, resolution, set.BlackComponentsImage().Get(), CJKText);
    CImageObject* object = set.Objects().First();
    while (object != nullptr) {
        CImageObject* next = CImageObjectList::Next(object);
        // A simple object that got no class at all is noise. Objects of other kinds stay, since
        // their class is not decided here.
        if (CImageObjectClassifierBase::IsSimpleImageObject(object) &&
            static_cast<std::uint32_t>(CImageObjectClassifierBase::GetClassBits(object)) == 0) {
            object->Detach();
            set.Noise().AddLast(object);
        }
        object = next;
    }
    if (ExtractVertical && IsStageConnected(ES_VerticalWords)) {
        // The vertical words are a second reading of the page in a list of their own; the
        // horizontal objects stay where they are.
        set.VerticalObjects().MarkFilled();
        set.ResetSecondObjectsMap();
        RunStage(ES_VerticalWords, set, image, resolution, nullptr);
        // The vertical words are rated like the horizontal ones, turned: without their
        // classes no vertical word counts as text.
        ClassifyObjects(set.VerticalObjects(), false, resolution, set.BlackComponentsImage().Get(), CJKText);
    }
}

void CImageObjectsExtractor::ClassifyObjects(CImageObjectList& objects, bool horizontal, int resolution,
                                             const CIndexedRLEImage* componentsImage, bool isCJK) {
    // The direction also turns the order of the sort. It comes first because the copies below are
    // made in list order, which the classification in context then works on.
    const CRectangularArea::CompareByPosition before(!horizontal);
    OxObj::SortList(objects, [&](const CImageObject* a, const CImageObject* b) { return before(*a, *b); });
    int d = 0;
    // Counts the halvings that bring the resolution below 240: 300 needs one and gives 150, 480
    // needs two and gives 120, and 200 needs none.
    for (int r = resolution; r >= 240; r /= 2) {
        d++;
    }
    const CImageObjectList noReferences;
    // Without a need to reduce, or without the indexed image to cut the objects from, the objects
    // are classified directly at their own resolution.
    if (d == 0 || componentsImage == nullptr) {
        CSimpleImageObjectClassifier classifier(resolution, ClassifierMode(horizontal), isCJK, false);
        classifier.Classify(objects, noReferences);
        return;
    }
    const int reducedResolution = resolution >> d;
    CSimpleImageObjectClassifier classifier(reducedResolution, ClassifierMode(horizontal), isCJK, false);
    // Reduced copies, each remembered with its source.
    CImageObjectList copies;
    std::vector<std::pair<CImageObject*, CImageObject*>> pairs;
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CSimpleImageObject* copy = nullptr;
        if (CImageObjectClassifierBase::IsSimpleImageObject(object)) {
            copy = ReducedCopy(*static_cast<CSimpleImageObject*>(object), *componentsImage, d, reducedResolution);
        }
        if (copy != nullptr) {
            copies.AddLast(copy);
        }
        // Every object gets an entry, with a null copy when it is not simple or nothing could be
        // measured after the reduction.
        pairs.push_back({object, copy});
    }
    const auto copyBack = [&] {
        for (const auto& pair : pairs) {
            // Class bits exist only on simple objects, so the others are passed over.
            if (!CImageObjectClassifierBase::IsSimpleImageObject(pair.first)) {
                continue;
            }
            const std::uint32_t bits =
                    pair.second != nullptr
                            ? static_cast<std::uint32_t>(CImageObjectClassifierBase::GetClassBits(pair.second))
                            : 0u;
            // The old bits are replaced, not added to; an object whose copy is missing ends with
            // none and, among the horizontal objects, goes to the noise.
            CImageObjectClassifierBase::GetClassBitsForUpdate(pair.first) = bits;
        }
    };
    // The copies are first judged one by one and then in context, and the sources take over the
    // bits after each step; the second copy overwrites the first. Both must happen before the
    // function returns, since the list of copies is local.
    classifier.ClassifyEach(copies);
    copyBack();
    classifier.ClassifyInContext(copies, noReferences);
    classifier.CompleteClasses(copies);
    copyBack();
}

int CImageObjectsExtractor::TypicalLetterSize(const OxObj::CArray<CImageObject*>& objects, bool horizontal) {
    // The result -1 stands for no letters, which SetTypicalHeights takes as nothing to set.
    if (objects.Size() == 0) {
        return -1;
    }
    std::vector<int> histogram;
    for (const CImageObject* object : objects) {
        int extent = horizontal ? object->Height() : object->Width();
        // A horizontal word is measured between its text bounds where these are known, so that
        // parts reaching above or below them do not count. Other objects are measured by their
        // rectangle.
        if (horizontal && !object->IsVertical() &&
            (object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple ||
             object->Kind() == IOK_XText)) {
            const CWordImageObject* word = static_cast<const CWordImageObject*>(object);
            // A negative bound means unknown, and the rectangle's edge takes its place: a top
            // bound of 12 with an unknown bottom and a rectangle ending at 40 gives 28.
            const int top = word->GetTopBound() >= 0 ? word->GetTopBound() : object->top;
            const int bottom = word->GetBottomBound() >= 0 ? word->GetBottomBound() : object->bottom;
            extent = bottom - top;
        }
        // Bounds that cross would give a negative index into the histogram.
        extent = std::max(extent, 0);
        if (extent >= static_cast<int>(histogram.size())) {
            histogram.resize(extent + 1, 0);
        }
        histogram[extent]++;
    }
    // The most frequent size wins, not the mean, so a few large headings do not shift it. On a tie
    // the first maximum counts, which is the smaller size: three letters of 20 and three of 31
    // give 20.
    return static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

void CImageObjectsExtractor::SetTypicalHeights(CExtractedImageObjects& target) const {
    OxObj::CArray<CImageObject*> letters;
    // Black letters and the white ones on dark ground go into one histogram, so that both share
    // one typical height.
    CollectLetters(target.Objects(), letters);
    CollectLetters(target.WhiteObjects(), letters);
    const int height = TypicalLetterSize(letters, true);
    // Without letters the target keeps the height it had.
    if (height != -1) {
        target.SetTypicalLetterHeight(height);
    }
    if (ExtractVertical) {
        OxObj::CArray<CImageObject*> verticalLetters;
        CollectLetters(target.VerticalObjects(), verticalLetters);
        CollectLetters(target.VerticalWhiteObjects(), verticalLetters);
        // For vertical text the width of an object takes the part of the letter height.
        const int width = TypicalLetterSize(verticalLetters, false);
        if (width != -1) {
            target.SetTypicalVerticalLetterHeight(width);
        }
    }
}

void CImageObjectsExtractor::CheckPassSet(CExtractedImageObjects& set) const {
    // The later passes take their scale and page from the set and not from an image, so a set that
    // has not been through Extract is refused here.
    if (set.ExtractionResolution() <= 0) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 231);
    }
    if (set.PageRect().IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 242);
    }
}

void CImageObjectsExtractor::ExtractGradientSeparators(const Rgn::CRegion& region, CExtractedImageObjects& set) {
    CheckPassSet(set);
    if (!IsStageConnected(ES_GradientSeparators)) {
        return;
    }
    set.GradientSeparators().MarkFilled();
    // This stage is given a region in place of an image; the null pointer only fills the argument,
    // which has to be a variable because it is passed by reference.
    OxObj::CPtr<CRLEImageBody> noImage;
    RunStage(ES_GradientSeparators, set, noImage, set.ExtractionResolution(), &region);
}

void CImageObjectsExtractor::ExtractWhiteSeparators(const Rgn::CRegion& region, CExtractedImageObjects& set) {
    CheckPassSet(set);
    // The set is checked before this test, so an unprepared set is reported even when the stage is
    // not connected. Without a function the list is also left unmarked.
    if (!IsStageConnected(ES_WhiteSeparators)) {
        return;
    }
    set.WhiteSeparators().MarkFilled();
    OxObj::CPtr<CRLEImageBody> noImage;
    RunStage(ES_WhiteSeparators, set, noImage, set.ExtractionResolution(), &region);
}
