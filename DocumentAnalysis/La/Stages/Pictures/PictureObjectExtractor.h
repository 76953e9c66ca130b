#pragma once

// The pictures of one region of a page. Candidate pictures (hypotheses) start from
// the region's non-text objects and its weak paragraphs, are merged while little good
// text lies between them, grown over the separator boxes, loose separators, inverted
// zones and stray text lines that belong to them, trimmed to their picture-like core,
// rated as pictures and given their captions and the text lines printed inside them.
//
// Use: construct over the parameters, set findTextInPictures, call Extract (the whole
// region is one picture) or ExtractInColumn (any number of pictures) once, destroy.
// Everything the parameters name is borrowed and must outlive the extractor; the
// pictures refer to lines and paragraphs of the outputs and of the caller's array.

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Host/Image.h"
#include "Stages/Lines/LineExtractor.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Pictures/PictureQualityCalculator.h"
#include "Core/Regions/RegionN.h"
#include "Stages/Separators/SeparatorsBoxesBuilder.h"
#include "UnSup/Quality.h"

using CPictureArray = OxObj::CPointerArray<CPictureDocumentModelObject>;
using COwnedParagraphArray = OxObj::CPointerArray<CParagraphDocumentModelObject>;

// The caption search that the pictures use, handed in by the caller with the
// parameters. Without one the pictures get no captions and no side lines.
struct CPictureCaptionSearch {
    // The text lines, paragraphs and noise objects of a band region (appended); null
    // for no search in the bands beside the pictures, and so no side captions.
    void (*findCaptions)(CExtractedImageObjects& objects, const Rgn::CRegion& band, int textHeight,
                         const bool switches[4], CLineArray& lines, COwnedParagraphArray& paragraphs,
                         CImageObjectList& noise) = nullptr;
    // The candidates whose lines all lie above or all below each block.
    void (*removeCrossingBlocks)(const OxObj::CArray<CRectangularArea>& blocks, const CParagraphArray& candidates,
                                 CParagraphArray& kept) = nullptr;
    // The same, also keeping the candidates beside a block.
    void (*removeOverlappingBlocks)(const OxObj::CArray<CRectangularArea>& blocks, const CParagraphArray& candidates,
                                    CParagraphArray& kept) = nullptr;
    // The header and footer captions, and the side captions, of one picture.
    void (*findHeaderAndFooter)(const CRectangularArea& picture, const CParagraphArray& paragraphs, int textHeight,
                                int resolution, bool switch2, bool switch3, const CParagraphArray& candidates,
                                CParagraphArray& headers, CParagraphArray& footers) = nullptr;
    void (*findSideCaptions)(const CRectangularArea& picture, const CParagraphArray& paragraphs, int textHeight,
                             int resolution, bool switch2, bool switch3, const CParagraphArray& candidates,
                             CParagraphArray& left, CParagraphArray& right) = nullptr;
};

struct CPictureExtractionParams {
    // The area in which pictures are sought.
    const Rgn::CRegion& region;
    // The page's extracted objects; their extraction resolution is the resolution.
    CExtractedImageObjects& objects;
    // Paragraphs already found in the region (empty for Extract); they must be finished.
    const CParagraphArray& paragraphs;
    // The caller's objects of the region that may be parts of pictures.
    const OxObj::CArray<CImageObject*>& imageObjects;
    // Passed on to the caption search; switch3 is also the CJK switch of the lines.
    bool switch1 = false;
    bool switch2 = false;
    bool switch3 = false;
    bool switch4 = false;
    // The caption search (borrowed; every member but findCaptions set), or null for none.
    const CPictureCaptionSearch* captionSearch = nullptr;
};

// A paragraph of the region with its quality as running text.
struct CRatedParagraph {
    CParagraphDocumentModelObject* paragraph;
    CQuality quality;
};

