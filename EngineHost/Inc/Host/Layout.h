// The page handed to the layout library: its layout with the block list,
// separators and extended information, its own objects and its image.
#pragma once

#include "Host/Blocks.h"
#include "Host/ImageDocument.h"
#include "Host/PageObjects.h"

// A list of objects of one kind.
class IObjectCollection : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;               // slot 0
    virtual OxObj::IObject* GetItem(int index) = 0; // slot 1
    virtual void Add(OxObj::IObject* item) = 0;     // slot 2
};

// The page's own objects (a born-digital page's rasters, shadings, drawings,
// text blocks and annotations: IPageImageObject, IPageDrawing, IPageTextBlock,
// IPageAnnotation items). The objects count as absent when all four lists of
// slots 1-4 are empty.
class IPageObjectSource : public virtual OxObj::IObject {
public:
    virtual OxObj::CRect GetPageRect() const = 0;    // slot 0
    virtual IObjectCollection* GetRasters() = 0;     // slot 1
    virtual IObjectCollection* GetShadings() = 0;    // slot 2
    virtual IObjectCollection* GetDrawings() = 0;    // slot 3
    virtual IObjectCollection* GetTextBlocks() = 0;  // slot 4
    virtual int GetResolution() const = 0;           // slot 5
    virtual bool IsEmpty() const = 0;                // slot 6: the four lists are empty
    virtual IObjectCollection* GetAnnotations() = 0; // slot 7
};

// The block list of a page layout.
class ILABlockList : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                      // slot 0
    virtual ILABlock* GetItem(int index) = 0;              // slot 1
    virtual void InsertAt(int index, ILABlock* block) = 0; // slot 2: index = count appends
    virtual void RemoveAt(int index) = 0;                  // slot 3
    virtual void RemoveAll() = 0;                          // slot 4
    virtual int IndexOf(const ILABlock* block) const = 0;  // slot 5: -1 when absent
};

// What the library keeps on a layout between calls.
class IExtendedLayoutInfo : public virtual OxObj::IObject {
public:
    virtual OxObj::IObject* GetStoredObject() = 0;            // slot 0: null when nothing is stored
    virtual void SetStoredObject(OxObj::IObject* object) = 0; // slot 1: null clears
    virtual void SetSplitPosition(int32_t x) = 0;             // slot 2: the x where a double page divides
    virtual int32_t GetSplitPosition() const = 0;             // slot 3: -1 when none
};

// A separator of the layout.
class ILayoutSeparator : public IBinaryAttributes {
public:
    virtual int GetOrientation() const = 0;             // slot 2: 1 horizontal, 0 vertical
    virtual void SetOrientation(int horizontal) = 0;    // slot 3
    virtual int IsDotted() const = 0;                   // slot 4
    virtual void SetDotted(int dotted) = 0;             // slot 5: 0 solid, 1 dotted
    virtual OxObj::CRect GetRect() const = 0;           // slot 6
    virtual void SetRect(const OxObj::CRect& rect) = 0; // slot 7
    virtual int GetThickness() const = 0;               // slot 8
    virtual void SetThickness(int pixels) = 0;          // slot 9
};

class ISeparatorCollection : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                 // slot 0
    virtual ILayoutSeparator* GetItem(int index) = 0; // slot 1
    virtual int Add() = 0;                            // slot 2: appends a new separator, returns its index
    virtual void RemoveAt(int index) = 0;             // slot 3
    virtual void RemoveAll() = 0;                     // slot 4
};

// The layout of a page.
class IPageLayout : public virtual OxObj::IObject {
public:
    virtual OxObj::CSize GetSize() const = 0;                     // slot 0
    virtual void SetSize(int width, int height) = 0;              // slot 1
    virtual ILABlockList* GetBlocks() = 0;                        // slot 2
    virtual OxObj::CRect GetEffectiveRect() const = 0;            // slot 3
    virtual void SetEffectiveRect(const OxObj::CRect& rect) = 0;  // slot 4
    virtual void EndOfRun() = 0;                                  // slot 5: an operation of the library has ended
    virtual void CompleteSeparators() = 0;                        // slot 6
    virtual OxObj::IObject* GetExtendedInfo() = 0;                // slot 7: casts to IExtendedLayoutInfo
    virtual int GetResolution() const = 0;                        // slot 8
    virtual ISeparatorCollection* GetSeparators() = 0;            // slot 9
    virtual void SetResolution(int dpi) = 0;                      // slot 10
    virtual int GetRunCount() const = 0;                          // slot 11: EndOfRun calls so far
    virtual bool AreSeparatorsComplete() const = 0;               // slot 12
    virtual bool GetPageLevels(int& black, int& white) const = 0; // slot 13: false when none stored
    virtual void SetPageLevels(int black, int white) = 0;         // slot 14
    virtual IPageObjectSource* GetPageObjects() = 0;              // slot 15: the page's own objects, null when none
    virtual void SetPageObjects(IPageObjectSource* objects) = 0;  // slot 16
};

// The page the host hands the library.
class IAnalysisPage : public virtual OxObj::IObject {
public:
    virtual IPageLayout* GetLayout() = 0;                  // slot 0
    virtual IPageObjectSource* GetOwnObjects() = 0;        // slot 1: null when the page has none
    virtual Image::IImageDocument* GetImageDocument() = 0; // slot 2
    // slot 3: the page's image becomes image (a new page document over it),
    // turned by rotationCode and made with mode relative to the previous
    // image; the own objects are dropped.
    virtual void ReplaceImage(Image::IImage* image, int rotationCode, DWORD mode) = 0;
    virtual void
    SetImageDocument(Image::IImageDocument* document) = 0;      // slot 4: also sets the layout size and resolution
    virtual void SetOwnObjects(IPageObjectSource* objects) = 0; // slot 5: also the layout's page objects
    virtual int GetRotationCode() const = 0;                    // slot 6: of the last ReplaceImage (0 before)
    virtual DWORD GetImageMode() const = 0;                     // slot 7: of the last ReplaceImage (0 before)
};
