#pragma once

// Word objects for the tests of the text-line stages: filled rectangles with the
// class word that gives them their text and mark qualities.

#include <cstdint>

#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/SimpleImageObject.h"

// Class words by the text quality they give: the maximum, 512, 341, 256 and none.
constexpr std::uint32_t SureLetter = ClassBit10;
constexpr std::uint32_t GoodLetter = ClassBit9;
constexpr std::uint32_t FairLetter = ClassBit8;
constexpr std::uint32_t WeakLetter = ClassBit7;
// The punctuation class: the mark quality is the maximum.
constexpr std::uint32_t Punctuation = ClassBit15;

// A filled rectangle: one run per row and per column. The list owns it.
inline CSimpleImageObject* AddWordObject(CImageObjectList& owner, const CRectangularArea& rect, std::uint32_t classes,
                                         std::uint32_t flags = 0) {
    CSimpleImageObject* object = new CSimpleImageObject();
    object->SetRect(rect);
    object->SetFlags(flags);
    object->ClassBitsForUpdate().Assign(classes);
    CComponentStatistics statistics;
    statistics.blackPixels = rect.Width() * rect.Height();
    statistics.horizontalRuns = rect.Height();
    statistics.verticalRuns = rect.Width();
    object->SetStatistics(statistics);
    owner.AddLast(object);
    return object;
}

// The same with statistics of its own.
inline CSimpleImageObject* AddShapedObject(CImageObjectList& owner, const CRectangularArea& rect, std::uint32_t classes,
                                           int blackPixels, int horizontalRuns, int verticalRuns) {
    CSimpleImageObject* object = AddWordObject(owner, rect, classes);
    CComponentStatistics statistics;
    statistics.blackPixels = blackPixels;
    statistics.horizontalRuns = horizontalRuns;
    statistics.verticalRuns = verticalRuns;
    object->SetStatistics(statistics);
    return object;
}