// One candidate picture.
struct CPictureHypothesis {
    CRectangularArea rect;
    CQuality quality = CQuality::Maximum;
    CParagraphArray headerParagraphs;
    CParagraphArray footerParagraphs;
    CParagraphArray leftCaptionParagraphs;
    CParagraphArray rightCaptionParagraphs;
    // Text lines found inside the picture (owned by the lines output).
    OxObj::CArray<CLineDocumentModelObject*> innerLines;
    // The separators of a box that frames the picture exactly.
    OxObj::CArray<const CImageObject*> frameSeparators;
    // Whether text lines stand apart from the picture's core: above or below it, across
    // it (a byline over a photograph, its caption under it), or beside it across white
    // (a spec table, a list of labels set next to a photograph): text of the page, not
    // of the picture.
    bool textApart = false;
    // Whether the hypothesis holds the pieces of a drawing that the line building
    // strung on to the lines beside it, row over row.
    bool strungOnLines = false;
    // Whether the hypothesis is a diagram of framed boxes joined by arrows.
    bool diagram = false;
    // A chart's framed plot and the reach of its labels round it, once the chart has
    // grown over its axes (empty otherwise).
    CRectangularArea framedPlot;
    CRectangularArea plotLabels;
};

// White free of ink that parts what stands on its two sides over a band of rows.
struct CPictureGutter {
    // The white, over the rows of the band.
    CRectangularArea white;
    // What stands in the band before and after it (above and under it).
    CRectangularArea before;
    CRectangularArea after;
    // Whether the white runs across a column between pictures stacked one over the
    // other, rather than down a band between pictures side by side.
    bool stacked = false;
};

class CPictureObjectExtractor {
public:
    // Whether boxes enclosed by separators take part in the growth.
    bool useSeparatorBoxes = true;
    // Whether the text lines inside each picture are looked for.
    bool findTextInPictures = true;
    // Whether the region is a picture's tone that the texture search erased, so
    // that its empty rows and columns are no sign against a picture.
    bool toneErased = false;
    // The dark zones of the region that are photographs (see DarkPictureTone.h): the
    // black-and-white image holds nothing of their inside, so that a hypothesis
    // lying mostly in one reads its rows and columns without lines as the
    // photograph's own tones, not as paper. The caller hands the zones in among
    // its objects as well, as the seeds of their pictures.
    OxObj::CArray<CRectangularArea> darkPhotographs;
    // The page's grey or colour image (or null), on which the white between pictures
    // stacked one over the other is told from a light band across one photograph.
    Image::IImage* tones = nullptr;

    // Maps the caller's objects inside the region (or with more than half of their
    // rectangle inside it), rates the paragraphs and computes the typical text height
    // H. Internal error ("PictureObjectExtractor" 455) for a rated paragraph without
    // lines.
    explicit CPictureObjectExtractor(const CPictureExtractionParams& params);
    CPictureObjectExtractor(const CPictureObjectExtractor&) = delete;
    CPictureObjectExtractor& operator=(const CPictureObjectExtractor&) = delete;
    ~CPictureObjectExtractor();

    // The one picture of the whole region (owned by the caller), whatever its quality;
    // null when no caller object lies inside the region. The outputs are emptied first
    // and receive the lines, paragraphs and noise of the caption search.
    CPictureDocumentModelObject* Extract(CLineArray& lines, COwnedParagraphArray& paragraphs, CImageObjectList& noise);
    // Every picture of the region, with the same by-products.
    void ExtractInColumn(CPictureArray& pictures, CLineArray& lines, COwnedParagraphArray& paragraphs,
                         CImageObjectList& noise);

    // Whether the picture of the last Extract leaves text lines apart from its core
    // (see CPictureHypothesis::textApart): read as one picture, they would be lost in
    // its image.
    bool LeavesTextApart() const { return hypotheses.Size() == 1 && hypotheses[0]->textApart; }
    // Whether the region that Extract read as one picture holds pictures side by side,
    // each a picture by its own rating, with a gutter's white between them.
    bool HoldsPicturesApart() const { return picturesApart; }
    int TypicalTextHeight() const { return typicalHeight; }
    const OxObj::CPointerArray<CRatedParagraph>& RatedParagraphs() const { return ratedParagraphs; }

