#pragma once

// The class bits and the small shared measures of the picture builder's merge tests
// and passes.

#include <cstdint>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/ImagePar.h"

namespace LA7::PictureTerms {

constexpr std::uint32_t PictureClass = 0x1;
// Objects the builder set aside.
constexpr std::uint32_t SetAsideClass = 0x2;
constexpr std::uint32_t HorizontalRuleClass = 0x4;
constexpr std::uint32_t VerticalRuleClass = 0x8;
constexpr std::uint32_t BlackRuleClasses = HorizontalRuleClass | VerticalRuleClass;
constexpr std::uint32_t FragmentClass = 0x800;
constexpr std::uint32_t WordClasses = 0x1200;
constexpr std::uint32_t LineClasses = 0x2400;
// Objects of their own shape test (kept apart from far neighbours).
constexpr std::uint32_t SpecialShapeClass = 0x8000;
constexpr std::uint32_t TableClass = 0x20000;
constexpr std::uint32_t TextBlockClass = 0x40000;
constexpr std::uint32_t TextObjectClasses = 0x41200;
constexpr std::uint32_t ExcludedClass = 0x400000;
constexpr std::uint32_t InvertedClass = 0x800000;
constexpr std::uint32_t SuppliedClass = 0x40000000;
constexpr std::uint32_t HorizontalKinds = 0x10000014;
constexpr std::uint32_t VerticalKinds = 0x20000028;
constexpr std::uint32_t SeparatorClasses = 0x3000003c;
constexpr std::uint32_t InheritedClasses = 0x42800040;
// Text-like objects a picture may take in.
constexpr std::uint32_t AbsorbableClasses = 0x47680;
// The kinds whose overlap makes a picture text-heavy or bad.
constexpr std::uint32_t SignificantClasses = 0x40000 | 0x2400 | 0x1200 | 0x20000;

inline const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

inline bool Contains(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left <= b.left && b.right <= a.right && a.top <= b.top && b.bottom <= a.bottom;
}

// Not a text block, word, set-aside object or table.
inline bool IsNonTextClass(CImageObjectClassBits c) {
    return !c.HasAll(TextBlockClass) && !c.HasAny(WordClasses) && !c.HasAny(SetAsideClass) && !c.HasAll(TableClass);
}

inline int LineHeightOf(const COldImageObject& x) {
    const auto* block = dynamic_cast<const CImageParagraph*>(&x);
    return block != nullptr ? block->LineHeight() : x.Height();
}

inline int LinePitchOf(const COldImageObject& x) {
    const auto* block = dynamic_cast<const CImageParagraph*>(&x);
    return block != nullptr ? block->LineSpacing() : x.Height();
}

// An object that becomes a group keeps a copy of itself as its first part.
inline void GiveSelfAsPart(COldImageObject& object) {
    if (object.Parts().IsEmpty()) {
        object.Parts().AddLast(object.Clone(false));
    }
}

// A plain old object with the object's rectangle, class, statistics, outline and
// cloned parts (also for the pipeline's own kinds, which cannot be cloned).
inline COldImageObject* PlainCopy(const COldImageObject& object) {
    auto* copy = new COldImageObject(object.Rect());
    copy->ClassBitsForUpdate() = object.ClassBits();
    copy->SetStatistics(object.Statistics());
    copy->RegionRects() = object.RegionRects();
    for (const CImageObject* part = object.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        copy->Parts().AddLast(part->Clone(false));
    }
    return copy;
}

} // namespace LA7::PictureTerms
