/*
 * Reads a region as one text column with optional incuts, rates that reading and turns it into an
 * analysis result. The generator first drops garbage blocks and fixes the column's region; each
 * request then runs one pending pass, interprets the incuts by nested searches and rates the
 * column. The text material is extracted once and shared by the passes. The instance owns the
 * column and combines its quality, that of the nested instances and the generation rating. The
 * service table at the end must be filled before a generator is initialised, or the generator
 * stops at once.
 */
#include "Models/SingleColumn/SingleColumnDocumentModel.h"

#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"

namespace {

// a x b / 1024, truncated.
int Times(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) * b) / 1024); }

// The nearest integer of width x numerator / denominator, halves up.
int ScaledWidth(int width, int numerator, int denominator) {
    return static_cast<int>(OxObj::rational(width * numerator, denominator));
}

Rgn::CRegion RegionOfRect(const CRectangularArea& rect) { return Rgn::CRegion(rect.ToRect()); }


// A picture counts as text only through its inner lines or a caption on one of its four sides. An
// unknown kind raises an internal error and counts as no text.
bool HoldsText(const CDocumentModelObject& object) {
    switch (object.Kind()) {
    case DMOK_Paragraph:
    case DMOK_Table:
    case DMOK_TableOfContents:
        return true;
    case DMOK_Picture: {
        // Text over the picture, or a caption the picture took with it (a photograph
        // with its caption line under it).
        const auto& picture = static_cast<const CPictureDocumentModelObject&>(object);
        const CCaptionParagraphs& captions = picture.Captions();
        return !picture.InnerLines().IsEmpty() || !captions.HeaderParagraphs.IsEmpty() ||
               !captions.FooterParagraphs.IsEmpty() || !captions.LeftCaptions.IsEmpty() ||
               !captions.RightCaptions.IsEmpty();
    }
    default:
        OX_INTERNAL_ERROR_AT("SingleColumnDocumentModelGenerator", 200);
        return false;
    }
}

// A table of contents counts as a paragraph here, while tables and pictures are left out. The
// pointers are borrowed from the column.
void CollectParagraphs(const CTextColumnDocumentModelObject& column, OxObj::CArray<CDocumentModelObject*>& out) {
    for (CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() == DMOK_Paragraph || object->Kind() == DMOK_TableOfContents) {
            out.Add(object);
        }
    }
}

} // namespace

// Instance ------------------------------------------------------------------------

CSingleColumnDocumentModelInstance::CSingleColumnDocumentModelInstance(
        const Rgn::CRegion& region, CImagesAndObjectsStore* store, CTextColumnDocumentModelObject* column,
        CModelObjectArray& objects, CImageObjectList& list, const OxObj::CArray<CAnalysedIncut>& analysedIncuts,
        CQuality generationQuality)
    : CDocumentModelInstance(region, store), column(column), incuts(analysedIncuts),
      generationQuality(generationQuality) {
    // The objects are moved, not copied, so that they pass to this instance together with the
    // column that refers to them.
    objects.MoveTo(columnObjects);
    columnList.AddListLast(list);
}

// The column is a raw pointer taken over in the constructor, so it is deleted here. Clearing the
// incuts only gives up this instance's share in the nested instances.
CSingleColumnDocumentModelInstance::~CSingleColumnDocumentModelInstance() {
    incuts.DeleteAll();
    columnObjects.DeleteAll();
    delete column;
}

// Codes 1 and 2 earn the same bonus, code 3 the largest and code 0 none.
CQuality CSingleColumnDocumentModelInstance::AlignmentBonus(int alignment) {
    switch (alignment) {
    case 0:
        return CQuality::Minimum;
    case 1:
    case 2:
        return CQuality::Level(128);
    case 3:
        return CQuality::Level(256);
    case 4:
        return CQuality::Level(85);
    default:
        OX_INTERNAL_ERROR_AT("SingleColumnDocumentModelInstance", 38);
        return CQuality::Minimum;
    }
}

