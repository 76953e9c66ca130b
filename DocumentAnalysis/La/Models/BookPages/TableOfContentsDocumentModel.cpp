/*
 * Tries to read a page region as one table of contents. The generator first checks that the region
 * still holds blocks once garbage is removed, then extracts text lines, passes them to the
 * table-of-contents extractor and rates what comes back as a text column. Contents, lines and
 * image objects go together into a page instance, which derives its quality, result block and
 * occupied area from the contents. The coverage must be prepared before an instance is asked for,
 * and generation stops after one attempt, whether or not it succeeds.
 */
#include "Models/BookPages/TableOfContentsDocumentModel.h"

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"
#include "Stages/TextColumns/TableOfContentsObjectExtractor.h"
#include "Stages/TextColumns/TextColumnQualityCalculator.h"

namespace {

constexpr const char* sourceName = "TableOfContentsDocumentModel";

} // namespace

CTableOfContentsPageInstance::CTableOfContentsPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                           CTableOfContentsDocumentModelObject* contents,
                                                           OxObj::CPointerArray<CLineDocumentModelObject>& lines,
                                                           CImageObjectList& objects, CQuality columnQuality)
    : CTableOfContentsDocumentModelInstance(region, store), contents(contents), columnQuality(columnQuality) {
    // The name means the raw parameter here, not the member, which already owns the same object.
    // The other methods read measures, quality and rectangle from the contents, so it has to be
    // finished by now.
    if (!contents || !contents->IsFinished()) {
        OX_INTERNAL_ERROR_AT(sourceName, 30);
    }
    lines.MoveTo(this->lines);
    this->objects.AddListLast(objects);
}

CTableOfContentsPageInstance::~CTableOfContentsPageInstance() = default;

int CTableOfContentsPageInstance::GetTextHeight() const { return contents->TextHeight(); }

int CTableOfContentsPageInstance::GetLineSpan() const { return contents->LineGap(); }

// The floor applies to the contents quality alone. The column quality multiplies afterwards, so a
// poor column can still pull the result below a quarter.
CQuality CTableOfContentsPageInstance::CombineQualities(CQuality contentsQuality, CQuality columnQuality) {
    const CQuality raised = CQuality::CombineIndependent(contentsQuality, CQuality::Level(256));
    return CQuality::Product(raised, columnQuality);
}

CQuality CTableOfContentsPageInstance::CalculateQuality() {
    return CombineQualities(contents->Quality(), columnQuality);
}

OxObj::CPtr<CDocumentAnalysisResult> CTableOfContentsPageInstance::CreateAnalysisResult() {
    CDocumentAnalysisResultCreator creator(GetStore()->GetExtractedObjects());
    // The creator gets a plain pointer, and ownership of the contents stays with this instance.
    creator.AddModelObject(contents.get(), Region());
    return creator.GetResult();
}

// Reports the rectangle of the contents rather than the whole page region, so space around the
// table does not count as occupied.
Rgn::CRegion CTableOfContentsPageInstance::GetObjectsRegion() {
    if (!contents) {
        OX_INTERNAL_ERROR_AT(sourceName, 60);
        return {};
    }
    return Rgn::CRegion(contents->Rect().ToRect());
}

CTableOfContentsDocumentModelGenerator::CTableOfContentsDocumentModelGenerator() = default;

CTableOfContentsDocumentModelGenerator::~CTableOfContentsDocumentModelGenerator() = default;

void CTableOfContentsDocumentModelGenerator::Initialize() {
    if (!PrepareCoverage()) {
        Stop();
    }
}

// Decides whether the region is worth an extraction. The store is tested for null before its
// objects are touched, so the order of the conditions matters. BuildInstance does not read the
// coverage; it works from the context's objects.
bool CTableOfContentsDocumentModelGenerator::PrepareCoverage() {
    CDocumentModelContext& context = Context();
    if (context.HasMode(0x8) || !context.Store || context.Store->ExtractedObjects.IsNull()) {
        return false;
    }
    coverage.reset(GetBlockTreeCoverage(context.Page, context.Region, CQuality::Level(768)));
    if (!coverage) {
        return false;
    }
    CGarbageRXYCBlocksRemover remover(*coverage, GetResolution(), context.IsCJK(), context.HasMode(0x100));
    remover.RemoveGarbageBlocks(context, CQuality::Level(768), garbage);
    // Counted after the garbage is gone, so a region that held nothing but garbage blocks is
    // refused.
    return coverage->GetBlockCount() > 0;
}

