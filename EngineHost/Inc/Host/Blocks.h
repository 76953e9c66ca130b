// Layout blocks of the host: "LATextBlock", "LATableBlock" with its cells,
// "LAPictureBlock", "LABarcodeBlock", "LARasterPicture", the check-mark
// blocks and the blocks handed in for analysis.
#pragma once

#include "Host/Image.h"
#include "Host/Params.h"
#include "Host/Region.h"
#include "Host/Text.h"

class IPageProcessingParams;

// Kinds of host blocks (ILABlock::GetKind).
enum TLABlockKind {
    LBK_Text = 0,
    LBK_Table = 1,
    LBK_Picture = 2,
    LBK_Barcode = 3,
    LBK_Checkmark = 4,
    LBK_CheckmarkGroup = 5,
    LBK_ForAnalysis = 6
};

// Every layout block. Status 0 not processed, 1 partly, 2 done. Attribute
// 0x1 of a picture block: text or a table meets it.
class ILABlock : public IBinaryAttributes {
public:
    virtual int GetStatus() const = 0;                  // slot 2
    virtual void SetStatus(int status) = 0;             // slot 3
    virtual Image::IRegion* GetRegion() = 0;            // slot 4: never null (empty at creation)
    virtual void SetRegion(Image::IRegion* region) = 0; // slot 5: the block holds this region (null: a new empty one)
    virtual int GetKind() const = 0;                    // slot 6: TLABlockKind
};

// The properties of a text block, table or cell.
class IBlockProperties : public virtual OxObj::IObject {
public:
    virtual bool IsInverted() const = 0;         // slot 0
    virtual void SetInverted(bool inverted) = 0; // slot 1
    virtual int GetRotation() const = 0;         // slot 2: TRotationCode
    virtual void SetRotation(int code) = 0;      // slot 3
};

// "LATextBlock". Text type 7: recognised on request.
class ILATextBlock : public ILABlock {
public:
    virtual IBlockProperties* GetProperties() = 0;           // slot 7
    virtual int GetTextType() const = 0;                     // slot 8
    virtual void SetTextType(int type) = 0;                  // slot 9
    virtual IRecognizerParams* GetRecognizerParams() = 0;    // slot 10: never null
    virtual IBlockPreprocessingParams* GetBlockParams() = 0; // slot 11: never null
    virtual IHostText* GetText() = 0;                        // slot 12: never null
};

// One boundary line of a table: a position and a type per cell along it
// (3 ruled, 2 not ruled, 0 unknown).
class ITableBoundaryLine : public IBinaryAttributes {
public:
    virtual int GetPosition() const = 0;                               // slot 2
    virtual void SetPosition(int position) = 0;                        // slot 3
    virtual int GetCellType(int cellIndex) const = 0;                  // slot 4
    virtual void SetCellTypes(int type, int firstCell, int count) = 0; // slot 5
};

class ITableBoundaryList : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                   // slot 0
    virtual ITableBoundaryLine* GetItem(int index) = 0; // slot 1
};

// One cell of a table. Attribute 0x1: the cell holds a picture.
class ITableCell : public IBinaryAttributes {
public:
    virtual OxObj::CRect GetGridRect() const = 0;            // slot 2: boundary indexes
    virtual IBlockProperties* GetProperties() = 0;           // slot 3
    virtual IRecognizerParams* GetRecognizerParams() = 0;    // slot 4
    virtual IHostText* GetText() = 0;                        // slot 5
    virtual IBlockPreprocessingParams* GetBlockParams() = 0; // slot 6
};

class ITableCellList : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                      // slot 0
    virtual ITableCell* GetItem(int index) = 0;            // slot 1
    virtual int AddCell(const OxObj::CRect& gridRect) = 0; // slot 2: returns its index
    virtual ITableCell* FindAt(int column, int row) = 0;   // slot 3: the cell covering the grid point; null when none
};

// "LATableBlock". A new table has one cell covering the whole grid.
// The boundary lists are slots 11 and 12 (the table block's own operations
// 4 and 5).
class ILATableBlock : public ILABlock {
public:
    virtual IBlockProperties* GetProperties() = 0; // slot 7
    virtual ITableCellList* GetCells() = 0;        // slot 8
    // slot 9: row boundaries (y) and column boundaries (x), in pixels; the
    // cells are dropped and one cell covers the new grid.
    virtual void SetGrid(const OxObj::CArray<int>& rows, const OxObj::CArray<int>& columns) = 0;
    virtual void SetPosition(int x, int y) = 0;           // slot 10
    virtual ITableBoundaryList* GetVerticalLines() = 0;   // slot 11: the column boundaries
    virtual ITableBoundaryList* GetHorizontalLines() = 0; // slot 12: the row boundaries
    virtual OxObj::CPoint GetPosition() const = 0;        // slot 13
};

