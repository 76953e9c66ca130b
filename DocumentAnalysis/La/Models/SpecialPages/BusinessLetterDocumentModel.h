#pragma once

// The page model of a business letter: a body of running text on a common left
// margin, an optional narrow side column set off by a wide white gap, text blocks
// around the body (letterhead, addresses, date, references, closing lines, footer),
// handwritten signatures and pictures (logos, stamps). The generator finds these
// parts, rejects pages that do not have the shape of a letter, rates the letter and
// proposes at most one instance, whose reading lists the blocks above the body, the
// side column and the body, the blocks beside it and those below it.

#include <memory>

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Stages/TextColumns/TextColumnExtractor.h"

class IRecognizerText;

using CLetterColumnArray = OxObj::CPointerArray<CTextColumnDocumentModelObject>;
using CLetterParagraphArray = OxObj::CPointerArray<CParagraphDocumentModelObject>;
using CLetterLineArray = OxObj::CPointerArray<CLineDocumentModelObject>;
using CLetterPictureArray = OxObj::CPointerArray<CPictureDocumentModelObject>;
using CRectArray = OxObj::CArray<CRectangularArea>;

// What the generator hands its instance: everything it collected for the letter.
struct CBusinessLetterParts {
    // First, so that the image objects outlive the model objects that refer to them.
    CImageObjectList ImageObjects;
    CLetterColumnArray BodyColumns;
    std::unique_ptr<CTextColumnDocumentModelObject> SideColumn;
    CLetterParagraphArray AdditionalParagraphs;
    CLetterPictureArray Pictures;
    CModelObjectArray Objects;
};

class CBusinessLetterModelInstance : public CBusinessLetterDocumentModelInstance {
public:
    // Takes the parts over (their arrays are left empty).
    CBusinessLetterModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store, CBusinessLetterParts& parts,
                                 CQuality quality);
    ~CBusinessLetterModelInstance() override;

    const OxObj::CArray<CTextColumnDocumentModelObject*>& GetTextColumns() const override { return parts.BodyColumns; }
    // The side column, when there is one.
    const OxObj::CArray<CTextColumnDocumentModelObject*>& GetIncuts() const override { return incuts; }
    const CLetterParagraphArray& AdditionalParagraphs() const { return parts.AdditionalParagraphs; }
    const CLetterPictureArray& Pictures() const { return parts.Pictures; }

    // The reading order of the blocks around a body spanning bodyTop to bodyBottom:
    // the indices of the rectangles above it, beside it and below it, each group
    // read row by row (rectangles overlapping vertically form a row, read from the
    // left). Internal error ("BusinessLetterDocumentModelInstance") when a row step
    // loses or repeats an element.
    struct CReadingGroups {
        std::vector<int> Before;
        std::vector<int> Beside;
        std::vector<int> After;
    };
    static CReadingGroups OrderAroundBody(const CRectArray& rects, int bodyTop, int bodyBottom);
    // Whether a paragraph of these lines around a body of that width was set line by
    // line (an address, a closing, a footer): more than one line, none as wide as two
    // thirds of the body. Such a paragraph is written one text block a line, so that
    // its lines stay apart in the document.
    static bool IsSetLineByLine(const CRectArray& lines, int bodyWidth);

protected:
    CQuality CalculateQuality() override { return quality; }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    // The body columns' regions with the additional paragraphs and pictures; the side
    // column is not part of it.
    Rgn::CRegion GetObjectsRegion() override;

private:
    CBusinessLetterParts parts;
    OxObj::CArray<CTextColumnDocumentModelObject*> incuts;
    CQuality quality;
};

class CBusinessLetterDocumentModelGenerator : public CSelfLimitingDocumentModelGenerator {
public:
    CBusinessLetterDocumentModelGenerator();
    ~CBusinessLetterDocumentModelGenerator() override;

    // The rules of the model that stand on their own.
    // A body line's quality with its largest word gap g against its text height t:
    // the line quality times a gap quality falling from 4t to 7t.
    static CQuality RateBodyLine(CQuality lineQuality, int textHeight, int largestGap);
    // Whether a text block of the body with this height value (a paragraph's line
    // step, or the text height of a block of one line) is printed text of a letter
    // of letter height h, kept out of the signature search.
    static bool IsPrintedTextBlock(int height, bool oneLine, int h);
    // The quality of a group of n separators on one line of which k are bound.
    static CQuality RateSeparatorGroup(int n, int k);
    // The rows of the rectangle [top, bottom) covered by two or more of the rectangles.
    static int CountSideBySideRows(const CRectArray& rects, int top, int bottom);
    // The quality of recognised text: the weighted median of the best variants' score
    // sums (weighted by the variants' weights) mapped from (-30, 10); Min without words.
    static CQuality RateRecognizedText(IRecognizerText* text);
    // The placement quality of an additional paragraph whose smallest gap to the body
    // columns is gap, for the body's line spacing d.
    static CQuality RatePlacementGap(int gap, int d);
    // The geometric text rules of an additional paragraph (rules 2 to 5): 1 text, 0 not
    // text, -1 undecided (recognition decides). q is the paragraph's quality, h the
    // letter's text height; type more than 4h high lowers q as it nears 16h.
    struct CParagraphShape {
        CQuality Quality = CQuality::Minimum;
        CRectangularArea Rect;
        int LineCount = 0;
        int GoodLineCount = 0;
        int TextHeight = 0;
        int WordGap = 0;
        bool BesideSignature = false;
    };
    static int ClassifyParagraphShape(const CParagraphShape& shape, int h);
    // The box of four rules meeting at their corners that frames a picture closely
    // (at most eight letter heights high and eight times the picture's area), or
    // the picture itself.
    static CRectangularArea GrowToFrame(const CRectangularArea& picture, const CRectArray& rules, int h);
    // Whether a picture candidate is large enough to be a picture of its own: 16h x h
    // or more, or a smaller side of 2h or more.
    static bool StandsAsPicture(const CRectangularArea& candidate, int h);
    // Merges picture candidates in passes until a pass merges nothing; separators are
    // the additional paragraphs that keep near candidates apart.
    static void MergePictureCandidates(CRectArray& candidates, const CRectArray& separators, int h);

