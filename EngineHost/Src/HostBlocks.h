// The layout blocks of the host.
#pragma once

#include <vector>

#include "Host/Blocks.h"
#include "Host/Params.h"
#include "HostParams.h"
#include "HostRegion.h"
#include "HostText.h"

namespace EngineHost {

// The common part of every block: attribute word, status, region.
template <class Interface, int Kind>
class CLABlockImpl : public CBinaryAttributesImpl<Interface> {
public:
    int GetStatus() const override { return status; }
    // Only 0, 1 and 2 pass the check. A value such as 3 or -1 ends in the internal error before
    // the store, so the getter cannot return a number outside that range.
    void SetStatus(int value) override {
        if (value < 0 || value > 2) {
            OX_INTERNAL_ERROR();
        }
        status = value;
    }
    Image::IRegion* GetRegion() override { return region.Get(); }
    // Null does not clear the region but puts a new default CHostRegion in its place. Together
    // with the initializer of the field, this means a caller of GetRegion finds an object even on
    // a block that was never given a region.
    void SetRegion(Image::IRegion* value) override {
        region = value != nullptr ? OxObj::CPtr<Image::IRegion>(value) : OxObj::CPtr<Image::IRegion>(new CHostRegion);
    }
    // The kind comes from the template argument of the concrete block class, so it is fixed for
    // the life of the object and needs no field that could fall out of step with the class.
    int GetKind() const override { return Kind; }

private:
    int status = 0;
    OxObj::CPtr<Image::IRegion> region{new CHostRegion};
};

// The fields are private and the getters read them directly. A derived class that overrides a
// setter therefore has to call the setter of this class as well, or IsInverted and GetRotation go
// on returning the old values.
class CBlockProperties : public IBlockProperties {
public:
    bool IsInverted() const override { return inverted; }
    void SetInverted(bool value) override { inverted = value; }
    int GetRotation() const override { return rotation; }
    void SetRotation(int code) override;

private:
    bool inverted = false;
    int rotation = 0;
};

// The four parts are made with the block and have no setters here. Callers change them through the
// pointers they get, and those pointers are borrowed: the block keeps the reference.
class CLATextBlock : public CLABlockImpl<ILATextBlock, LBK_Text> {
public:
    IBlockProperties* GetProperties() override { return properties.Get(); }
    int GetTextType() const override { return textType; }
    void SetTextType(int type) override { textType = type; }
    IRecognizerParams* GetRecognizerParams() override { return recognizerParams.Get(); }
    IBlockPreprocessingParams* GetBlockParams() override { return blockParams.Get(); }
    IHostText* GetText() override { return text.Get(); }

private:
    OxObj::CPtr<CBlockProperties> properties{new CBlockProperties};
    int textType = 0;
    OxObj::CPtr<CRecognizerParams> recognizerParams{new CRecognizerParams};
    OxObj::CPtr<CBlockPreprocessingParams> blockParams{new CBlockPreprocessingParams};
    OxObj::CPtr<CHostText> text{new CHostText};
};

// The constructor sets the position alone, so a new line starts with an empty list of cell types.
class CTableBoundaryLine : public CBinaryAttributesImpl<ITableBoundaryLine> {
public:
    explicit CTableBoundaryLine(int position) : position(position) {}
    int GetPosition() const override { return position; }
    void SetPosition(int value) override { position = value; }
    int GetCellType(int cellIndex) const override;
    void SetCellTypes(int type, int firstCell, int count) override;

private:
    int position;
    std::vector<int> types;
};

class CTableBoundaryList : public ITableBoundaryList {
public:
    int GetCount() const override { return static_cast<int>(lines.size()); }
    ITableBoundaryLine* GetItem(int index) override;
    void Set(const OxObj::CArray<int>& positions);
    int Position(int index) const;

private:
    // Each line is an object of its own. Whoever got one from GetItem can move it with
    // SetPosition, and the list is not told of the change.
    std::vector<OxObj::CPtr<ITableBoundaryLine>> lines;
};

// The properties of a table cell: its inverted flag and rotation are also the
// inversion (1 inverted, 0 plain) and rotation code of the cell's block
// preprocessing parameters, which the recognition of the cell reads.
class CCellProperties : public CBlockProperties {
public:
    // Only the reference is bound here. Nothing is written to the parameters, and the inherited
    // fields start as not inverted with rotation code 0.
    explicit CCellProperties(IBlockPreprocessingParams& params) : params(params) {}
    // The two setters are overridden because the values live in two places. The getters are not,
    // so they still read the fields of the base class: a change made directly in the block
    // parameters does not show in IsInverted or GetRotation.
    void SetInverted(bool value) override;
    void SetRotation(int code) override;

private:
    IBlockPreprocessingParams& params; // the cell's own, which outlive these properties
};

class CTableCell : public CBinaryAttributesImpl<ITableCell> {
public:
    // The grid rectangle has no setter, so a cell keeps the place it was made with.
    explicit CTableCell(const OxObj::CRect& gridRect) : gridRect(gridRect) {}
    OxObj::CRect GetGridRect() const override { return gridRect; }
    IBlockProperties* GetProperties() override { return properties.Get(); }
    IRecognizerParams* GetRecognizerParams() override { return recognizerParams.Get(); }
    IHostText* GetText() override { return text.Get(); }
    IBlockPreprocessingParams* GetBlockParams() override { return blockParams.Get(); }
    // Takes over the recognition parameters of another cell.
    void CopyParamsFrom(ITableCell* other);

private:
    OxObj::CRect gridRect;
    OxObj::CPtr<CBlockPreprocessingParams> blockParams{new CBlockPreprocessingParams};
    // Members are initialized in the order of their declaration, and this initializer dereferences
    // blockParams, so blockParams has to stay declared above it. The properties keep a reference
    // to that very object: pointing blockParams at another one later would leave them writing to
    // the old parameters.
    OxObj::CPtr<CCellProperties> properties{new CCellProperties(*blockParams)};
    OxObj::CPtr<CRecognizerParams> recognizerParams{new CRecognizerParams};
    OxObj::CPtr<CHostText> text{new CHostText};
};

class CTableCellList : public ITableCellList {
public:
    int GetCount() const override { return static_cast<int>(cells.size()); }
    ITableCell* GetItem(int index) override;
    int AddCell(const OxObj::CRect& gridRect) override;
    ITableCell* FindAt(int column, int row) override;
    void Reset(int columns, int rows);

private:
    // A new list describes a grid of one column and one row, while the vector of cells itself
    // starts empty.
    int columns = 1;
    int rows = 1;
    std::vector<OxObj::CPtr<ITableCell>> cells;
};

class CLATableBlock : public CLABlockImpl<ILATableBlock, LBK_Table> {
public:
    CLATableBlock();
    IBlockProperties* GetProperties() override { return properties.Get(); }
    ITableCellList* GetCells() override { return cells.Get(); }
    // Rows come first here, unlike the x, y order of SetPosition. Both arguments have the same
    // type, so the compiler does not notice when they are swapped.
    void SetGrid(const OxObj::CArray<int>& rows, const OxObj::CArray<int>& columns) override;
    // Stores the point and nothing else: the region, the cells and the boundary lines are not
    // moved along with it.
    void SetPosition(int x, int y) override { position = OxObj::CPoint(x, y); }
    // Vertical lines are the boundaries of columns and horizontal lines those of rows, hence the
    // crossed names of the fields.
    ITableBoundaryList* GetVerticalLines() override { return columnLines.Get(); }
    ITableBoundaryList* GetHorizontalLines() override { return rowLines.Get(); }
    OxObj::CPoint GetPosition() const override { return position; }

private:
    OxObj::CPtr<CBlockProperties> properties{new CBlockProperties};
    OxObj::CPtr<CTableCellList> cells{new CTableCellList};
    OxObj::CPtr<CTableBoundaryList> columnLines{new CTableBoundaryList};
    OxObj::CPtr<CTableBoundaryList> rowLines{new CTableBoundaryList};
    OxObj::CPoint position;
};

class CPictureObject : public IPictureObject {
public:
    Image::IRegion* GetRegion() override { return region.Get(); }
    void CopyFrom(const IPictureObject* other) override;
    OxObj::CRect GetRect() const override;
    void SetOwnRegion(const Image::IRegion* value);

private:
    // Null in a new object, unlike the region of a block, so GetRegion can return null here.
    OxObj::CPtr<Image::IRegion> region;
};

class CLAPictureBlock : public CLABlockImpl<ILAPictureBlock, LBK_Picture> {
public:
    IPictureObject* GetPicture() override { return picture.Get(); }
    void SetPicture(const IPictureObject* value) override;
    // Only the five lowest attribute bits count. Attributes of 0x20 give 0x20 & 0x1F = 0 and so
    // false, while 0x21 gives 1 and so true.
    bool IsEnhancementWanted() const override { return (enhancement->GetAttributes() & 0x1F) != 0; }
    IEnhancementParams* GetEnhancementParams() override { return enhancement.Get(); }

private:
    // Starts null, so GetPicture can return null. The enhancement parameters exist from
    // construction, which is why IsEnhancementWanted reads them without a check.
    OxObj::CPtr<IPictureObject> picture;
    OxObj::CPtr<CEnhancementParams> enhancement{new CEnhancementParams};
};

class CLABarcodeBlock : public CLABlockImpl<ILABarcodeBlock, LBK_Barcode> {
public:
    IBarcodeParameters* GetParameters() override { return parameters.Get(); }
    IHostText* GetText() override { return text.Get(); }
    // The setters count from 1 and the array from 0: on a new block, SetValue3(7) leaves {0, 0,
    // 7}.
    void SetValue1(int value) override { values[0] = value; }
    void SetValue2(int value) override { values[1] = value; }
    void SetValue3(int value) override { values[2] = value; }
    Image::IImage* GetImage() override { return image.Get(); }
    int GetValue(int which) const override;
    void SetImage(Image::IImage* value) override { image = value; }

private:
    OxObj::CPtr<CBarcodeParameters> parameters{new CBarcodeParameters};
    OxObj::CPtr<CHostText> text{new CHostText};
    int values[3] = {0, 0, 0};
    OxObj::CPtr<Image::IImage> image;
};

class CRectObject : public IRectObject {
public:
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }

private:
    OxObj::CRect rect;
};