// Starts from the mean quality of column and incuts weighted by area, lowers it for incuts of
// unsuitable width, adds the alignment bonus and finally applies the generation rating.
CQuality CSingleColumnDocumentModelInstance::CalculateQuality() {
    OxObj::CArray<CWeightedQuality> parts;
    AddWeightedQuality(parts, column->Quality(), column->Rect().Area());
    for (CAnalysedIncut& incut : incuts) {
        AddWeightedQuality(parts, incut.Instance->GetQuality(), incut.Instance->GetRegion().Area());
    }
    const int part = CQuality::WeightedMean(parts);

    int incutFactor = CQuality::Maximum;
    // A text height of -1 means the column has none to measure by, so the incut widths are not
    // judged.
    const int step = column->TextHeight();
    if (step != -1) {
        const int columnWidth = column->Rect().Width();
        const int fallingStart = 4 * columnWidth / 5;
        for (CAnalysedIncut& incut : incuts) {
            const int w = incut.Instance->ObjectsRegion().GetBoundingRect().Width();
            // Incuts narrower than four text heights lose quality. With a text height of 20, a
            // width of 40 gives (40 + 320) / 400, which is 0.9, and a width of 80 or more loses
            // nothing.
            int rising = CQuality::Maximum;
            if (w <= -16 * step) {
                rising = CQuality::Minimum;
            } else if (w < 4 * step) {
                rising = CQuality::FromRatio(w + 16 * step, 20 * step);
            }
            // Incuts wider than four fifths of the column lose quality, down to the minimum at
            // twice its width. For a column 1000 wide, an incut of 1000 gives (2000 - 1000) /
            // (2000 - 800), about 0.83.
            int falling = CQuality::Maximum;
            if (w >= 2 * columnWidth) {
                falling = CQuality::Minimum;
            } else if (w > fallingStart) {
                falling = CQuality::FromRatio(2 * columnWidth - w, 2 * columnWidth - fallingStart);
            }
            // The factors multiply over the incuts, so several ill-fitting ones add up to a larger
            // loss.
            incutFactor = Times(Times(incutFactor, rising), falling);
        }
    }

    int q = Times(part, incutFactor);
    // Only a reading above 256 earns the bonus, so alignment cannot lift a weak one. Subtracting
    // the product keeps the sum within the scale: q = 512 with a bonus of 256 gives 256 + 512 -
    // 128 = 640.
    if (q > CQuality::Level(256)) {
        const int bonus = AlignmentBonus(column->Alignment());
        q = bonus + q - Times(bonus, q);
    }
    // The generation rating is applied after the bonus, so good alignment cannot make up for a
    // poor generation.
    return CQuality(Times(q, generationQuality));
}

// The column is added as an object of its own, while each incut contributes the complete result of
// its nested instance.
OxObj::CPtr<CDocumentAnalysisResult> CSingleColumnDocumentModelInstance::CreateAnalysisResult() {
    CDocumentAnalysisResultCreator creator(GetStore()->GetExtractedObjects());
    creator.AddModelObject(column, column->Region());
    for (CAnalysedIncut& incut : incuts) {
        creator.PassResult(incut.Instance->GetResult());
    }
    return creator.GetResult();
}

// Takes the column's bounding rectangle, not its exact region, and unites it with what the nested
// instances cover.
Rgn::CRegion CSingleColumnDocumentModelInstance::GetObjectsRegion() {
    Rgn::CRegion region = RegionOfRect(column->Rect());
    for (CAnalysedIncut& incut : incuts) {
        Rgn::CRegion united;
        Rgn::Unite(united, region, incut.Instance->ObjectsRegion());
        region = united;
    }
    return region;
}

// Generator -----------------------------------------------------------------------

CSingleColumnDocumentModelGenerator::~CSingleColumnDocumentModelGenerator() = default;

// A nested search keeps only the pass without incuts, so the analysis of an incut does not look
// for incuts within it.
void CSingleColumnDocumentModelGenerator::Initialize() {
    narrowPending = !Context().HasMode(NestedSearchMode);
    widePending = narrowPending;
    plainPending = true;
    if (!Prepare()) {
        Stop();
    }
}

// The bound is no estimate: it stays at the maximum while a pass is pending and drops to the
// minimum once all three are spent.
CQuality CSingleColumnDocumentModelGenerator::GetQualityUpperBound() const {
    return narrowPending || widePending || plainPending ? CQuality::Maximum : CQuality::Minimum;
}

