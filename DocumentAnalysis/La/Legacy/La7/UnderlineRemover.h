#pragma once

// Deletes the short horizontal rules of the legacy pipeline that merely underline
// text: a rule without a vertical rule next to it (a table corner) goes when the
// words over it are at least four fifths of its width.

#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

class CUnderlineRemover {
public:
    // The objects of the block the rules lie in, sorted by top (not owned).
    explicit CUnderlineRemover(const CImageObjectList& objects) : objects(objects) {}

    // Deletes from the separators every underline no wider than the limit.
    void Run(CImageObjectList& separators, int widthLimit);

private:
    const CImageObjectList& objects;

    // Sum of the widths of the words that lie on the rule.
    int WidthOfWordsOver(const COldImageObject& rule) const;
};

} // namespace LA7
