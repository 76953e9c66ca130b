#include "Core/Extraction/RLSAExtractor.h"

#include <algorithm>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "Export/RationalFunctions.h"

namespace {

const char* const sourceName = "RLSAExtractor";
// The hash size the noise set starts with.
const int noiseSetSize = 31;

// The rows of the image as the labelling reads them: the black runs themselves, or,
// for white components, their complement within the width written into a buffer.
class CRowReader {
public:
    CRowReader(const CRLEImageBody& image, bool white) : image(image), white(white) {
        if (white) {
            // The complement of a row has at most one run more than the row.
            const int rowWords = (image.Width() + 3) / 2 + 1;
            buffers[0].SetSize(rowWords);
            buffers[1].SetSize(rowWords);
        }
    }

    // Row y; a white row stays readable until the row after next is read.
    const RLELine::CRun* Row(int y) {
        if (!white) {
            return image.RowStart(y);
        }
        OxObj::CArray<RLELine::CRun>& buffer = buffers[y % 2];
        RLELine::Invert(image.RowStart(y), buffer.Ptr(), image.Width(), 1);
        return buffer.Ptr();
    }

private:
    const CRLEImageBody& image;
    bool white;
    OxObj::CArray<RLELine::CRun> buffers[2];
};

bool Touch(const RLELine::CRun& upper, const RLELine::CRun& lower) {
    return upper.End() >= lower.start && lower.End() >= upper.start;
}

// Columns shared by two runs.
int Overlap(const RLELine::CRun& a, const RLELine::CRun& b) {
    return std::max(0, std::min(a.End(), b.End()) - std::max<int>(a.start, b.start));
}

// The first run of the row above that may touch a run starting at start (the rows
// are scanned left to right, so the position only moves forward).
const RLELine::CRun* FirstCandidate(const RLELine::CRun* above, int start) {
    while (!above->IsTerminator() && above->End() < start) {
        above++;
    }
    return above;
}

// A union-find node of the labelling: one per run that touched nothing above.
struct CLabelNode {
    int parent;
    int loops;
};

// The labelling's arrays keep the runs and components of a small image
// (most images it labels are single objects) inside the labelling itself.
using TLabelNodes = OxObj::CInlineBufferArray<CLabelNode, 16>;

int RootOf(const TLabelNodes& nodes, int node) {
    while (nodes[node].parent >= 0) {
        node = nodes[node].parent;
    }
    return node;
}

// The two passes of the labelling over the rows of an image.
class CLabelling {
public:
    CLabelling(const CRLEImageBody& image, bool white) : image(image), white(white) {}

    // First pass: every run that touches nothing above gets a node; a run touching
    // runs above takes the root of the first one, joins the other roots under it and
    // counts a loop for every further contact with the same root.
    void LinkRuns() {
        // One entry per run, sized once: every row's words less its terminator,
        // and a white row has at most one run more than its black row.
        // A node is made by a run: the runs bound the nodes too.
        const int runCount = image.WordCount() - image.RowsFilled() + (white ? image.Height() : 0);
        nodeOfRun.Grow(runCount);
        nodes.Grow(runCount);
        CRowReader reader(image, white);
        const RLELine::CRun* above = emptyRow;
        int aboveFirst = 0;
        for (int y = 0; y < image.Height(); y++) {
            const RLELine::CRun* row = reader.Row(y);
            const int first = nodeOfRun.Size();
            bool merged = false;
            const RLELine::CRun* candidates = above;
            for (const RLELine::CRun* run = row; !run->IsTerminator(); run++) {
                candidates = FirstCandidate(candidates, run->start);
                int root = -1;
                for (const RLELine::CRun* other = candidates; !other->IsTerminator() && Touch(*other, *run); other++) {
                    const int otherRoot = RootOf(nodes, nodeOfRun[aboveFirst + static_cast<int>(other - above)]);
                    if (root < 0) {
                        root = otherRoot;
                    } else if (otherRoot != root) {
                        nodes[otherRoot].parent = root;
                        merged = true;
                    } else {
                        nodes[root].loops++;
                    }
                }
                if (root < 0) {
                    root = nodes.Add(CLabelNode{-1, 0}) - 1;
                }
                nodeOfRun.Add(root);
            }
            if (merged) {
                for (int i = first; i < nodeOfRun.Size(); i++) {
                    nodeOfRun[i] = RootOf(nodes, nodeOfRun[i]);
                }
            }
            above = row;
            aboveFirst = first;
        }
    }

    // Numbers the roots from 1 in the order their nodes were made; every node's loops
    // go to its root's component as holes.
    void NumberComponents() {
        numberOfNode.SetSize(nodes.Size());
        int roots = 0;
        for (int node = 0; node < nodes.Size(); node++) {
            roots += nodes[node].parent < 0 ? 1 : 0;
        }
        statistics.Grow(roots);
        rects.Grow(roots);
        for (int node = 0; node < nodes.Size(); node++) {
            if (nodes[node].parent < 0) {
                numberOfNode[node] = statistics.Add(CComponentStatistics());
                rects.Add(CRectangularArea());
            }
        }
        for (int node = 0; node < nodes.Size(); node++) {
            numberOfNode[node] = numberOfNode[RootOf(nodes, node)];
            statistics[numberOfNode[node] - 1].fourthCount += nodes[node].loops;
        }
    }