// Builds the state the passes rely on: the coverage, the removed blocks and the column region. A
// false answer makes Initialize stop the generator.
bool CSingleColumnDocumentModelGenerator::Prepare() {
    CDocumentModelContext& context = Context();
    if (!HasTextColumnServices() || !context.Store || context.Store->ExtractedObjects.IsNull()) {
        return false;
    }
    coverage.reset(GetBlockTreeCoverage(context.Page, context.Region, CQuality::Level(960)));
    if (!coverage) {
        return false;
    }
    CGarbageRXYCBlocksRemover remover(*coverage, GetResolution(), context.IsCJK(), context.HasMode(0x100));
    // The penalty the remover answers is not used by this model.
    remover.RemoveGarbageBlocks(context, CQuality::Level(896), garbage);
    // The count is taken after the removal, because a region that held nothing but garbage has no
    // column to offer.
    if (coverage->GetBlockCount() == 0) {
        return false;
    }
    const CRectangularArea rect = FindColumnRect(context.GetRegionRect(), *coverage, garbage);
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        OX_INTERNAL_ERROR_AT("SingleColumnDocumentModelGenerator", 298);
        return false;
    }
    // The context's region need not be a rectangle, so the column rectangle is cut down to it,
    // which may leave nothing.
    Rgn::Intersect(columnRegion, context.Region, RegionOfRect(rect));
    return !columnRegion.IsEmpty();
}

// For a region from 0 to 1000 across with content from 100 to 800, a removed block spanning 0 to
// 60 moves the left edge to 60, and one spanning 850 to 1000 moves the right edge to 850.
CRectangularArea CSingleColumnDocumentModelGenerator::FindColumnRect(const CRectangularArea& regionRect,
                                                                     const CRXYCCoverage& blocks,
                                                                     const OxObj::CArray<CRXYCBlock*>& removed) {
    CRectangularArea rect = regionRect;
    CRectangularArea content;
    for (int i = 0; i < blocks.GetBlockCount(); i++) {
        // The first block starts the union, so the default rectangle does not enter into it.
        content = i == 0 ? blocks.GetBlock(i)->Rect() : CRectangularArea::UnionOf(content, blocks.GetBlock(i)->Rect());
    }
    for (const CRXYCBlock* block : removed) {
        const CRectangularArea& b = block->Rect();
        // A block that merely touches the content still counts as beyond it. The second comparison
        // lets an edge move only inwards, so the order of the blocks does not matter, and a block
        // off a corner can move two edges.
        if (b.right <= content.left && b.right > rect.left) {
            rect.left = b.right;
        }
        if (b.bottom <= content.top && b.bottom > rect.top) {
            rect.top = b.bottom;
        }
        if (b.left >= content.right && b.left < rect.right) {
            rect.right = b.left;
        }
        if (b.top >= content.bottom && b.top < rect.bottom) {
            rect.bottom = b.top;
        }
    }
    return rect;
}

CColumnExtractorSettings CSingleColumnDocumentModelGenerator::ExtractorSettings() const {
    return ColumnExtractorSettingsOf(Context());
}

// Runs one pass per call. A pass that yields no column gives a null instance even if later passes
// are still pending.
CDocumentModelInstancePtr CSingleColumnDocumentModelGenerator::GenerateNextInstance() {
    if (!narrowPending && !widePending && !plainPending) {
        return CDocumentModelInstancePtr();
    }
    CTextColumnIncutArray incuts;
    CModelObjectArray objects;
    CImageObjectList list;
    CTextColumnDocumentModelObject* column = ExtractNextColumn(incuts, objects, list);
    if (!column) {
        return CDocumentModelInstancePtr();
    }
    OxObj::CArray<CAnalysedIncut> analysed;
    for (const CTextColumnIncut& incut : incuts) {
        // A flagged incut gets no nested search but stays in the incuts, so its height still
        // counts in the rating.
        if (incut.reserved & IncutNotAnalysedFlag) {
            continue;
        }
        CDocumentModelInstancePtr nested = AnalyseIncut(incut);
        if (!nested.IsNull()) {
            analysed.Add(CAnalysedIncut{incut, nested});
        }
    }
    // Both lists are needed: the height loss counts every incut, while only the analysed ones
    // excuse their objects from being covered.
    const CQuality generation = RateGeneration(*column, incuts, analysed);
    return new CSingleColumnDocumentModelInstance(Context().Region, Context().Store, column, objects, list, analysed,
                                                  generation);
}

