#pragma once

// A page of 300 dots per inch on which a test draws a table from its known geometry:
// words (good letters), text lines made of them, black rules and filled bars, each
// entered into the page's extracted objects as the extraction would leave them.

#include <initializer_list>

#include "OxObj/Object.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Tables/TableAnalyzer.h"

class CDrawnTablePage {
public:
    static constexpr int Resolution = 300;

    CDrawnTablePage() : objects(new CExtractedImageObjects) {
        objects->SetExtractionResolution(Resolution);
        objects->SetPageRect(CRectangularArea(0, 0, 2550, 3300));
    }

    // A word with good letter qualities; light on dark when inverted.
    CImageObject* Word(const CRectangularArea& rect, bool inverted = false) {
        auto* word = new CSimpleImageObject();
        word->SetRect(rect);
        word->ClassBitsForUpdate() = CImageObjectClassBits(ClassBit10 | ClassBit15);
        if (inverted) {
            word->SetFlags(0x1);
            objects->WhiteObjects().AddLast(word);
        } else {
            objects->Objects().AddLast(word);
        }
        return word;
    }

    // A text line of the words, with their union as its rectangle.
    CLineImageObject* Line(std::initializer_list<CImageObject*> words) {
        CLineImageObject* line = CLineImageObject::Create();
        CRectangularArea rect;
        for (CImageObject* word : words) {
            line->Words.Add(word);
            rect.Union(rect, word->Rect());
            line->SetFlags(line->Flags() | (word->Flags() & 0x1));
        }
        line->SetRect(rect);
        lines.AddLast(line);
        return line;
    }

    // A one-word line.
    CLineImageObject* TextAt(const CRectangularArea& rect, bool inverted = false) {
        return Line({Word(rect, inverted)});
    }

    // A solid black rule or bar: its black pixels fill its rectangle.
    CBlackSeparatorImageObject* Rule(const CRectangularArea& rect, bool vertical) {
        auto* rule = new CBlackSeparatorImageObject();
        rule->SetRect(rect);
        rule->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
        rule->SetRegion(Rgn::CRegion(rect.ToRect()));
        rule->SetQuality(CQuality::Maximum);
        CComponentStatistics statistics;
        statistics.blackPixels = rect.Area();
        rule->SetStatistics(statistics);
        objects->BlackSeparators().AddLast(rule);
        return rule;
    }
    void HorzRule(int left, int y, int right) { Rule(CRectangularArea(left, y - 2, right, y + 2), false); }
    void VertRule(int x, int top, int bottom) { Rule(CRectangularArea(x - 2, top, x + 2, bottom), true); }

    // The table's lines map over the rectangle and the analysis of the rectangle.
    CTableStructurePtr Analyze(const CRectangularArea& table, int mask = AllTableStructureKinds, bool fallback = false,
                               bool early = true) {
        CObjectsMap<CImageObject> map;
        for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
            map.AddObject(line);
        }
        map.Build(table.ToRect());
        CImageObjectList additional;
        CTableAnalyzer analyzer(table, *objects, false, lines, additional, map);
        return analyzer.Analyze(mask, fallback, early);
    }

    OxObj::CPtr<CExtractedImageObjects> objects;
    CImageObjectList lines;
};
