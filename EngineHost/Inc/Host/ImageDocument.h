// Image documents: a page image or a modified copy of one, with the mapping
// of coordinates between a modified document and its source document.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/UnicodeString.h"

namespace Image {

class ICreateDocumentMode;

// Flags of IImageDocument::CreateModifiedDocument.
enum TModifiedDocumentFlags : DWORD {
    MDF_Repaint = 0x2, // paint the mode's repaint regions
    MDF_Crop = 0x4,    // keep only the region's bounding rectangle; pixels outside the region get the fill
    MDF_KeepPage = 0x8 // keep the whole page (no crop); pixels outside the region keep their value
};

// A page image or a modified copy of one.
//
// Slot order: 4, 6, 10, 11, 20-26 are fixed by the layout library's calls;
// the library also calls the "tenth" (slot 9) and the "twelfth" (slot 12)
// operation. The other slots are this host's.
//
// A modified document was made from its source document by
// CreateModifiedDocument: crop, colour change, inversion, repaint, then a turn
// by quarter turns. The To/FromSource operations map between the two. Their
// two leading arguments are (steps, reserved): steps is the number of source
// levels to go through (1 the immediate source; a document without a source
// maps nothing and answers false), reserved must be 1.
class IImageDocument : public virtual OxObj::IObject {
public:
    virtual IImageDocument* GetSourceDocument() const = 0; // slot 0: null for a page document
    virtual OxObj::CUnicodeString GetName() const = 0;     // slot 1
    virtual int GetWidth() const = 0;                      // slot 2
    virtual int GetHeight() const = 0;                     // slot 3
    virtual IImage* GetColorImage() = 0;                   // slot 4: the grey or colour image; null for black-and-white
    virtual void SetResolution(int horizontal, int vertical) = 0; // slot 5: of every image of the document
    virtual IImage* GetImage() = 0; // slot 6: the black-and-white image (made from the colour image when there is one)
    virtual int GetColorKind() const = 0;                 // slot 7: TColorKind of the document
    virtual OxObj::CPtr<IImageDocument> Copy() const = 0; // slot 8: a new document with copies of the images
    // slot 9 (the "tenth operation"): true when the background is known to be
    // clean (a synthetic or already enhanced image): deshading and the
    // texture filter are skipped.
    virtual bool HasCleanBackground() const = 0;
    virtual OxObj::rational GetSkew() const = 0; // slot 10: skew angle in degrees
    // slot 11: the steps that made this document from its source, in order
    // (none for a page document).
    virtual void GetTransformations(OxObj::CArray<CImageTransformation>& steps) const = 0;
    // slot 12 (the "twelfth operation"): true when documents made from this
    // one keep its grey or colour kind by default (creation mode bits 0x30).
    virtual bool KeepsImageMode() const = 0;
    virtual bool IsInverted() const = 0;               // slot 13: made with inverted colours
    virtual int GetRotationCode() const = 0;           // slot 14: TRotationCode relative to the source
    virtual void SetSkew(OxObj::rational degrees) = 0; // slot 15
    // slot 16: the document's reference object, which stands for its page
    // area (kind 1; IRegion::TestObject accepts it). Other kinds give null.
    virtual void GetReferenceObject(OxObj::CPtr<OxObj::IObject>& out, int kind) = 0;
    virtual void SetImage(IImage* image) = 0; // slot 17: replaces the image; the size follows it
    // slot 18: a new document made from this one (see TModifiedDocumentFlags
    // and ICreateDocumentMode); its source document is this one.
    virtual OxObj::CPtr<IImageDocument> CreateModifiedDocument(const IRegion* region, ICreateDocumentMode* mode,
                                                               DWORD flags, const OxObj::CUnicodeString& name) = 0;
    virtual void SetCleanBackground(bool clean) = 0;                                       // slot 19
    virtual bool RegionToSource(int steps, int reserved, IRegion* region) const = 0;       // slot 20: in place
    virtual bool RectToSource(int steps, int reserved, OxObj::CRect& rect) const = 0;      // slot 21
    virtual bool PointToSource(int steps, int reserved, OxObj::CPoint& point) const = 0;   // slot 22
    virtual bool RegionFromSource(int steps, int reserved, IRegion* region) const = 0;     // slot 23
    virtual bool RectFromSource(int steps, int reserved, OxObj::CRect& rect) const = 0;    // slot 24
    virtual bool PointFromSource(int steps, int reserved, OxObj::CPoint& point) const = 0; // slot 25
    // slot 26: the border of the page: the strip of the given width along the
    // four edges of the page rectangle.
    virtual void GetBorderRegion(OxObj::CPtr<IRegion>& out, int margin) const = 0;
};

// Regions to repaint with a value when a document is made
// (ICreateDocumentMode slot 11). A value is a COLORREF plus 1 (so 0 means
// "no repaint"): 1 paints black, 0x01000000 white.
class IRepaintList : public virtual OxObj::IObject {
public:
    virtual void Clear() = 0;         // slot 0
    virtual int GetCount() const = 0; // slot 1
    // slot 2: which 0 is the first, 1 the second repaint value.
    virtual void Add(const IRegion* region, DWORD value, int which) = 0;
    virtual void GetItem(int index, OxObj::CPtr<IRegion>& region, DWORD& value, int& which) const = 0; // slot 3
};

// Attribute bits of a document-creation mode.
enum TCreateDocumentModeBits : DWORD {
    CDM_KeepImageModeMask = 0x3F, // none set: the new document is black-and-white
    CDM_KeepGrayOrColor = 0x30,   // keep the grey or colour kind of the source
    CDM_Inverted = 0x100,         // invert the colours
    CDM_DetectedRegion = 0x200,   // the region was chosen by the preparer (kept, no effect on pixels)
    CDM_Bit16 = 0x10000           // kept for the caller, no effect on pixels
};

// "Image.CreateDocumentMode": how IImageServices::CreateDocument and
// IImageDocument::CreateModifiedDocument make a document.
class ICreateDocumentMode : public IBinaryAttributes {
public:
    virtual OxObj::rational GetRotation() const = 0;              // slot 2: degrees
    virtual void SetRotation(int numerator, int denominator) = 0; // slot 3: 0, 90, -90 or 180 degrees
    virtual CColorValue GetFill() const = 0;                      // slot 4
    // slot 5: resize by n/d (1/1 default); IImageServices::CreateDocument
    // only: CreateModifiedDocument keeps the size, so that its coordinates
    // map, and refuses another scale.
    virtual void SetScale(int numerator, int denominator) = 0;
    virtual void GetScale(int& numerator, int& denominator) const = 0; // slot 6
    virtual void SetResolution(int dpi) = 0;                           // slot 7: 0 keeps the source's
    virtual int GetResolution() const = 0;                             // slot 8
    virtual void Reset() = 0;                                          // slot 9: the state after creation
    virtual void SetFill(CColorValue fill) = 0; // slot 10: pixels outside the region (white default)
    virtual IRepaintList* GetRepaintList() = 0; // slot 11
};

} // namespace Image