    const CRectangularArea& SideColumnRect() const { return sideColumnRect; }

protected:
    CDocumentModelInstancePtr GenerateNextInstance() override;

private:
    // The letter statistics.
    struct CLetterStatistics {
        int MainLeft = 0;
        int TextHeight = 0;
        int InkDensity = 512;
    };
    // One entry of the body zone's text: a paragraph with its line step, or one
    // line (a line of a poor paragraph, or a paragraph of one line) with its text
    // height.
    struct CTextBlock {
        CRectangularArea Rect;
        int Height = 0;
        bool OneLine = false;
    };

    CQuality goodLineThreshold;
    CQuality goodParagraphThreshold;
    CLetterColumnArray bodyColumns;
    CModelObjectArray bodyColumnObjects;
    CImageObjectList bodyColumnImageObjects;
    std::unique_ptr<CTextColumnDocumentModelObject> sideColumn;
    CModelObjectArray sideColumnObjects;
    CImageObjectList sideColumnImageObjects;
    CLetterParagraphArray additionalParagraphs;
    CLetterLineArray additionalLines;
    // The drop caps the additional paragraphs carry.
    CModelObjectArray additionalDropCaps;
    CImageObjectList additionalBlockImageObjects;
    CRectArray pictureRects;

    // Working data of the one search.
    CRectangularArea bodyZone;
    CRectangularArea sideColumnRect;
    CLetterStatistics statistics;
    // The context rectangle, kept for the const rules.
    CRectangularArea contextRect;
    CImageObjectList signatures;

    CDocumentModelInstancePtr FindLetter();
    bool FindSideColumn();
    bool HasLittleInk(const CRectangularArea& zone, int limit);
    bool ExtractBody(CImageObjectList& made, CDropCapArray& dropCaps, CLetterLineArray& goodLines,
                     CLetterLineArray& badLines, CLetterParagraphArray& paragraphs);
    bool CollectTextBlocks(const CLetterParagraphArray& paragraphs, OxObj::CArray<CTextBlock>& blocks) const;
    bool ComputeStatistics(const CLetterLineArray& goodLines, OxObj::CArray<CTextBlock>& blocks);
    void FindSignatures(const OxObj::CArray<CTextBlock>& blocks);
    // Whether most of a rectangle's height lies in a signature's band, less than
    // a gap away from it sideways.
    bool IsInSignatureBand(const CRectangularArea& rect, int gap) const;
    // The picture without the inner lines far taller than the letter's text (a
    // logo's shapes read as letters): a new picture in place of the given one,
    // which is deleted, or the given one when every line is of the text's size.
    CPictureDocumentModelObject* WithoutShapesReadAsText(CPictureDocumentModelObject* picture) const;
    int CountTextObjects();
    bool FindMainTextBlocks(const CLetterLineArray& goodLines, const CLetterLineArray& badLines,
                            const CLetterParagraphArray& paragraphs, CRectArray& mainBlocks);
    bool ExtractColumns(const CRectArray& mainBlocks);
    CTextColumnDocumentModelObject* ExtractColumn(const CRectangularArea& rect, CModelObjectArray& objects,
                                                  CImageObjectList& images, bool& failed);
    bool HasOverlappingObjects() const;
    CDocumentModelInstancePtr BuildInstance(CQuality quality);

    // Additional text and pictures.
    void FindAdditionalBlocks(const CRectArray& mainBlocks, CRectArray& blocks, CRectArray& nonText);
    void BuildAdditionalParagraphs(const CRectArray& blocks, CRectArray& nonText);
    void ClusterNoise(OxObj::CArray<CImageObject*>& gathering, CRectArray& nonText) const;
    void RemoveCollidingParagraphs();
    void FindPictureRectangles(const CRectArray& nonText);
    bool IsTextParagraph(const CParagraphDocumentModelObject& paragraph);
    bool IsBesideSignature(const CRectangularArea& rect) const;
    CQuality RecognitionQuality(const CParagraphDocumentModelObject& paragraph);

    // The letter quality and its parts.
    CQuality CalculateLetterQuality();
    CQuality LayoutQuality();
    CQuality PictureQuality(const CRectangularArea& picture);
    bool LiesAmongText(const CRectangularArea& picture) const;
    CQuality PlacementQuality() const;
    CQuality ColumnQuality();
    CQuality SeparatorQuality();
    CQuality SeparatorSetQuality(const OxObj::CArray<const CImageObject*>& separators);
    bool IsBoundSeparator(const CImageObject& separator);
    CQuality TextQuality();
    CQuality ColumnTextQuality(const CTextColumnDocumentModelObject& column);
    CQuality ClosenessQuality() const;
    CQuality BodyShapeQuality() const;
    CQuality AreaQuality() const;
    // The pair quality of the context region against the covered region.
    CQuality CoveredQuality(const Rgn::CRegion& covered);

    bool Found() const { return !signatures.IsEmpty(); }
    int H() const { return statistics.TextHeight; }
};

// Registers the generator under its mask bit.
void RegisterBusinessLetterDocumentModel();