    // Instead of NumberComponents: every node counts as part of one component,
    // which takes all the loops.
    void NumberAsOneComponent() {
        numberOfNode.SetSize(nodes.Size());
        std::fill(numberOfNode.Ptr(), numberOfNode.Ptr() + nodes.Size(), 1);
        statistics.Add(CComponentStatistics());
        rects.Add(CRectangularArea());
        for (int node = 0; node < nodes.Size(); node++) {
            statistics[0].fourthCount += nodes[node].loops;
        }
    }

    // The records of NumberAsOneComponent; false when no run was measured.
    bool OneComponent(CComponentStatistics& merged, CRectangularArea& bounds) const {
        if (nodes.Size() == 0) {
            return false;
        }
        merged = statistics[0];
        bounds = rects[0];
        return true;
    }

    // Second pass: every run adds its pixels to its component (its vertical runs: the
    // pixels not under a run of the row above) and, with an indexed image, is written
    // into it with its component's number.
    void MeasureComponents(CIndexedRLEImage* indexedImage) {
        CRowReader reader(image, white);
        const RLELine::CRun* above = emptyRow;
        int run = 0;
        for (int y = 0; y < image.Height(); y++) {
            const RLELine::CRun* row = reader.Row(y);
            int runCount = 0;
            while (!row[runCount].IsTerminator()) {
                runCount++;
            }
            CIndexedRun* written = indexedImage != nullptr ? indexedImage->AllocRow(runCount + 1) : nullptr;
            const RLELine::CRun* candidates = above;
            for (int i = 0; i < runCount; i++, run++) {
                const RLELine::CRun piece = row[i];
                const int number = numberOfNode[nodeOfRun[run]];
                candidates = FirstCandidate(candidates, piece.start);
                int overlap = 0;
                for (const RLELine::CRun* other = candidates; !other->IsTerminator() && Touch(*other, piece); other++) {
                    overlap += Overlap(*other, piece);
                }
                AddRun(number, piece, y, overlap);
                if (written != nullptr) {
                    *written++ = CIndexedRun{piece, number};
                }
            }
            if (written != nullptr) {
                *written++ = CIndexedRunTraits::Terminator();
                indexedImage->CommitRow(written);
            }
            above = row;
        }
    }

    // One record a component, in the order of the numbers, appended to the list.
    void MakeRecords(CConnectedComponentList& components) const {
        for (int i = 0; i < statistics.Size(); i++) {
            CConnectedComponent* record = new CConnectedComponent();
            components.AddLast(record);
            record->SetNumber(i + 1);
            record->SetRect(rects[i]);
            record->SetStatistics(statistics[i]);
        }
    }

private:
    static constexpr RLELine::CRun emptyRow[1] = {RLELine::Terminator};

    const CRLEImageBody& image;
    bool white;
    TLabelNodes nodes;
    OxObj::CInlineBufferArray<int, 64> nodeOfRun;
    OxObj::CInlineBufferArray<int, 16> numberOfNode;
    OxObj::CInlineBufferArray<CComponentStatistics, 4> statistics;
    OxObj::CInlineBufferArray<CRectangularArea, 4> rects;

    void AddRun(int number, const RLELine::CRun& piece, int y, int overlap) {
        const int length = piece.End() - piece.start;
        CComponentStatistics& counts = statistics[number - 1];
        counts.blackPixels += length;
        counts.horizontalRuns++;
        counts.verticalRuns += length - overlap;
        counts.maximum = static_cast<std::int16_t>(std::max<int>(counts.maximum, length));
        const CRectangularArea pixels(piece.start, y, piece.End(), y + 1);
        rects[number - 1] = CRectangularArea::UnionOf(rects[number - 1], pixels);
    }
};

int ComponentSize(const CConnectedComponent& component) { return component.Rect().MaxSide(); }

// Moves the components whose size is below size to the end of the noise list.
void MoveSmallComponents(CConnectedComponentList& components, CConnectedComponentList& noise, int size) {
    CConnectedComponentList kept;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        if (ComponentSize(*node->payload) < size) {
            noise.AddLast(node->payload);
        } else {
            kept.AddLast(node->payload);
        }
    }
    components.DeleteAll();
    MoveComponents(kept, components);
}

} // namespace

CRLSAExtractor::CRLSAExtractor(const OxObj::CPtr<CRLEImageBody>& image, int resolution, bool white)
    : image(image), resolution(resolution), white(white) {}