CDocumentModelInstancePtr CTableOfContentsDocumentModelGenerator::GenerateNextInstance() {
    CDocumentModelInstancePtr instance = BuildInstance();
    // Stops even when no instance was built, since another attempt would repeat the same
    // extraction on the same input.
    Stop();
    return instance;
}

// Extracts lines, finds the best contents among them and rates it. Returns a null instance when
// there are no lines, when some interval could not be read as a line, or when no contents is
// found.
CDocumentModelInstancePtr CTableOfContentsDocumentModelGenerator::BuildInstance() {
    CDocumentModelContext& context = Context();
    CExtractedImageObjects& objects = context.GetObjects();
    CLineExtractionOptions options;
    // The mode bits 0x40, 0x80 and 0x100 and the CJK flag go to the table extractor below as well,
    // so both stages work under the same settings.
    options.diacriticVariant = context.HasMode(0x40);
    options.finishingFlag = context.HasMode(0x80);
    options.letterPieces = context.IsCJK();
    options.pieceFlag = context.HasMode(0x100);
    const OxObj::CArray<CLineInterval> excluded;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    {
        CLineExtractor extractor(context.Region, objects, excluded, options);
        extractor.Extract(lines, dropCaps, failures, noise, newObjects);
    }
    // One failed interval is enough to give up. The failures array handed to the table extractor
    // is therefore empty whenever that point is reached.
    if (lines.IsEmpty() || !failures.IsEmpty()) {
        return {};
    }

    OxObj::CArray<CLineDocumentModelObject*> lineCopy;
    for (CLineDocumentModelObject* line : lines) {
        lineCopy.Add(line);
    }
    CTableOfContentsObjectExtractor extractor(context.Region, objects, lineCopy, failures, context.HasMode(0x40),
                                              context.HasMode(0x80), context.IsCJK(), context.HasMode(0x100));
    CLineArray extractedLines;
    CImageObjectList extractedObjects;
    // Held by a smart pointer so that leaving early frees it; release() later passes it to the
    // instance.
    std::unique_ptr<CTableOfContentsDocumentModelObject> contents(
            extractor.ExtractBest(extractedLines, extractedObjects));
    if (!contents) {
        return {};
    }

    // The contents rectangle rated as a text column: how much of what lies in it the
    // contents leave unexplained. The rectangle takes in the heading and footing lines,
    // which the contents explain as well as their entries.
    CTextColumnQualityCalculator calculator;
    calculator.Init(objects, context.IsCJK(), context.HasMode(0x100));
    Rgn::CRegion column;
    // Clipped to the region, so that objects outside it are not held against the contents.
    Rgn::Intersect(column, context.Region, Rgn::CRegion(contents->Rect().ToRect()));
    Rgn::CRegion explained = contents->Region();
    for (const OxObj::CArray<CLineDocumentModelObject*>* lines : {&contents->HeaderLines(), &contents->FooterLines()}) {
        for (const CLineDocumentModelObject* line : *lines) {
            explained.AddRect(line->Rect().ToRect());
        }
    }
    const CQuality columnQuality = calculator.CalculateUncoveredObjectsQuality(column, explained, -1);

    // The extractor's lines and objects live with the instance; the first extraction's
    // lines and objects go when this call ends, after the contents took what it needs.
    extractedObjects.AddListLast(newObjects);
    lines.MoveTo(extractedLines);
    return new CTableOfContentsPageInstance(context.Region, context.Store, contents.release(), extractedLines,
                                            extractedObjects, columnQuality);
}

// The registered function creates a fresh generator on each call, as a generator stops after one
// instance.
void RegisterTableOfContentsDocumentModel() {
    RegisterDocumentModelGenerator(
            TableOfContents, []() -> CDocumentModelGenerator* { return new CTableOfContentsDocumentModelGenerator; });
}
