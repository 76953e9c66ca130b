#pragma once

// What the instance comparator's criteria read of the readings that the page-partition
// and special-page models make: a two-page spread, a compound page of stacked
// sections, a business letter, a table of contents, and the two wrappers that
// interpret a page without its shaded margin or without its running titles. Each model
// derives its instance from the face here and answers these reads; the criteria test
// the faces by run-time type.

#include "Page/Interpretation/RunningTitleDocumentModelObject.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "Models/Search/DocumentModelInstance.h"
#include "Models/Search/DocumentModelInstanceComparator.h"

// A scan read as two pages side by side.
class CTwoPagesDocumentModelInstance : public CDocumentModelInstance {
public:
    using CDocumentModelInstance::CDocumentModelInstance;

    // The x of the gutter in pixels.
    virtual int GetSplitPosition() const = 0;
    // The readings of the left and of the right page; null when a half is missing.
    virtual CDocumentModelInstance* GetLeftPage() const = 0;
    virtual CDocumentModelInstance* GetRightPage() const = 0;
};

// A page read as sections stacked from top to bottom, each with its own reading.
class CCompoundPageDocumentModelInstance : public CDocumentModelInstance {
public:
    using CDocumentModelInstance::CDocumentModelInstance;

    virtual int GetSectionCount() const = 0;
    // The reading of section i, in top-to-bottom order.
    virtual CDocumentModelInstance* GetSection(int index) const = 0;
};

// A page read as a letter body with incuts beside it (addresses, dates, references).
class CBusinessLetterDocumentModelInstance : public CDocumentModelInstance {
public:
    using CDocumentModelInstance::CDocumentModelInstance;

    // The text columns of the body and the incuts, in order.
    virtual const OxObj::CArray<CTextColumnDocumentModelObject*>& GetTextColumns() const = 0;
    virtual const OxObj::CArray<CTextColumnDocumentModelObject*>& GetIncuts() const = 0;
};

// A page read as a table of contents; the criteria read only its quality.
class CTableOfContentsDocumentModelInstance : public CDocumentModelInstance {
public:
    using CDocumentModelInstance::CDocumentModelInstance;
};

// A wrapper around the reading of the page without its shaded side margin.
class CShadowDocumentModelInstance : public CDocumentModelInstance {
public:
    using CDocumentModelInstance::CDocumentModelInstance;

    virtual CDocumentModelInstance* GetInner() const = 0;
    CDocumentModelInstance* GetLookThroughInner() const override { return GetInner(); }
};

// A wrapper around the reading of the page without its page headers and footers.
class CRunningTitlesDocumentModelInstance : public CDocumentModelInstance {
public:
    using CDocumentModelInstance::CDocumentModelInstance;

    virtual CDocumentModelInstance* GetInner() const = 0;
    CDocumentModelInstance* GetLookThroughInner() const override { return GetInner(); }
    // The titles above and below the body, in order.
    virtual const OxObj::CArray<CRunningTitleDocumentModelObject*>& GetTopTitles() const = 0;
    virtual const OxObj::CArray<CRunningTitleDocumentModelObject*>& GetBottomTitles() const = 0;
};

// The readings of these kinds under the wrappers the criteria look through; null
// when there is none.
inline CTwoPagesDocumentModelInstance* FindTwoPagesInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CTwoPagesDocumentModelInstance>(instance);
}
inline CCompoundPageDocumentModelInstance* FindCompoundPageInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CCompoundPageDocumentModelInstance>(instance);
}
inline CBusinessLetterDocumentModelInstance* FindBusinessLetterInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CBusinessLetterDocumentModelInstance>(instance);
}
inline CTableOfContentsDocumentModelInstance* FindTableOfContentsInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CTableOfContentsDocumentModelInstance>(instance);
}
inline CRunningTitlesDocumentModelInstance* FindRunningTitlesInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CRunningTitlesDocumentModelInstance>(instance);
}