// Tries the narrow, the wide and the plain pass in that order. Each flag is cleared before its
// extraction, so a pass that fails is not repeated.
CTextColumnDocumentModelObject* CSingleColumnDocumentModelGenerator::ExtractNextColumn(CTextColumnIncutArray& incuts,
                                                                                       CModelObjectArray& objects,
                                                                                       CImageObjectList& list) {
    incuts.DeleteAll();
    objects.DeleteAll();
    list.DeleteAll();
    // The material does not depend on the pass, so it is extracted at the first request and kept
    // for the others.
    if (!prepared) {
        TextColumnServices().ExtractColumns(Context(), ExtractorSettings(), material);
        prepared = true;
    }
    if (narrowPending) {
        narrowPending = false;
        return ExtractWithIncuts(true, incuts, objects, list);
    }
    if (widePending) {
        widePending = false;
        return ExtractWithIncuts(false, incuts, objects, list);
    }
    if (plainPending) {
        plainPending = false;
        // The plain pass builds the column from the kept material, whereas the passes with incuts
        // go back to the page.
        return ExtractColumnFromMaterial(Context(), ExtractorSettings(), material, incuts, objects, list);
    }
    OX_INTERNAL_ERROR_AT("SingleColumnDocumentModelGenerator", 362);
    return nullptr;
}

// Finds incuts under the narrow or the wide limits and extracts the column around them. Answers
// null if there are no incuts or if they take up too much of the height.
CTextColumnDocumentModelObject* CSingleColumnDocumentModelGenerator::ExtractWithIncuts(bool narrow,
                                                                                       CTextColumnIncutArray& incuts,
                                                                                       CModelObjectArray& objects,
                                                                                       CImageObjectList& list) {
    const OxObj::CRect bounds = columnRegion.GetBoundingRect();
    const int width = bounds.Width();
    CIncutFinderLimits limits;
    if (narrow) {
        // For a region 1200 wide the narrow limits are 100 and 900, the wide ones below 150 and
        // 960.
        limits.MinimumWidth = ScaledWidth(width, 1, 12);
        limits.MaximumWidth = ScaledWidth(width, 3, 4);
        limits.FirstFactor = OxObj::rational(2, 1);
        limits.SecondFactor = OxObj::rational(0, 1);
    } else {
        limits.MinimumWidth = ScaledWidth(width, 1, 8);
        limits.MaximumWidth = ScaledWidth(width, 4, 5);
        limits.FirstFactor = OxObj::rational(4, 1);
        limits.SecondFactor = OxObj::rational(2, 1);
    }
    TextColumnServices().FindIncuts(Context(), columnRegion, material, limits, incuts);
    if (narrow) {
        // Incuts outside the wide pass's width limits are kept but not analysed: in a region 1200
        // wide, one of 120 is flagged because it is under 150.
        const int narrowest = ScaledWidth(width, 1, 8);
        const int widest = ScaledWidth(width, 4, 5);
        bool flagged = false;
        for (CTextColumnIncut& incut : incuts) {
            const int incutWidth = incut.rect.Width();
            if (incutWidth < narrowest || incutWidth > widest) {
                incut.reserved |= IncutNotAnalysedFlag;
                flagged = true;
            }
        }
        // With nothing flagged the wide pass is dropped. This includes a narrow search that found
        // no incuts at all, after which only the plain pass remains.
        if (!flagged) {
            widePending = false;
        }
    }
    // A column without incuts is left to the plain pass.
    if (incuts.IsEmpty()) {
        return nullptr;
    }
    std::int64_t heights = 0;
    for (const CTextColumnIncut& incut : incuts) {
        heights += incut.rect.Height();
    }
    // The incuts may take up to three quarters of the region's height together: of 1000, a total
    // of 750 passes and 751 does not. Heights are simply summed, so two incuts side by side both
    // count. The 64-bit sum keeps the products from overflowing.
    if (4 * heights > 3 * static_cast<std::int64_t>(bounds.Height())) {
        return nullptr;
    }
    return TextColumnServices().ExtractColumn(Context(), ExtractorSettings(), incuts, objects, list);
}