    // Growth steps, on the inputs of the current extraction.
    // The primitive: grows rect over the near candidates (not marked done) while the
    // good text it takes in stays within the allowance; true when rect changed.
    bool GrowBy(CRectangularArea& rect, const OxObj::CArray<CRectangularArea>& candidates, std::vector<bool> done,
                int a, int b, int c, int d, int minimumQuality, long long allowedTextArea) const;
    // The four growth passes (boxes, separators, zones, lines); true when it grew.
    bool GrowHypothesis(CPictureHypothesis& hypothesis) const;
    // Cuts the hypothesis down to its picture-like core, or with penalise costs it a
    // quarter of its quality instead.
    void TrimToPictureCore(CPictureHypothesis& hypothesis, bool penalise) const;
    // The text lines that stand beside the photograph (the core of picture-like lines
    // too large to be letters, with the small pieces along its edges), wholly left or
    // right of it, across a white at least a text height wide that no picture-like line
    // and no rule along the photograph meets, and outside any box that frames both;
    // their qualities become their text quality at their own height when that is higher.
    std::unordered_set<const CImageObject*>
    TextBesideAcrossWhite(const OxObj::CArray<CImageObject*>& counting,
                          std::unordered_map<const CImageObject*, CQuality>& qualities,
                          const CRectangularArea& core) const;
    // Takes into the hypothesis the picture-like lines of the region that it meets or
    // nears, as it grows, while it takes in no more good text than a letter's square.
    void TakeInPictureLikeLines(CPictureHypothesis& hypothesis) const;
    // Extends the hypothesis over the lines sticking out of it by at most H (or
    // penalises it).
    void ExtendOverLines(CPictureHypothesis& hypothesis, bool penalise) const;
    // The separators of the boxes whose rectangle is the hypothesis's.
    void AttachFrameSeparators(CPictureHypothesis& hypothesis) const;
    // Grows a hypothesis that lies within a chart's two axes (a vertical and a
    // horizontal separator meeting at a corner) over the rectangle they span and
    // over the short paragraphs along them: the scale's figures, the categories
    // under the foot and a key set over the plot are the chart's, not body text.
    void GrowOverAxes(CPictureHypothesis& hypothesis) const;
    // Takes in the chart's key set over or under its plot within its width: a few
    // short entries, each led by a mark alike the chart's points.
    void TakeInKey(CPictureHypothesis& hypothesis) const;
    // Takes in the labels a chart sets at its edge just over or under its drawing (a
    // pie's slice names with their shares): short lines of one row, within the chart's
    // width, touching it and off its middle, where they take in no other text. The
    // caption search would find such a label for the chart's header or footer.
    void TakeInLabelsAtEdge(CPictureHypothesis& hypothesis) const;
    // The rectangle grown over the paragraphs taken, where it meets no other paragraph
    // that the rectangle does not meet; else the rectangle as it is.
    CRectangularArea GrownOver(const CRectangularArea& rect, const std::vector<const CRatedParagraph*>& taken) const;
    // Grows a chart whose plot is framed over the words under the frame within the
    // reach of its labels, row by row while each row starts within a text height of it.
    void TakeInRowsUnder(CRectangularArea& chart, const CRectangularArea& labels) const;
    // Grows a chart whose plot is framed over the title turned up beside its scale's
    // figures at its left edge.
    void TakeInTurnedTitle(CRectangularArea& chart, const CRectangularArea& plot) const;
    // Grows a chart rated a picture whose plot is framed over its foot's title: one row
    // set a little under the figures of the foot, within the chart's sides.
    void TakeInFootTitle(CPictureHypothesis& hypothesis) const;
    // Widens a hypothesis of a logo's size over its wordmark: a paragraph of one line
    // in display type (half again the typical text height or more) set over, under or
    // beside it within the height of its own letters and no more than a few times the
    // mark's width, where the logo spans at most half the region and takes in no other
    // good text. Its letters read as good text, yet they are the mark's, not a line of
    // the page.
    void TakeInWordmarks(CPictureHypothesis& hypothesis) const;
    // The document-model lines of the text printed inside the rectangle.
    void FindInnerLines(const CRectangularArea& rect, CLineArray& output) const;
    // The picture quality of a rectangle: its size rating times its line rating,
    // each at least 512 or the result is 0.
    CQuality RatePicture(const CRectangularArea& rect) const;
    // The diagrams near the region: groups of at least three small framed boxes apart
    // from one another, each joined to another of its group by an arrow; each as the
    // rectangle over its boxes and the short separators touching them.
    std::vector<CRectangularArea> FindDiagrams() const;
    // Whether the framed box is a plan: rooms parted by walls that join its sides or one
    // another, a doorway left in a wall, and no more text than a label to a room.
    bool IsPlan(const CRectangularArea& box) const;
    // Whether the box's text is a plan's room labels: lines of a word or two, together a
    // small part of the box.
    bool HoldsOnlyRoomLabels(const CRectangularArea& box) const;
    // The plans among the framed boxes near the region, the outermost of nested frames.
    std::vector<CRectangularArea> FindPlans() const;
    // Grows every hypothesis that meets a plan to the whole plan (one hypothesis to a
    // plan), or adds the plan as a hypothesis; either is marked a diagram.
    void TakeInPlans(const std::vector<CRectangularArea>& plans);
    // The union of the diagrams found (see SeedDiagrams) that meet the rectangle (empty
    // for none).
    CRectangularArea DiagramIn(const CRectangularArea& rect) const;
    // Finds the diagrams and adds a hypothesis for each that no hypothesis meets.
    void SeedDiagrams();
    // The black and dotted separators near the region.
    int SeparatorsNear() const;
    // Calls visit with each of the page's black and dotted separators (its rules).
    template <typename TVisit>
    void ForEachRule(TVisit&& visit) const {
        for (CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
            for (CImageObject* rule = list->First(); rule != nullptr; rule = CImageObjectList::Next(rule)) {
                visit(*rule);
            }
        }
    }
    // The boxes framed by separators near the region: those the box building made,
    // and those closed by four rules of their own that it left open.
    std::vector<CRectangularArea> FramedBoxes() const;
    // The rectangle grown over the short separators that touch it: the frames of boxes
    // that the box building did not close (an arrow's shaft meeting a side).
    CRectangularArea OverTouchingSeparators(CRectangularArea rect) const;
    // Whether no paragraph of more than one line meets the rectangle.
    bool HoldsOnlyLabels(const CRectangularArea& rect) const;
    // The area of the region's text lines inside the rectangle, of all and of the good
    // ones, as the picture rating counts them. Only after an extraction.
    CTextLineCover TextLineCover(const CRectangularArea& rect) const;