// A picture of a picture block or a table cell.
class IPictureObject : public virtual OxObj::IObject {
public:
    virtual Image::IRegion* GetRegion() = 0;                // slot 0: its own region, null when it has none
    virtual void CopyFrom(const IPictureObject* other) = 0; // slot 1
    virtual OxObj::CRect GetRect() const = 0;               // slot 2
};

// "LAPictureBlock".
class ILAPictureBlock : public ILABlock {
public:
    virtual IPictureObject* GetPicture() = 0;                   // slot 7: null when it has none
    virtual void SetPicture(const IPictureObject* picture) = 0; // slot 8: a copy (with its own region) is kept
    virtual bool IsEnhancementWanted() const = 0;               // slot 9
    virtual IEnhancementParams* GetEnhancementParams() = 0;     // slot 10: never null
};

// "LABarcodeBlock".
class ILABarcodeBlock : public ILABlock {
public:
    virtual IBarcodeParameters* GetParameters() = 0; // slot 7: never null
    virtual IHostText* GetText() = 0;                // slot 8: never null
    virtual void SetValue1(int value) = 0;           // slot 9
    virtual void SetValue2(int value) = 0;           // slot 10
    virtual void SetValue3(int value) = 0;           // slot 11
    virtual Image::IImage* GetImage() = 0;           // slot 12: a host image of the barcode, or null
    virtual int GetValue(int which) const = 0;       // slot 13: which 1, 2, 3
    virtual void SetImage(Image::IImage* image) = 0; // slot 14
};

// A rectangle held by an object.
class IRectObject : public virtual OxObj::IObject {
public:
    virtual OxObj::CRect GetRect() const = 0;           // slot 0
    virtual void SetRect(const OxObj::CRect& rect) = 0; // slot 1
};

// "LARasterPicture": a picture placed in a text line; it also offers
// IEnhancementParams and IPictureObject.
class ILARasterPicture : public virtual OxObj::IObject {
public:
    virtual IRectObject* GetRectObject() = 0; // slot 0: page-image pixels
};

// "LACheckmarkBlock": one check mark. State 0 unknown, 1 checked, 2 not
// checked, 3 not read by the recogniser (other values are refused).
class ILACheckmarkBlock : public ILABlock {
public:
    virtual OxObj::CRect GetCheckmarkRect() const = 0;                 // slot 7
    virtual Image::IImage* GetImage() = 0;                             // slot 8: null when none
    virtual int GetFirstPassThrough() const = 0;                       // slot 9
    virtual int GetSecondPassThrough() const = 0;                      // slot 10
    virtual int GetValue() const = 0;                                  // slot 11
    virtual void SetObject(OxObj::IObject* object) = 0;                // slot 12
    virtual void SetCheckState(int state) = 0;                         // slot 13
    virtual void SetFlag(BYTE flag) = 0;                               // slot 14
    virtual int GetCheckState() const = 0;                             // slot 15
    virtual BYTE GetFlag() const = 0;                                  // slot 16
    virtual OxObj::IObject* GetObject() const = 0;                     // slot 17
    virtual void SetCheckmarkRect(const OxObj::CRect& rect) = 0;       // slot 18
    virtual void SetPassThrough(int first, int second, int value) = 0; // slot 19
};

// "LAGroupCheckmarkBlock": a group of check marks (LACheckmarkBlock
// members). The library sets its status to 2 when the group was read.
class ILAGroupCheckmarkBlock : public ILABlock {
public:
    virtual int GetSelectionMode() const = 0;                    // slot 7: 0 any number may be checked, 1 exactly one
    virtual bool AreParamsValid() const = 0;                     // slot 8: a known mode and a maximum not below 0
    virtual int GetMaximumChecked() const = 0;                   // slot 9: 0 no limit
    virtual int GetItemCount() const = 0;                        // slot 10
    virtual ILACheckmarkBlock* GetItem(int index) = 0;           // slot 11
    virtual void AddItem(ILACheckmarkBlock* mark) = 0;           // slot 12
    virtual void SetSelection(int mode, int maximumChecked) = 0; // slot 13
};

// "LAForAnalysisBlock": an area the host asks the library to analyse, with
// its own processing parameters.
class ILAForAnalysisBlock : public ILABlock {
public:
    virtual IPageProcessingParams* GetProcessingParams() = 0; // slot 7: never null
    virtual Image::IRegion* GetAnalysisRegion() = 0;          // slot 8: the region holder (same as GetRegion)
};

// An array of blocks handed to the library.
class ILABlockArray : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;         // slot 0
    virtual ILABlock* GetItem(int index) = 0; // slot 1
    virtual void Add(ILABlock* block) = 0;    // slot 2
    virtual void Clear() = 0;                 // slot 3
};