// Interprets the area of one incut by a nested layout search. Null means that no reading was
// found, and the incut then counts as not taken.
CDocumentModelInstancePtr CSingleColumnDocumentModelGenerator::AnalyseIncut(const CTextColumnIncut& incut) {
    CDocumentModelContext& context = Context();
    const CRectangularArea& regionRect = context.GetRegionRect();
    CRectangularArea area = incut.rect;
    // An incut on side 1 is widened to the region's left edge and one on side 2 to its right edge,
    // so the nested search also sees what lies between the incut and that edge.
    if (incut.side == 1) {
        area.left = regionRect.left;
    } else if (incut.side == 2) {
        area.right = regionRect.right;
    }
    Rgn::CRegion nestedRegion;
    Rgn::Intersect(nestedRegion, context.Region, RegionOfRect(area));
    if (nestedRegion.IsEmpty()) {
        return CDocumentModelInstancePtr();
    }
    // The nested region must be a proper part of the current one, or the nested search would work
    // on the same area again.
    if (nestedRegion.IsEqual(context.Region) || !context.Region.Contains(nestedRegion)) {
        OX_INTERNAL_ERROR_AT("SingleColumnDocumentModelGenerator", 715);
        return CDocumentModelInstancePtr();
    }
    // The context is copied so that the narrower region, models and flags do not affect this
    // generator's own passes.
    CDocumentModelContext nested = context;
    nested.SetRegion(nestedRegion);
    nested.AllowedModels = (incut.reserved & IncutOnePictureFlag) ? OnePicture : 0x40001300u;
    nested.ModeFlags |= NestedSearchMode | IncutSearchMode;
    CLayoutDocumentModelGenerator search(context.Page);
    search.InitOnce(nested, nullptr);
    for (;;) {
        CDocumentModelInstancePtr instance = search.GetNextInstance();
        // Takes the first instance of at least 256 rather than comparing them all; weaker ones are
        // passed over until the search runs out and gives null.
        if (instance.IsNull() || instance->GetAdjustedQuality() >= CQuality::Level(256)) {
            return instance;
        }
    }
}

// Multiplies separate ratings, so one bad rating pulls down the whole. Needs the coverage that
// Prepare built, and stops early once the product reaches the minimum.
CQuality CSingleColumnDocumentModelGenerator::RateGeneration(const CTextColumnDocumentModelObject& column,
                                                             const CTextColumnIncutArray& incuts,
                                                             const OxObj::CArray<CAnalysedIncut>& analysed) {
    const CDocumentModelContext& context = Context();
    const CTextColumnServices& services = TextColumnServices();

    bool text = false;
    for (const CDocumentModelObject* object : column.Objects()) {
        // HoldsText stands first so that it runs for every object; an unknown kind is then
        // reported even after text has been found.
        text = HoldsText(*object) || text;
    }
    if (!text) {
        return RatePicturesOnly(column);
    }
    int quality = CQuality::Maximum;
    // A column with alignment code 0 drops from 1024 to 896, and with at least one paragraph
    // further to 672.
    if (column.Alignment() == 0) {
        quality = Times(quality, 896);
        if (column.ParagraphCount() > 0) {
            quality = Times(quality, 768);
        }
    }

    int heights = 0;
    for (const CTextColumnIncut& incut : incuts) {
        heights += incut.rect.Height();
    }
    const int height = column.Rect().Height();
    // The loss begins when the incuts add up to more than half the column's height and reaches the
    // minimum at its full height: for a column 1000 high, between 500 and 1000.
    quality = Times(quality, CQuality::DecreasingInRange(heights, CQualityRange<int>(height / 2, height)));
    if (quality <= CQuality::Minimum) {
        return CQuality::Minimum;
    }

    OxObj::CArray<CDocumentModelObject*> paragraphs;
    CollectParagraphs(column, paragraphs);
    // Each factor is asked only while the product is still above the minimum.
    const auto times = [&quality](CQuality factor) {
        quality = Times(quality, factor);
        return quality > CQuality::Minimum;
    };
    if (!times(services.BlocksQuality(context, *coverage, column)) ||
        !times(services.SetQuality(context, paragraphs, column)) ||
        !times(services.LayoutQuality(context, paragraphs, column))) {
        return CQuality::Minimum;
    }
    // The objects of an incut are left out of the count only where a nested reading takes
    // them: an incut that no reading takes (one not analysed, or one whose nested search
    // found nothing) leaves its text out of the result, and that text counts as uncovered.
    Rgn::CRegion freeRegion = context.Region;
    for (const CAnalysedIncut& incut : analysed) {
        Rgn::CRegion remaining;
        // The incut's own rectangle is subtracted, not the area widened to the region's edge for
        // the nested search, so objects in that margin must still be covered.
        Rgn::Subtract(remaining, freeRegion, RegionOfRect(incut.Incut.rect));
        freeRegion = remaining;
    }
    // The content region is built only after the first three ratings have left something to rate.
    const Rgn::CRegion content = services.ContentRegion(context, paragraphs, column);
    if (!times(services.PairQuality(context, freeRegion, content, column.TextHeight())) ||
        !times(services.ObjectSequence(context, column))) {
        return CQuality::Minimum;
    }
    return CQuality(quality);
}