    // Builds the per-extraction inputs: boxes, near separators and zones, the lines
    // of the region in the lines map and the lines of the rated paragraphs.
    void PrepareGrowth();

private:
    const Rgn::CRegion& region;
    CExtractedImageObjects& objects;
    bool switches[4];
    const CPictureCaptionSearch* captionSearch;
    CRectangularArea regionRect;
    OxObj::CPointerArray<CRatedParagraph> ratedParagraphs;
    // The rectangle of each line of the rated paragraphs over its text alone.
    std::unordered_map<const CLineDocumentModelObject*, CRectangularArea> lineTexts;
    CObjectsMap<CImageObject> objectsMap;
    OxObj::CArray<CImageObject*> mappedObjects;
    int typicalHeight = -1;
    int resolution;

    // The inputs of one extraction.
    OxObj::CArray<CSeparatorsBoxesBuilder::CBox> boxes;
    OxObj::CArray<CRectangularArea> boxRects;
    // The diagrams near the region (see FindDiagrams).
    std::vector<CRectangularArea> diagrams;
    OxObj::CArray<CImageObject*> nearSeparators;
    OxObj::CArray<CRectangularArea> nearSeparatorRects;
    std::vector<bool> boxSeparatorBits;
    OxObj::CArray<CRectangularArea> nearZoneRects;
    OxObj::CArray<CRectangularArea> paragraphLineRects;
    CImageObjectList regionLines;
    CObjectsMap<CImageObject> linesMap;
    bool prepared = false;

