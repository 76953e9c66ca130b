#pragma once

// Pages of objects for the block-tree tests: a store over a blank 300 dpi image
// whose extracted objects the tests fill with words, text lines, rules, white gaps
// and light-on-dark zones.

#include "OxObj/Object.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Tests/BlankImageViews.h"

// A word-like object of a fixed letter quality.
class CTestWord : public CWordImageObject {
public:
    CTestWord(const CRectangularArea& rect, CQuality quality) : CWordImageObject(IOK_Simple), quality(quality) {
        SetRect(rect);
    }
    CQuality GetLetterQuality() const override { return quality; }
    CQuality GetBit15Quality() const override { return CQuality::Minimum; }
    CImageObject* Clone(bool) const override { return new CTestWord(Rect(), quality); }
    void AbsorbAndDelete(CImageObject* other) override {
        UniteWith(*other);
        delete other;
    }

private:
    CQuality quality;
};

class CRXYCTestPage {
public:
    static constexpr int Width = 2480;
    static constexpr int Height = 3508;
    static constexpr int WordHeight = 30;
    static constexpr int LinePitch = 50;

    CRXYCTestPage() : CRXYCTestPage(Width, Height) {}
    // A page of another size.
    CRXYCTestPage(int width, int height)
        : store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, width, height))) {
        store->ImageView = ViewOf(300, width, height);
        store->SetObjects(new CExtractedImageObjects);
        Objects().SetExtractionResolution(300);
        Objects().SetPageRect(CRectangularArea(0, 0, width, height));
    }

    CExtractedImageObjects& Objects() { return store->GetExtractedObjects(); }

    CTestWord* Word(const CRectangularArea& rect, CQuality quality = CQuality::Maximum) {
        CTestWord* word = new CTestWord(rect, quality);
        Objects().Objects().AddLast(word);
        return word;
    }
    // A line of words 30 high from left to about right; the word widths vary from line
    // to line so that the gaps of neighbouring lines do not line up.
    void Line(int left, int top, int right, int seed) {
        int x = left;
        for (int k = 0; x < right; k++) {
            const int width = 60 + 23 * ((seed * 7 + k * 13) % 5);
            Word(CRectangularArea(x, top, std::min(x + width, right), top + WordHeight));
            x += width + 16;
        }
    }
    // count lines from top, one every line pitch.
    void Column(int left, int top, int right, int count, int seed = 0) {
        for (int i = 0; i < count; i++) {
            Line(left, top + LinePitch * i, right, seed + i);
        }
    }
    template <class TSeparator>
    TSeparator* Separator(CExtractedImageObjectList& list, const CRectangularArea& rect, CQuality quality) {
        TSeparator* separator = new TSeparator;
        separator->SetRect(rect);
        separator->SetQuality(quality);
        if (rect.Height() > rect.Width()) {
            separator->SetFlags(ImageObjectVerticalFlag);
        }
        list.AddLast(separator);
        return separator;
    }
    CBlackSeparatorImageObject* Rule(const CRectangularArea& rect, CQuality quality = CQuality::Maximum) {
        CBlackSeparatorImageObject* rule =
                Separator<CBlackSeparatorImageObject>(Objects().BlackSeparators(), rect, quality);
        rule->SetRegion(Rgn::CRegion(rect.ToRect()));
        return rule;
    }
    CDottedSeparatorImageObject* Dotted(const CRectangularArea& rect, CQuality quality = CQuality::Maximum) {
        return Separator<CDottedSeparatorImageObject>(Objects().DottedSeparators(), rect, quality);
    }
    CWhiteSeparatorImageObject* WhiteGap(const CRectangularArea& rect, CQuality quality) {
        return Separator<CWhiteSeparatorImageObject>(Objects().WhiteSeparators(), rect, quality);
    }
    CInvertedZoneImageObject* Zone(const CRectangularArea& rect) {
        CInvertedZoneImageObject* zone = new CInvertedZoneImageObject;
        zone->SetRect(rect);
        zone->SetRegion(Rgn::CRegion(rect.ToRect()));
        Objects().InvertedZones().AddLast(zone);
        return zone;
    }

    // A block-tree page over the whole page, or over the region.
    OxObj::CPtr<CRXYCPage> Page(const OxObj::CArray<CRectangularArea>* extra = nullptr) {
        return Page(Rgn::CRegion(OxObj::CRect(0, 0, Width, Height)), extra);
    }
    OxObj::CPtr<CRXYCPage> Page(const Rgn::CRegion& region, const OxObj::CArray<CRectangularArea>* extra = nullptr) {
        return OxObj::CPtr<CRXYCPage>(new CRXYCPage(region, store.Get(), extra));
    }

    OxObj::CPtr<CImagesAndObjectsStore> store;
};

// The leaves of a tree in depth-first order.
inline void CollectLeaves(CRXYCBlock& block, std::vector<CRXYCBlock*>& leaves) {
    if (block.IsLeaf()) {
        leaves.push_back(&block);
        return;
    }
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        CollectLeaves(*child, leaves);
    }
}

inline const Rgn::CRegion& WholePage() {
    static const Rgn::CRegion page(OxObj::CRect(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height));
    return page;
}