void CRLSAExtractor::ExtractComponents(CConnectedComponentList& components) const {
    components.DeleteAll();
    const int small = SmallSizeInPixels();
    Label(components, nullptr);
    CConnectedComponentList dropped;
    if (small > 0) {
        MoveSmallComponents(components, dropped, small);
    }
    if (statisticalFilter) {
        FilterStatistically(components, dropped);
    }
}

void CRLSAExtractor::ExtractIndexedComponents(CConnectedComponentList& components, CConnectedComponentList& noise,
                                              OxObj::CPtr<CIndexedRLEImage>& indexedImage) const {
    components.DeleteAll();
    const int small = SmallSizeInPixels();
    const CRLEImageBody& source = *image.operator->();
    const OxObj::CPtr<CIndexedRLEImage> labelled(new CIndexedRLEImage(source.Width(), source.Height()));
    Label(components, labelled.Get());
    indexedImage = labelled;
    if (removeSmallComponents && small != 0) {
        MoveSmallComponents(components, noise, small);
    }
    if (statisticalFilter) {
        FilterStatistically(components, noise);
    }
}

int CRLSAExtractor::SmallSizeInPixels() const {
    const int small = FractionOfPointsToPixels(smallSize, resolution);
    if (small < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, __LINE__);
    }
    return small;
}

void CRLSAExtractor::Label(CConnectedComponentList& components, CIndexedRLEImage* indexedImage) const {
    const CRLEImageBody& source = *image.operator->();
    CLabelling labelling(source, white);
    labelling.LinkRuns();
    labelling.NumberComponents();
    labelling.MeasureComponents(indexedImage);
    labelling.MakeRecords(components);
}

bool CRLSAExtractor::MeasureAllComponents(CComponentStatistics& statistics, CRectangularArea& bounds) const {
    CLabelling labelling(*image.operator->(), white);
    labelling.LinkRuns();
    labelling.NumberAsOneComponent();
    labelling.MeasureComponents(nullptr);
    return labelling.OneComponent(statistics, bounds);
}

void CRLSAExtractor::FilterStatistically(CConnectedComponentList& components, CConnectedComponentList& noise) const {
    const int limit = FractionOfPointsToPixels(statisticalSizeLimit, resolution);
    if (limit <= 0) {
        return;
    }
    OxObj::CArray<int> histogram;
    histogram.SetSize(limit + 1);
    std::fill(histogram.Ptr(), histogram.Ptr() + limit + 1, 0);
    int count = 0;
    CRectangularArea bounds;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        histogram[std::min(ComponentSize(*node->payload), limit)]++;
        bounds = CRectangularArea::UnionOf(bounds, node->payload->Rect());
        count++;
    }
    if (count < statisticalMinimumCount) {
        return;
    }
    // The fewest components the bounding rectangle must hold at the density.
    const std::int64_t area = static_cast<std::int64_t>(bounds.Width()) * bounds.Height();
    const std::int64_t numerator = area * statisticalDensity.numerator;
    const std::int64_t denominator = statisticalDensity.denominator;
    const std::int64_t crowded = (numerator + denominator - 1) / denominator;
    if (count < crowded) {
        return;
    }
    if (histogram[0] != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, __LINE__);
        return;
    }
    // The cut: lowered while at most `crowded` components are of its size or more.
    int cut = limit;
    std::int64_t atLeastCut = histogram[limit];
    while (cut > 0) {
        atLeastCut += histogram[cut - 1];
        if (atLeastCut > crowded) {
            break;
        }
        cut--;
    }
    if (cut == 0) {
        return;
    }
    MoveSmallComponents(components, noise, cut);
}

void CRLSAExtractor::RemoveNoiseRuns(const CConnectedComponentList& noise,
                                     OxObj::CPtr<CIndexedRLEImage>& indexedImage) {
    TComponentSet noiseNumbers(noiseSetSize);
    for (const CConnectedComponentList::CNode* node = noise.First(); node != nullptr; node = node->next) {
        noiseNumbers.Add(node->payload->Number(), true);
    }
    if (noiseNumbers.Count() == 0) {
        return;
    }
    const CIndexedRLEImage& source = *indexedImage.operator->();
    const OxObj::CPtr<CIndexedRLEImage> filtered(new CIndexedRLEImage(source.Width(), source.Height()));
    for (int y = 0; y < source.Height(); y++) {
        CIndexedRun* written = filtered->AllocRow(static_cast<int>(source.RowEnd(y) - source.RowStart(y)));
        for (const CIndexedRun* entry = source.RowStart(y); !entry->run.IsTerminator(); entry++) {
            if (!noiseNumbers.Has(entry->component)) {
                *written++ = *entry;
            }
        }
        *written++ = CIndexedRunTraits::Terminator();
        filtered->CommitRow(written);
    }
    if (!filtered->IsValid()) {
        OX_INTERNAL_ERROR_AT(sourceName, __LINE__);
        return;
    }
    indexedImage = filtered;
}
