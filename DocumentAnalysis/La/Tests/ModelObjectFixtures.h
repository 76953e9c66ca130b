#pragma once

// Small builders for the tests of the document-model objects: word rectangles that
// the test owns, finished lines over them and stand-in ratings of line and caption
// sets.

#include <memory>
#include <vector>

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/ModelObjectRatings.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"

// Plain rectangles standing for the words of lines.
class CTestWords {
public:
    CImageObject* Add(int left, int top, int right, int bottom) {
        words.push_back(std::make_unique<CAnchorImageObject>(CRectangularArea(left, top, right, bottom)));
        return words.back().get();
    }

private:
    std::vector<std::unique_ptr<CAnchorImageObject>> words;
};

// Owns the model objects a test makes.
class CTestModelObjects {
public:
    template <class T>
    T* Keep(T* object) {
        objects.push_back(std::unique_ptr<CDocumentModelObject>(object));
        return object;
    }

    // A finished line with the band (upper, lower) over one word per x extent, each
    // word spanning the band.
    CLineDocumentModelObject* Line(CTestWords& words, int upper, int lower, std::initializer_list<int> xs,
                                   bool hasTextBounds = true) {
        CLineDocumentModelObject* line = Keep(CLineDocumentModelObject::Create(lower, upper, hasTextBounds));
        for (auto x = xs.begin(); x != xs.end(); x += 2) {
            line->AddWord(words.Add(*x, upper, *(x + 1), lower));
        }
        line->Finish(CLineRatingOptions());
        return line;
    }

    // A finished paragraph over lines.
    CParagraphDocumentModelObject* Paragraph(std::initializer_list<CLineDocumentModelObject*> lines, int alignment = 1,
                                             int category = 0) {
        CParagraphDocumentModelObject* paragraph = Keep(CParagraphDocumentModelObject::Create(alignment, category));
        for (CLineDocumentModelObject* line : lines) {
            paragraph->AddLine(line);
        }
        paragraph->Finish(false);
        return paragraph;
    }

private:
    std::vector<std::unique_ptr<CDocumentModelObject>> objects;
};

// Installs ratings that answer fixed values while the object lives.
class CFixedModelObjectRatings : public CModelObjectRatings {
public:
    explicit CFixedModelObjectRatings(CQuality alignment = CQuality::Maximum, CQuality captions = CQuality::Maximum)
        : alignment(alignment), captions(captions) {
        previous = Install(this);
    }
    ~CFixedModelObjectRatings() override { Install(previous); }

    CQuality RateAlignment(const OxObj::CArray<CLineDocumentModelObject*>&, int) const override { return alignment; }
    CQuality RateCaptionSet(const OxObj::CArray<CParagraphDocumentModelObject*>&) const override { return captions; }

    CQuality alignment;
    CQuality captions;

private:
    const CModelObjectRatings* previous = nullptr;
};

// A finished left-aligned paragraph of lines 30 high every 50 pixels from top, each of
// two words (left..split and split + 40..right); the lines and the paragraph are
// appended to objects, which owns them.
template <class TObjects>
CParagraphDocumentModelObject* AddParagraphOfLines(CTestWords& words, int left, int split, int right, int top,
                                                   int lines, TObjects& objects) {
    CParagraphDocumentModelObject* paragraph = CParagraphDocumentModelObject::Create(1, 0);
    for (int i = 0; i < lines; i++) {
        const int y = top + 50 * i;
        CLineDocumentModelObject* line = CLineDocumentModelObject::Create(y + 30, y, true);
        line->AddWord(words.Add(left, y, split, y + 30));
        line->AddWord(words.Add(split + 40, y, right, y + 30));
        line->Finish(CLineRatingOptions());
        objects.Add(line);
        paragraph->AddLine(line);
    }
    paragraph->Finish(false);
    objects.Add(paragraph);
    return paragraph;
}
