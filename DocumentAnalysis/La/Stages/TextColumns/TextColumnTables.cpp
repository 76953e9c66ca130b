#include "Stages/TextColumns/TextColumnTables.h"

#include <memory>
#include <vector>


namespace {

// How many searched areas a page keeps: the models read a page's columns a
// few times each, and the whole page more often.
constexpr std::size_t keptSearches = 16;

// What the table search reads of the page objects, to tell a set that a stage
// changed since the search from the set as it was: each list's length.
std::vector<int> ListLengths(CExtractedImageObjects& objects) {
    std::vector<int> lengths;
    for (const CImageObjectList* list : {static_cast<const CImageObjectList*>(&objects.Objects()),
                                         static_cast<const CImageObjectList*>(&objects.WhiteObjects()),
                                         static_cast<const CImageObjectList*>(&objects.BlackSeparators()),
                                         static_cast<const CImageObjectList*>(&objects.DottedSeparators()),
                                         static_cast<const CImageObjectList*>(&objects.WhiteSeparators()),
                                         static_cast<const CImageObjectList*>(&objects.GradientSeparators()),
                                         static_cast<const CImageObjectList*>(&objects.InvertedZones()),
                                         static_cast<const CImageObjectList*>(&objects.Noise())}) {
        int length = 0;
        for (const CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            length++;
        }
        lengths.push_back(length);
    }
    return lengths;
}

// One column area searched: the extractor over it, which keeps what its search
// found, with the inputs the search read.
struct CColumnTableSearch {
    CColumnTableSearch(const Rgn::CRegion& area, CImagesAndObjectsStore& store, const CColumnTableOptions& options)
        : Area(area), Objects(store.ExtractedObjects), Lengths(ListLengths(store.GetExtractedObjects())),
          TextHypotheses(options.TextHypotheses), AnalyzerMode(options.AnalyzerMode),
          Extractor(Area, store, NoReferenceRegions, options.TextHypotheses, true, options.AnalyzerMode) {}

    bool Reads(const Rgn::CRegion& area, const CImagesAndObjectsStore& store, const std::vector<int>& lengths,
               const CColumnTableOptions& options) const {
        return Objects.Get() == store.ExtractedObjects.Get() && TextHypotheses == options.TextHypotheses &&
               AnalyzerMode == options.AnalyzerMode && Lengths == lengths && Area.IsEqual(area);
    }

    const Rgn::CRegion Area;
    // Held so that no other set takes its place at the same address.
    const OxObj::CPtr<CExtractedImageObjects> Objects;
    const std::vector<int> Lengths;
    const bool TextHypotheses;
    const bool AnalyzerMode;
    const OxObj::CArray<Rgn::CRegion> NoReferenceRegions;
    CTableObjectExtractor Extractor;
};

// The column areas a page's readings searched, newest last.
class CColumnTableSearches : public IStoreStageCache {
public:
    CTableObjectExtractor& ExtractorFor(const Rgn::CRegion& area, CImagesAndObjectsStore& store,
                                        const CColumnTableOptions& options) {
        const std::vector<int> lengths = ListLengths(store.GetExtractedObjects());
        for (const std::unique_ptr<CColumnTableSearch>& search : searches) {
            if (search->Reads(area, store, lengths, options)) {
                return search->Extractor;
            }
        }
        if (searches.size() == keptSearches) {
            searches.erase(searches.begin());
        }
        searches.push_back(std::make_unique<CColumnTableSearch>(area, store, options));
        return searches.back()->Extractor;
    }

private:
    std::vector<std::unique_ptr<CColumnTableSearch>> searches;
};

} // namespace

CColumnTables::~CColumnTables() {
    for (CTableDocumentModelObject* table : Tables) {
        delete table;
    }
}

void FindColumnTables(const Rgn::CRegion& objectArea, CImagesAndObjectsStore& store, const CParagraphList& paragraphs,
                      const CColumnTableOptions& options, CColumnTables& found) {
    if (objectArea.IsEmpty()) {
        return;
    }
    CParagraphPointers copy;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        copy.Add(paragraph);
    }
    // The models read the same column of the page more than once, each time
    // with paragraphs of their own: the tables of an area are searched for once.
    if (store.ColumnTableSearches == nullptr) {
        store.ColumnTableSearches = std::make_unique<CColumnTableSearches>();
    }
    auto& searches = static_cast<CColumnTableSearches&>(*store.ColumnTableSearches);
    searches.ExtractorFor(objectArea, store, options)
            .ExtractInRegion(copy, options.CaptionFlags, found.Tables, found.SideLines, found.SideParagraphs,
                             found.SideObjects);
}
