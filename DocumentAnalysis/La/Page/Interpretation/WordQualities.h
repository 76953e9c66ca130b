#pragma once

// The two class-derived qualities of an image object as the page interpretation
// reads them: word-like objects (simple objects and supplied words) answer their
// own; every other kind holds no text.

#include "Core/Objects/SimpleImageObject.h"

// The word-like view of an object; null for the other kinds.
inline const CWordImageObject* AsWordImageObject(const CImageObject& object) {
    const int kind = object.Kind();
    if (kind != IOK_Simple && kind != IOK_NonRectangularSimple && kind != IOK_XText) {
        return nullptr;
    }
    return static_cast<const CWordImageObject*>(&object);
}

// The text (letter) quality; the minimum for objects that are not word-like.
inline CQuality GetTextQuality(const CImageObject& object) {
    const CWordImageObject* word = AsWordImageObject(object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

// The bit-15 quality; the minimum for objects that are not word-like.
inline CQuality GetBit15Quality(const CImageObject& object) {
    const CWordImageObject* word = AsWordImageObject(object);
    return word != nullptr ? word->GetBit15Quality() : CQuality(CQuality::Minimum);
}