// "LARasterPicture": a picture in a text line with its rectangle and its
// enhancement parameters.
class CLARasterPicture : public ILARasterPicture, public CEnhancementParams, public IPictureObject {
public:
    // The caller gets the live rectangle, not a copy. GetRect reads through the same object, so a
    // SetRect made on it shows there at once, without any call to this class.
    IRectObject* GetRectObject() override { return rect.Get(); }
    // IPictureObject: the picture's region is its rectangle.
    Image::IRegion* GetRegion() override;
    // Declaring this overload hides the CopyFrom inherited from CEnhancementParams. The
    // using-declaration below makes that one callable again on this class.
    void CopyFrom(const IPictureObject* other) override;
    OxObj::CRect GetRect() const override { return rect->GetRect(); }
    using CEnhancementParams::CopyFrom;

private:
    OxObj::CPtr<CRectObject> rect{new CRectObject};
    OxObj::CPtr<Image::IRegion> region;
};

class CLACheckmarkBlock : public CLABlockImpl<ILACheckmarkBlock, LBK_Checkmark> {
public:
    OxObj::CRect GetCheckmarkRect() const override { return rect; }
    Image::IImage* GetImage() override { return image.Get(); }
    int GetFirstPassThrough() const override { return firstPassThrough; }
    int GetSecondPassThrough() const override { return secondPassThrough; }
    int GetValue() const override { return value; }
    void SetObject(OxObj::IObject* object) override { held = object; }
    void SetCheckState(int state) override;
    void SetFlag(BYTE value) override { flag = value; }
    int GetCheckState() const override { return checkState; }
    BYTE GetFlag() const override { return flag; }
    OxObj::IObject* GetObject() const override { return held.Get(); }
    void SetCheckmarkRect(const OxObj::CRect& value) override;
    // The two pass-through numbers and the value have no setters of their own; they are handed
    // over together.
    void SetPassThrough(int first, int second, int newValue) override;
    // Not an override, unlike SetImage of the barcode block: the caller needs the concrete class
    // to set the image.
    void SetImage(Image::IImage* value) { image = value; }

private:
    OxObj::CRect rect;
    OxObj::CPtr<Image::IImage> image;
    int firstPassThrough = 0;
    int secondPassThrough = 0;
    int value = 0;
    OxObj::CPtr<OxObj::IObject> held;
    int checkState = 0;
    BYTE flag = 0;
};