// Unites the regions of the pictures and rates how well they cover the objects of the whole
// region. Fewer than two pictures rate the minimum.
CQuality CSingleColumnDocumentModelGenerator::RatePicturesOnly(const CTextColumnDocumentModelObject& column) {
    // Every object of a column without text is a picture without text of its own.
    Rgn::CRegion pictures;
    int count = 0;
    for (const CDocumentModelObject* object : column.Objects()) {
        Rgn::CRegion united;
        // The cast relies on the caller having found no text, as paragraphs, tables and tables of
        // contents all count as text.
        Rgn::Unite(united, pictures, static_cast<const CPictureDocumentModelObject*>(object)->Region());
        pictures = united;
        count++;
    }
    if (count < 2) {
        return CQuality::Minimum;
    }
    const CDocumentModelContext& context = Context();
    // There is no text height to pass, hence -1.
    return TextColumnServices().PairQuality(context, context.Region, pictures, -1);
}

CSingleColumnDocumentModelInstance* FindSingleColumnInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CSingleColumnDocumentModelInstance>(instance);
}

void RegisterSingleColumnModel() {
    // The factory makes a new generator at each call, and the cast gives the lambda the base
    // pointer as its return type.
    RegisterDocumentModelGenerator(SingleColumn, [] {
        return static_cast<CDocumentModelGenerator*>(new CSingleColumnDocumentModelGenerator());
    });
}

// Services ------------------------------------------------------------------------

CColumnExtractorSettings ColumnExtractorSettingsOf(const CDocumentModelContext& context) {
    // Switch 0 is constant. Switches 1 to 4 are on unless their mode flag is set, so mode flags
    // 0x6 turn off switches 2 and 4; switches 5 and 6 are on only when their flag is set.
    CColumnExtractorSettings settings;
    settings.ModeFlag40 = context.HasMode(0x40);
    settings.ModeFlag80 = context.HasMode(0x80);
    settings.CJK = context.IsCJK();
    settings.ModeFlag100 = context.HasMode(0x100);
    settings.Switches[0] = true;
    settings.Switches[1] = !context.HasMode(0x8);
    settings.Switches[2] = !context.HasMode(0x4);
    settings.Switches[3] = !context.HasMode(0x10);
    settings.Switches[4] = !context.HasMode(0x2);
    // Without a request the switch stays off.
    settings.Switches[5] = context.Request && (context.Request->GetFirstParamsFlags() & 0x8000) != 0;
    settings.Switches[6] = context.HasMode(0x200);
    return settings;
}


// The table is created at the first call and shared by the whole process, so a connected entry
// holds for every generator.
CTextColumnServices& TextColumnServices() {
    static CTextColumnServices services;
    return services;
}

// The ratings call the entries without checking them, so all nine must be present before a
// generator starts.
bool HasTextColumnServices() {
    const CTextColumnServices& s = TextColumnServices();
    return s.ExtractColumns && s.FindIncuts && s.ExtractColumn && s.BlocksQuality && s.SetQuality && s.LayoutQuality &&
           s.ContentRegion && s.PairQuality && s.ObjectSequence;
}

// Builds the column from lines and other material already extracted, which spares another walk
// over the block tree and needs no page.
CTextColumnDocumentModelObject* ExtractColumnFromMaterial(const CDocumentModelContext& context,
                                                          const CColumnExtractorSettings& settings,
                                                          CTextMaterial& material, CTextColumnIncutArray& incuts,
                                                          CModelObjectArray& objects, CImageObjectList& list) {
    CTextColumnExtractor extractor = MakeColumnExtractor(context, settings);
    return extractor.ExtractColumnFull(material.Lines, material.DropCaps, material.Noise, material.FailureIntervals,
                                       material.Remaining, incuts, objects, list);
}