    OxObj::CPointerArray<CPictureHypothesis> hypotheses;
    // The white gutters that part pictures side by side.
    std::vector<CPictureGutter> gutters;
    // Whether the whole region read as one picture holds pictures side by side.
    bool picturesApart = false;

    void RateParagraphs(const CParagraphArray& paragraphs);
    void ComputeTypicalHeight();
    void AdjustParagraphQualities();
    CQuality CoverPenalty(const CParagraphDocumentModelObject& paragraph) const;
    void LinesMeeting(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& lines) const;
    // Whether more than half of the rectangle lies in one of the dark photographs.
    bool LiesInDarkPhotograph(const CRectangularArea& rect) const;
    long long GoodTextArea(const CRectangularArea& rect, const CRectangularArea& grown, int minimumQuality) const;

    void MakeRawHypotheses();
    // Hypotheses of the pieces of a drawing strung on to the lines beside it, row over
    // row, with the free objects (those under no good text) near them.
    std::vector<CRectangularArea> PiecesAlongLines(std::vector<const CImageObject*> free) const;
    // The gutters of the bands of rows that the free objects fill: white free of ink
    // across a band, at least as wide as a gutter between text columns, with ink of a
    // picture's size on either side of it.
    void FindGutters(std::vector<const CImageObject*> free);
    // The whites of paper across a column between pictures stacked one over the other.
    void FindStackedGutters(const std::vector<const CImageObject*>& free);
    // Whether the piece's ink (its members and the rules) comes up to the edge along
    // much of it.
    // Whether the white between two pieces, between the text lines in it, shows a
    // picture's tones on the page's tone image (a light band across one photograph).
    bool WhiteShowsPictureTone(const CRectangularArea& white) const;
    // The longest run of rows across the white that reads as paper, one even tone on the
    // page's tone image; empty when none does.
    CRectangularArea PaperRowsWithin(const CRectangularArea& white) const;
    enum TPieceEdge { PE_Top, PE_Bottom, PE_Left, PE_Right };
    bool StraightEdge(const std::vector<const CImageObject*>& members, const CRectangularArea& piece,
                      TPieceEdge edge) const;
    // The ink of the region in the band (its objects, its text lines and the page's
    // rules across it), as spans of columns.
    std::vector<std::pair<int, int>> InkColumns(const CRectangularArea& band) const;
    // Whether the rectangle reaches across a gutter, over its white from side to side.
    bool ReachesAcrossGutter(const CRectangularArea& rect) const;
    // The rectangle cut at the whites between stacked pictures that it reaches across;
    // nothing when it reaches across a gutter between pictures side by side.
    std::vector<CRectangularArea> CutAtStackedGutters(const CRectangularArea& rect) const;
    // Whether the union of the two rectangles would reach across a gutter that not both
    // of them reach across: a line strung over the white (the scales of two charts read
    // as one line) joins nothing across it.
    bool JoinsAcrossGutter(const CRectangularArea& a, const CRectangularArea& b) const;
    void MergeCloseHypotheses();
    // Marks too small to be pictures one by one that are alike in size and scattered
    // over white near one another (the points of a scatter chart) become one hypothesis.
    void JoinScatteredMarks();
    void RemoveSmallHypotheses();
    void MergePass();
    void ExpandByParagraphs();
    void SortHypotheses();
    void CorrectInColumn();
    void FindCaptions(CLineArray& lines, COwnedParagraphArray& paragraphs, CImageObjectList& noise);
    void DropSharedCaptions();
    void FindInnerLinesOf(CPictureHypothesis& hypothesis, CLineArray& lines) const;
    CPictureDocumentModelObject* MakePicture(const CPictureHypothesis& hypothesis, const Rgn::CRegion& area) const;
};
