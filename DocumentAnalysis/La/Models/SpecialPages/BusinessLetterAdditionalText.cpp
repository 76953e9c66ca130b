// The matter of a business letter outside its body: the additional blocks built from
// the objects the body does not cover, their paragraphs when they hold real text, the
// removal of paragraphs beside the body, and the picture rectangles.

#include <algorithm>
#include <vector>

#include "Core/ObjectsMap/LineBuilder.h"
#include "Host/Text.h"
#include "Core/Session/LASession.h"
#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "Models/SpecialPages/BusinessLetterRules.h"
#include "Page/Results/OperationHelpers.h"
#include "Stages/Paragraphs/AdditionalTextBlockBuilder.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Pictures/TextLikeness.h"
#include "UnSup/Histogram.h"

namespace {

constexpr const char* sourceName = "BusinessLetterDocumentModelGenerator";

// An empty rectangle counts as outside every region, so an empty separator becomes neither an
// anchor nor a rule and an empty inverted zone is no candidate.
bool LiesInside(const CRectangularArea& rect, const Rgn::CRegion& region) {
    return !rect.IsEmpty() && region.ContainsRect(rect.ToRect());
}

// The overlap test comes first because two rectangles apart in both directions have two negative
// spans, whose product would look like a positive area. The product is taken in 64 bits, as in
// AreaOf, since page-sized sides can overflow an int.
long long OverlapArea(const CRectangularArea& a, const CRectangularArea& b) {
    if (!RectsOverlap(a, b)) {
        return 0;
    }
    return static_cast<long long>(std::min(a.right, b.right) - std::max(a.left, b.left)) *
           (std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

long long AreaOf(const CRectangularArea& rect) { return static_cast<long long>(rect.Width()) * rect.Height(); }

// The paragraph has more than one line and at least min(lines, 4) good ones.
int CountGoodLines(const CParagraphDocumentModelObject& paragraph) {
    int good = 0;
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        good += line->Quality() >= CQuality::Level(819) ? 1 : 0;
    }
    return good;
}

// Two lines must both be good, three must all be good, and ten need four good ones. A single line
// fails whatever its quality, so it has to pass on its shape or by recognition.
bool HasGoodLines(int lineCount, int goodCount) { return lineCount > 1 && goodCount >= std::min(lineCount, 4); }

// The most a ruled frame round a picture may be: this many times the picture's
// area, this many letter heights high.
constexpr int largestFrameInPictures = 8;
constexpr int tallestFrameInLetters = 8;

// The nearest rule beyond a picture on one side that runs along the whole
// picture, or null. The side is 0 above, 1 below, 2 left, 3 right.
const CRectangularArea* NearestRule(const CRectangularArea& picture, const CRectArray& rules, int side) {
    // The result points into the caller's array, so it holds as long as that array is not changed.
    const CRectangularArea* nearest = nullptr;
    int distance = 0;
    for (const CRectangularArea& rule : rules) {
        // A square rule counts as vertical here and so can serve the left and right sides alone.
        const bool horizontal = rule.Width() > rule.Height();
        // The value -1 marks a rule of the wrong direction or one too short for the picture. A
        // rule that reaches into the picture also gets a negative gap and drops out below, while
        // one that just touches it has gap 0 and is accepted. Between equal gaps the earlier rule
        // stays.
        int gap = -1;
        if (side < 2 && horizontal && rule.left <= picture.left && rule.right >= picture.right) {
            gap = side == 0 ? picture.top - rule.bottom : rule.top - picture.bottom;
        } else if (side >= 2 && !horizontal && rule.top <= picture.top && rule.bottom >= picture.bottom) {
            gap = side == 2 ? picture.left - rule.right : rule.left - picture.right;
        }
        if (gap >= 0 && (nearest == nullptr || gap < distance)) {
            nearest = &rule;
            distance = gap;
        }
    }
    return nearest;
}

} // namespace

CRectangularArea CBusinessLetterDocumentModelGenerator::GrowToFrame(const CRectangularArea& picture,
                                                                    const CRectArray& rules, int h) {
    // A picture in a box of four rules meeting at its corners (a logo's wordmark
    // with its emblem) is the whole box with what it holds.
    const CRectangularArea* top = NearestRule(picture, rules, 0);
    const CRectangularArea* bottom = NearestRule(picture, rules, 1);
    const CRectangularArea* left = NearestRule(picture, rules, 2);
    const CRectangularArea* right = NearestRule(picture, rules, 3);
    if (top == nullptr || bottom == nullptr || left == nullptr || right == nullptr) {
        return picture;
    }
    // The frame takes the outer edges of the four rules, so the rules themselves lie within the
    // picture that results.
    const CRectangularArea frame(left->left, top->top, right->right, bottom->bottom);
    // Half a letter height is allowed at the corners. With h = 20 the slack is 10: a top rule
    // starting at 95 meets a left rule whose outer edge is at 100, but one starting at 80 does
    // not.
    const int slack = h / 2;
    auto meets = [slack](int a, int b) { return std::abs(a - b) <= slack; };
    const bool corners = meets(top->left, frame.left) && meets(bottom->left, frame.left) &&
                         meets(top->right, frame.right) && meets(bottom->right, frame.right) &&
                         meets(left->top, frame.top) && meets(right->top, frame.top) &&
                         meets(left->bottom, frame.bottom) && meets(right->bottom, frame.bottom);
    // The limits keep a small picture from swallowing a large ruled box around it. With h = 20 and
    // a picture of 100 by 50, the frame may be at most 160 high and 40000 in area.
    if (!corners || frame.Height() > tallestFrameInLetters * h ||
        AreaOf(frame) > largestFrameInPictures * AreaOf(picture)) {
        return picture;
    }
    return frame;
}

// Gathers what the body leaves over, builds lines from it and groups them into text blocks. The
// blocks are the input of BuildAdditionalParagraphs. Things that look like drawings go to nonText,
// which that method extends and FindPictureRectangles finally reads, so the three depend on this
// order.
void CBusinessLetterDocumentModelGenerator::FindAdditionalBlocks(const CRectArray& mainBlocks, CRectArray& blocks,
                                                                 CRectArray& nonText) {
    CDocumentModelContext& context = Context();
    CExtractedImageObjects& objects = context.GetObjects();
    const int h = H();
    // The region that counts as already explained: the main blocks, the signatures and the side
    // column. Signatures and the side column rectangle must therefore be known before this method
    // runs, or their objects would come back as additional text.
    Rgn::CRegion body;
    for (const CRectangularArea& block : mainBlocks) {
        body.AddRect(block.ToRect());
    }
    for (const CImageObject* signature = signatures.First(); signature; signature = signature->Next()) {
        Rgn::CRegion shape;
        signature->GetRegion(shape);
        Rgn::CRegion united;
        Rgn::Unite(united, body, shape);
        body = united;
    }
    if (!sideColumnRect.IsEmpty()) {
        body.AddRect(sideColumnRect.ToRect());
    }

    // Sources and anchors hold bare pointers to objects that stay in the context's lists. The
    // sources are what lines are made of; the separators are handed to the line builder apart from
    // them, as anchors.
    OxObj::CArray<CImageObject*> sources;
    for (CExtractedImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        for (CImageObject* object = list->First(); object; object = object->Next()) {
            if (LiesInsideRegion(*object, context.Region) && !LiesInsideRegion(*object, body)) {
                sources.Add(object);
            }
        }
    }
    OxObj::CArray<CImageObject*> anchors;
    for (CExtractedImageObjectList* list : {&objects.DottedSeparators(), &objects.BlackSeparators(),
                                            &objects.GradientSeparators(), &objects.WhiteSeparators()}) {
        for (CImageObject* separator = list->First(); separator; separator = separator->Next()) {
            if (LiesInside(*separator, context.Region) && !LiesInside(*separator, body)) {
                anchors.Add(separator);
            }
        }
    }
    CImageObjectList built(GetResolution());
    {
        CLineBuilder builder(GetResolution(), built, sources, anchors, true);
        builder.SetShiftFactor(OxObj::rational(3, 2));
        builder.SetDiacriticVariant(context.HasMode(0x40));
        // The white gap under a short word of the letterhead rises to its baseline:
        // it must not cut the line at the word's ends.
        builder.SetAnchorsThroughLines(true);
        builder.Build();
    }
    // Sorting pointers by top, then left, leaves the built list itself untouched and lets the
    // search for contents below look just at later entries and stop early.
    std::vector<CImageObject*> order;
    for (CImageObject* object = built.First(); object; object = object->Next()) {
        order.push_back(object);
    }
    std::stable_sort(order.begin(), order.end(), [](const CImageObject* a, const CImageObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    std::vector<bool> gone(order.size(), false);
    for (size_t i = 0; i < order.size(); i++) {
        if (gone[i]) {
            continue;
        }
        std::vector<size_t> contents;
        // The entries are sorted by top, so the first one starting at or below this object's
        // bottom ends the search: nothing after it can lie inside.
        for (size_t j = i + 1; j < order.size() && order[j]->top < order[i]->bottom; j++) {
            if (!gone[j] && RectContains(*order[i], *order[j])) {
                contents.push_back(j);
            }
        }
        // An object holding three or more others is taken as a drawing. Its rectangle goes to
        // nonText once, and its contents are marked as gone so that they neither become text lines
        // nor count as the contents of a later object. With two contents, everything stays in
        // play.
        if (contents.size() >= 3) {
            nonText.Add(order[i]->Rect());
            gone[i] = true;
            for (size_t j : contents) {
                gone[j] = true;
            }
        }
    }
    OxObj::CList<CAdditionalTextBlockObject> textBlocks;
    for (size_t i = 0; i < order.size(); i++) {
        // Thin lines are left out of the text blocks: with h = 30 the shorter side must be at
        // least 15. What fails here is not passed to nonText either.
        if (!gone[i] && order[i]->Kind() == IOK_Line && order[i]->MinSide() >= h / 2) {
            textBlocks.AddLast(new CAdditionalTextBlockObject(*order[i]));
        }
    }
    // The loop below reads the same list the builder was given, so Build has to finish first.
    CAdditionalTextBlockBuilder(textBlocks).Build();
    for (const CAdditionalTextBlockObject* block = textBlocks.First(); block; block = block->Next()) {
        blocks.Add(*block);
    }
}

// Runs line extraction and paragraph building on one block at a time. Paragraphs that pass
// IsTextParagraph move into the members together with their lines, drop caps and image objects;
// the rectangles of the others are added to nonText as possible pictures.
void CBusinessLetterDocumentModelGenerator::BuildAdditionalParagraphs(const CRectArray& blocks, CRectArray& nonText) {
    CDocumentModelContext& context = Context();
    CExtractedImageObjects& objects = context.GetObjects();
    OxObj::CArray<CImageObject*> gathering;
    for (const CRectangularArea& block : blocks) {
        Rgn::CRegion area;
        // A block outside the context region gives an empty area. Extraction is then skipped, no
        // paragraphs arise, and the block's rectangle goes to nonText below.
        Rgn::Intersect(area, context.Region, Rgn::CRegion(block.ToRect()));
        CLetterLineArray lines;
        CDropCapArray dropCaps;
        OxObj::CArray<CLineInterval> failures;
        OxObj::CArray<CImageObject*> noise;
        CImageObjectList made(objects.ExtractionResolution());
        // Declared after the lines, so that it is destroyed before them: paragraphs refer to lines
        // they do not own.
        CLetterParagraphArray paragraphs;
        if (!area.IsEmpty()) {
            const OxObj::CArray<CLineInterval> excluded;
            CLineExtractor extractor(area, objects, excluded, LetterLineOptions(context));
            extractor.Extract(lines, dropCaps, failures, noise, made);
        }
        if (!lines.IsEmpty()) {
            CParagraphBuilder builder(lines, dropCaps, noise, failures, objects, context.HasMode(0x40),
                                      context.HasMode(0x80), false);
            builder.BuildParagraphs(paragraphs);
        }
        // Runs backwards because DeleteAt shifts the later entries. The rectangle is copied to
        // nonText before the paragraph that holds it is deleted.
        for (int i = paragraphs.Size() - 1; i >= 0; i--) {
            if (!IsTextParagraph(*paragraphs[i])) {
                nonText.Add(paragraphs[i]->Rect());
                paragraphs.DeleteAt(i);
            }
        }
        // The whole block is added even though its rejected paragraphs were added one by one. The
        // smaller rectangles overlap it and are merged into it later by MergePictureCandidates.
        if (paragraphs.IsEmpty()) {
            nonText.Add(block);
            continue;
        }
        paragraphs.MoveTo(additionalParagraphs);
        // The block's drop caps stay with the paragraphs that carry them.
        MoveModelObjects(dropCaps, additionalDropCaps);
        // All lines of the block move, including those of paragraphs rejected above, since the
        // array is handed over as a whole.
        lines.MoveTo(additionalLines);
        ClusterNoise(gathering, nonText);
        for (CImageObject* object : noise) {
            gathering.Add(object);
        }
        // These image objects must outlive this pass of the loop, because the lines kept above and
        // the noise in gathering can refer to them.
        additionalBlockImageObjects.AddListLast(made);
    }
}

// Joins noise objects into clusters by their rectangles and reports the large clusters as nonText.
// Objects of small clusters stay in gathering, so they can still grow together with noise added
// before a later call.
void CBusinessLetterDocumentModelGenerator::ClusterNoise(OxObj::CArray<CImageObject*>& gathering,
                                                         CRectArray& nonText) const {
    const int h = H();
    std::vector<CRectangularArea> merged;
    for (const CImageObject* object : gathering) {
        merged.push_back(object->Rect());
    }
    // Two rectangles are near when they overlap, or when they share columns or rows and are less
    // than one letter height apart. With h = 20, a gap of 19 below joins and a gap of 20 does not.
    // Rectangles that are merely diagonal to each other share neither and stay apart.
    auto near = [h](const CRectangularArea& a, const CRectangularArea& b) {
        if (RectsOverlap(a, b)) {
            return true;
        }
        const bool across = a.left < b.right && b.left < a.right;
        const bool along = a.top < b.bottom && b.top < a.bottom;
        const int dy = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
        const int dx = std::max(a.left, b.left) - std::min(a.right, b.right);
        return (across && dy < h) || (along && dx < h);
    };
    // A rectangle that grew is compared again with every other one.
    for (bool changed = true; changed;) {
        // The passes come to an end because every change removes one rectangle.
        changed = false;
        for (size_t i = 0; i < merged.size(); i++) {
            for (size_t j = i + 1; j < merged.size();) {
                if (near(merged[i], merged[j])) {
                    merged[i] = CRectangularArea::UnionOf(merged[i], merged[j]);
                    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                    j = i + 1;
                } else {
                    j++;
                }
            }
        }
    }
    // The test reads the index before lowering it, so the unsigned counter stops at zero instead
    // of wrapping round.
    for (size_t i = merged.size(); i-- > 0;) {
        const CRectangularArea& rect = merged[i];
        // With h = 20 a cluster stays unreported up to an area of 6400. One of 40 by 200 has area
        // 8000 and is reported although it is narrow.
        if (rect.MinSide() <= 4 * h && AreaOf(rect) <= 16LL * h * h) {
            continue;
        }
        nonText.Add(rect);
        // Objects inside a reported cluster leave gathering; otherwise the next call would report
        // the same cluster again.
        for (int k = gathering.Size() - 1; k >= 0; k--) {
            if (RectContains(rect, *gathering[k])) {
                gathering.DeleteAt(k);
            }
        }
    }
}

// Drops additional paragraphs that stand at the height of the body or the side column. It needs
// the body columns, the side column and the signatures to be settled beforehand.
void CBusinessLetterDocumentModelGenerator::RemoveCollidingParagraphs() {
    CRectangularArea side = sideColumn ? sideColumn->Rect() : CRectangularArea();
    for (int i = additionalParagraphs.Size() - 1; i >= 0; i--) {
        const CRectangularArea& p = additionalParagraphs[i]->Rect();
        const int s = p.Height() / 3;
        // A column collides when it reaches into the middle third of the paragraph's height; its
        // horizontal position plays no part. For a paragraph from 100 to 160, s is 20, so the
        // column must end below 120 and start above 140. An overlap of the first 15 rows is
        // tolerated.
        auto reachesMiddle = [&](const CRectangularArea& c) { return c.bottom > p.top + s && c.top < p.bottom - s; };
        bool collides = sideColumn && reachesMiddle(side);
        bool besideBody = false;
        for (const CTextColumnDocumentModelObject* column : bodyColumns) {
            collides = collides || reachesMiddle(*column);
            // Set when the paragraph shares part of its horizontal range with a body column, so it
            // also covers paragraphs above and below the body.
            besideBody = besideBody || (p.left < column->right && column->left < p.right);
        }
        // In a letter without signatures, a paragraph within the side column's width but clear of
        // every body column's width is dropped too, even when it lies wholly above or below the
        // side column.
        if (!collides && !Found() && sideColumn && !besideBody && p.left < side.right && side.left < p.right) {
            collides = true;
        }
        if (collides) {
            // The paragraph's lines stay among the additional lines, which own them.
            additionalParagraphs.DeleteAt(i);
        }
    }
}

// Both limits are inclusive. With h = 20, a strip of 320 by 20 passes by its area of 6400 and a
// square of 40 by its side, while a square of 39 fails both.
bool CBusinessLetterDocumentModelGenerator::StandsAsPicture(const CRectangularArea& candidate, int h) {
    return AreaOf(candidate) >= 16LL * h * h || candidate.MinSide() >= 2 * h;
}

void CBusinessLetterDocumentModelGenerator::MergePictureCandidates(CRectArray& candidates, const CRectArray& separators,
                                                                   int h) {
    // A paragraph separates two candidates when it lies in their common box, touches neither of
    // them and is larger than ten squared letter heights, more than 4000 for h = 20. Smaller
    // paragraphs do not keep pieces of a picture apart.
    auto separated = [&](const CRectangularArea& p, const CRectangularArea& q) {
        const CRectangularArea u = CRectangularArea::UnionOf(p, q);
        for (const CRectangularArea& s : separators) {
            if (AreaOf(s) > 10LL * h * h && RectsOverlap(s, u) && !RectsOverlap(s, p) && !RectsOverlap(s, q)) {
                return true;
            }
        }
        return false;
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < candidates.Size(); i++) {
            // Counting down lets DeleteAt(j) leave the entries still to be visited in place.
            for (int j = candidates.Size() - 1; j > i; j--) {
                // Copies, because entry i is overwritten and entry j deleted on a merge. They are
                // read afresh for each j, so later comparisons already use the grown rectangle.
                const CRectangularArea p = candidates[i];
                const CRectangularArea q = candidates[j];
                bool join = false;
                // An overlap above 40 percent of the smaller area joins without asking the
                // separators. For areas of 1000 and 5000 an overlap of 401 is enough and 400 is
                // not; lesser overlaps go through the neighbour rules below.
                if (RectsOverlap(p, q) && 100 * OverlapArea(p, q) > 40 * std::min(AreaOf(p), AreaOf(q))) {
                    join = true;
                } else {
                    const bool across = p.left < q.right && q.left < p.right;
                    const bool along = p.top < q.bottom && q.top < p.bottom;
                    // Near means a gap of less than h: with h = 20 and p starting at 100, q may
                    // end at 81 but not at 80.
                    const bool nearV = across && p.top - h < q.bottom && q.top < p.bottom + h;
                    const bool nearH = along && p.left - h < q.right && q.left < p.right + h;
                    bool qualifies = nearV || nearH;
                    if (!qualifies && (!StandsAsPicture(p, h) || !StandsAsPicture(q, h))) {
                        // A piece too small to be a picture of its own joins a neighbour
                        // beside it across as much white as it is high; two that are
                        // pictures of their own, with more white than a letter between
                        // them, are two pictures side by side. A tall picture does not
                        // draw in a small piece of its neighbour across the gutter.
                        const int dx = std::max(p.left, q.left) - std::min(p.right, q.right);
                        const int overlap = std::min(p.bottom, q.bottom) - std::max(p.top, q.top);
                        const int lower = std::min(p.Height(), q.Height());
                        // The lower piece sets both limits. For heights 30 and 100, a gap of 25
                        // and a shared height of 16 qualify, as 25 is below 30 and twice 16 is
                        // above it.
                        qualifies = dx < lower && 2 * overlap > lower;
                    }
                    join = qualifies && !separated(p, q);
                }
                if (join) {
                    candidates[i] = CRectangularArea::UnionOf(p, q);
                    candidates.DeleteAt(j);
                    // The union may now reach candidates that were compared before it grew, so
                    // another pass follows. Each merge removes an entry, which bounds the number
                    // of passes.
                    merged = true;
                }
            }
        }
    }
}

// Turns inverted zones, signatures and the collected nonText into picture rectangles: merge, grow
// to a ruled frame, absorb paragraphs that are mostly covered, merge again, and keep what is large
// enough. It also shortens additionalParagraphs, so anything that relies on the final paragraphs
// must come after it.
void CBusinessLetterDocumentModelGenerator::FindPictureRectangles(const CRectArray& nonText) {
    CDocumentModelContext& context = Context();
    const int h = H();
    CRectArray candidates;
    for (const CImageObject* zone = context.GetObjects().InvertedZones().First(); zone; zone = zone->Next()) {
        if (LiesInside(*zone, context.Region)) {
            candidates.Add(zone->Rect());
        }
    }
    for (const CImageObject* signature = signatures.First(); signature; signature = signature->Next()) {
        candidates.Add(signature->Rect());
    }
    for (const CRectangularArea& rect : nonText) {
        candidates.Add(rect);
    }
    // Built anew for each merge, so a paragraph absorbed into a picture no longer acts as a
    // separator in the second one.
    auto paragraphRects = [this]() {
        CRectArray rects;
        for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
            rects.Add(paragraph->Rect());
        }
        return rects;
    };
    MergePictureCandidates(candidates, paragraphRects(), h);
    CRectArray rules;
    for (const CImageObject* rule = context.GetObjects().BlackSeparators().First(); rule; rule = rule->Next()) {
        if (LiesInside(*rule, context.Region)) {
            rules.Add(rule->Rect());
        }
    }
    for (CRectangularArea& candidate : candidates) {
        // Growing comes before the paragraph test, so that a wordmark inside the frame is absorbed
        // with it. Two candidates in one box both become the same frame and are joined by the
        // second merge.
        candidate = GrowToFrame(candidate, rules, h);
        for (int i = additionalParagraphs.Size() - 1; i >= 0; i--) {
            const CRectangularArea& p = additionalParagraphs[i]->Rect();
            // More than 75 percent of the smaller area must be shared: a paragraph of area 2000
            // inside a larger candidate is absorbed from 1501 on. The candidate grows with it,
            // which affects the paragraphs still to be tested.
            if (100 * OverlapArea(candidate, p) > 75 * std::min(AreaOf(candidate), AreaOf(p))) {
                candidate = CRectangularArea::UnionOf(candidate, p);
                additionalParagraphs.DeleteAt(i);
            }
        }
    }
    MergePictureCandidates(candidates, paragraphRects(), h);
    for (const CRectangularArea& candidate : candidates) {
        if (StandsAsPicture(candidate, h)) {
            pictureRects.Add(candidate);
        }
    }
}

bool CBusinessLetterDocumentModelGenerator::IsBesideSignature(const CRectangularArea& rect) const {
    for (const CImageObject* signature = signatures.First(); signature; signature = signature->Next()) {
        // The sideways reach grows with both heights: a signature 60 high and a paragraph 20 high
        // may be almost 240 apart. Vertically the signature must also reach into the middle third
        // of the paragraph.
        const int g = 3 * (signature->Height() + rect.Height());
        if (rect.left - g < signature->right && signature->left < rect.right + g &&
            signature->bottom > rect.top + rect.Height() / 3 && signature->top < rect.bottom - rect.Height() / 3) {
            return true;
        }
    }
    return false;
}

int CBusinessLetterDocumentModelGenerator::ClassifyParagraphShape(const CParagraphShape& shape, int h) {
    // Type many times the letter's is a picture's shape the line builder took for a
    // few large letters (a silhouette, a logo's emblem): it is rated as the picture
    // extraction rates it, whatever the recogniser makes of it.
    const CQuality q = shape.TextHeight > 4 * h
                               ? CQuality::Product(shape.Quality, TextHeightLikeness(shape.TextHeight, h))
                               : shape.Quality;
    const CRectangularArea& r = shape.Rect;
    // This comes before the rules that accept, so good lines cannot rescue a paragraph of low
    // quality here.
    if (q < CQuality::Level(512)) {
        return 0;
    }
    if (q > CQuality::Level(896) && r.Width() > 16 * r.Height()) {
        return 1;
    }
    if (HasGoodLines(shape.LineCount, shape.GoodLineCount)) {
        return 1;
    }
    // For short paragraphs away from signatures, whose text is near the letter's size. With h = 20
    // the area must exceed 1200 and the text height lie between 16 and 79. Below the higher
    // quality level the paragraph must also be wider than 160 with word gaps under 80.
    if (!shape.BesideSignature && 3LL * h * h < AreaOf(r) && 3 * h < 4 * shape.TextHeight &&
        4 * shape.TextHeight < 16 * h) {
        if (q > CQuality::Level(896)) {
            return 1;
        }
        if (q > CQuality::Level(768) && r.Width() > 8 * h && shape.WordGap < 4 * h) {
            return 1;
        }
    }
    return -1;
}

bool CBusinessLetterDocumentModelGenerator::IsTextParagraph(const CParagraphDocumentModelObject& paragraph) {
    const int lineCount = paragraph.Lines().Size();
    const int goodCount = CountGoodLines(paragraph);
    // Under this mode flag enough good lines settle the matter before the paragraph's overall
    // quality is looked at, unlike in ClassifyParagraphShape.
    if (Context().HasMode(0x40) && HasGoodLines(lineCount, goodCount)) {
        return true;
    }
    CParagraphShape shape;
    shape.Quality = paragraph.Quality();
    shape.Rect = paragraph.Rect();
    shape.LineCount = lineCount;
    shape.GoodLineCount = goodCount;
    shape.TextHeight = paragraph.TextHeight();
    shape.WordGap = paragraph.AverageWordGap();
    shape.BesideSignature = IsBesideSignature(paragraph.Rect());
    const int verdict = ClassifyParagraphShape(shape, H());
    if (verdict >= 0) {
        return verdict == 1;
    }
    // An undecided paragraph with this flag, or in a CJK context, is rejected without asking the
    // recogniser.
    if ((paragraph.Flags() & 0x1) != 0 || Context().IsCJK()) {
        return false;
    }
    return RecognitionQuality(paragraph) > CQuality::Level(512);
}

CQuality CBusinessLetterDocumentModelGenerator::RateRecognizedText(IRecognizerText* text) {
    if (text == nullptr) {
        return CQuality::Minimum;
    }
    OxObj::CArray<CHistogramEntry> scores;
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        if (line == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 700);
            return CQuality::Minimum;
        }
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            if (word == nullptr) {
                OX_INTERNAL_ERROR_AT(sourceName, 706);
                return CQuality::Minimum;
            }
            // One word without a variant gives the whole text the minimum, just as a missing line
            // or word does, but without an internal error.
            IRecognizedVariant* variant = RecognizedWord::GetBestVariant(word);
            if (variant == nullptr) {
                return CQuality::Minimum;
            }
            const int sum = variant->GetScore(0) + variant->GetScore(1) + variant->GetScore(2);
            // Negative weights are raised to zero, so a variant cannot take weight away from the
            // others in the median.
            scores.Add(CHistogramEntry{sum, std::max(0, variant->GetFurtherValue())});
        }
    }
    if (scores.IsEmpty()) {
        return CQuality::Minimum;
    }
    const int m = CHistogram::GetMedian(scores);
    if (m < -29) {
        return CQuality::Minimum;
    }
    if (m > 9) {
        return CQuality::Maximum;
    }
    // The limits above leave medians from -29 to 9, so the ratio stays strictly between 0 and 1:
    // -29 gives 1/40, -10 gives 20/40 and 9 gives 39/40.
    return CQuality::FromRatio(m + 30, 40);
}

CQuality CBusinessLetterDocumentModelGenerator::RecognitionQuality(const CParagraphDocumentModelObject& paragraph) {
    const CLASession* session = GetCurrentSession();
    IRecognizerParams* params =
            session == nullptr ? nullptr : dynamic_cast<IRecognizerParams*>(session->GetParameter(2));
    CDocumentModelContext& context = Context();
    if (params == nullptr || context.Store == nullptr || context.Store->GetRecognizedObjects() == nullptr) {
        // Without recogniser settings or recognised objects the answer is the maximum, so
        // IsTextParagraph keeps an undecided paragraph as text. A recogniser that returns no text
        // leads to the minimum instead, and the paragraph is rejected.
        return CQuality::Maximum;
    }
    CImagePreprocessingData* data = context.Request ? context.Request->GetPreprocessingData() : nullptr;
    OxObj::CPtr<IRecognizerText> text =
            context.Store->GetRecognizedText(paragraph.Rect(), params, data, (paragraph.Flags() & 0x1) != 0);
    return RateRecognizedText(text.Get());
}