class CLAGroupCheckmarkBlock : public CLABlockImpl<ILAGroupCheckmarkBlock, LBK_CheckmarkGroup> {
public:
    int GetSelectionMode() const override { return selectionMode; }
    // Tells whether the stored pair can be used: (1, 0) is valid, (2, 5) and (0, -1) are not. The
    // maximum is not compared with the number of items, so 10 is valid in a group of three.
    bool AreParamsValid() const override { return (selectionMode == 0 || selectionMode == 1) && maximumChecked >= 0; }
    int GetMaximumChecked() const override { return maximumChecked; }
    int GetItemCount() const override { return static_cast<int>(items.size()); }
    ILACheckmarkBlock* GetItem(int index) override;
    void AddItem(ILACheckmarkBlock* mark) override;
    // Stores both numbers as given, without a check. A caller that needs a usable pair asks
    // AreParamsValid afterwards.
    void SetSelection(int mode, int maximum) override {
        selectionMode = mode;
        maximumChecked = maximum;
    }

private:
    int selectionMode = 0;
    int maximumChecked = 0;
    std::vector<OxObj::CPtr<ILACheckmarkBlock>> items;
};

class CLAForAnalysisBlock : public CLABlockImpl<ILAForAnalysisBlock, LBK_ForAnalysis> {
public:
    CLAForAnalysisBlock();
    IPageProcessingParams* GetProcessingParams() override { return params.Get(); }
    // The same object as the common region of the block, so SetRegion replaces this one too.
    Image::IRegion* GetAnalysisRegion() override { return GetRegion(); }

private:
    OxObj::CPtr<IPageProcessingParams> params;
};

class CLABlockArray : public ILABlockArray {
public:
    int GetCount() const override { return static_cast<int>(blocks.size()); }
    ILABlock* GetItem(int index) override;
    void Add(ILABlock* block) override;
    // Drops the references of the array. A block that is also held elsewhere lives on.
    void Clear() override { blocks.clear(); }

private:
    std::vector<OxObj::CPtr<ILABlock>> blocks;
};

} // namespace EngineHost
