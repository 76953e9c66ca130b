// Parameter objects of the host: page processing and its four sub-objects,
// page analysis and synthesis, block preprocessing, texture zones,
// characters, barcodes and enhancement.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Host/Region.h"
#include "OxObj/UnicodeSet.h"

// Every parameter object of this host also offers IParamsCopy (a second
// base, so it does not move the slots of its main interface): it takes over
// the values of another object of its class.
class IParamsCopy : public virtual OxObj::IObject {
public:
    // slot 0: an object of another class is an internal error ("HostParams").
    virtual void CopyFrom(const OxObj::IObject* other) = 0;
};

// The parameter objects that are nothing but an attribute word.
class IHostParams : public IBinaryAttributes {};

// Sub-object 0 of "PageProcessingParams": the page flags (attribute word).
class IPageFlagsParams : public IHostParams {};

// Sub-object 1: the table flags (attribute word).
class ITableParams : public IHostParams {};

// One recognition language.
class ILanguageParams : public virtual OxObj::IObject {
public:
    virtual WORD GetLanguageId() const = 0;                    // slot 0
    virtual int GetMode() const = 0;                           // slot 1
    virtual const OxObj::CUnicodeSet& GetAlphabet() const = 0; // slot 2
};

class ILanguageList : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                                                    // slot 0
    virtual ILanguageParams* GetItem(int index) = 0;                                     // slot 1
    virtual void Add(WORD languageId, int mode, const OxObj::CUnicodeSet& alphabet) = 0; // slot 2
    virtual void Clear() = 0;                                                            // slot 3
};

// Sub-object 2: the text-block (recognition) parameters.
class IRecognizerParams : public IHostParams {
public:
    virtual int GetTextType() const = 0;            // slot 2: 0, 2, 3, 4, 8, 9 mixed
    virtual void SetTextType(int code) = 0;         // slot 3
    virtual DWORD GetTextTypeMask() const = 0;      // slot 4: bit k = type k
    virtual void SetTextTypeMask(DWORD mask) = 0;   // slot 5
    virtual ILanguageList* GetLanguages() = 0;      // slot 6: never null
    virtual int GetFurtherCode() const = 0;         // slot 7
    virtual void SetFurtherCode(int code) = 0;      // slot 8
    virtual int GetVerticalTextMode() const = 0;    // slot 9: 0 none, 1 all, 2 per block
    virtual void SetVerticalTextMode(int mode) = 0; // slot 10
};

// Sub-object 3: "BarcodeParameters".
class IBarcodeParameters : public IHostParams {
public:
    virtual DWORD GetTypeMask() const = 0;    // slot 2: barcode kinds to read
    virtual void SetTypeMask(DWORD mask) = 0; // slot 3
    virtual int GetSetting() const = 0;       // slot 4: e.g. 5, 10 or 15
    virtual void SetSetting(int value) = 0;   // slot 5
};

// "PageProcessingParams": four sub-objects, always present.
class IPageProcessingParams : public virtual OxObj::IObject {
public:
    virtual IPageFlagsParams* GetPageFlags() = 0;           // slot 0
    virtual ITableParams* GetTableParams() = 0;             // slot 1
    virtual IRecognizerParams* GetRecognizerParams() = 0;   // slot 2
    virtual IBarcodeParameters* GetBarcodeParameters() = 0; // slot 3
    // slot 4: holds object as sub-object index (0-3); it must cast to that
    // sub-object's interface (internal error otherwise).
    virtual void SetSubObject(int index, OxObj::IObject* object) = 0;
    virtual void CopyFrom(const IPageProcessingParams* other) = 0; // slot 5: copies of the four sub-objects
};

// "PageAnalysisParams" and "PageSynthesisParams": attribute words.
class IPageAnalysisParams : public IHostParams {};

class IPageSynthesisParams : public IHostParams {};

// "BlockPreprocessingParams".
class IBlockPreprocessingParams : public IBinaryAttributes {
public:
    virtual int GetRotation() const = 0;             // slot 2: TRotationCode
    virtual void SetRotation(int code) = 0;          // slot 3
    virtual int GetImageMode() const = 0;            // slot 4: 0 decide from the document, 1 keep, 2 do not keep
    virtual void SetImageMode(int mode) = 0;         // slot 5
    virtual int GetInversion() const = 0;            // slot 6: 0 normal, 1 inverted, 2 undetermined
    virtual void SetInversion(int kind) = 0;         // slot 7
    virtual void SetPreparationMode(int mode) = 0;   // slot 8: 0 plain, 1 deskew, 2 detect inversion
    virtual DWORD GetFirstRepaintValue() const = 0;  // slot 9: for the plain image (0 none)
    virtual DWORD GetSecondRepaintValue() const = 0; // slot 10: for the inverted image (0 none)
    virtual int GetPreparationMode() const = 0;      // slot 11
    virtual void SetRepaintValues(DWORD first, DWORD second) = 0; // slot 12

    void SetInverted(bool inverted) { SetInversion(inverted ? 1 : 0); }
};

// "TextureRegionDescription": one textured zone of a page. Attribute bit 0:
// found on the inverted image.
class ITextureRegionDescription : public IBinaryAttributes {
public:
    virtual int GetFirstMeasure() const = 0;            // slot 2
    virtual void SetFirstMeasure(int value) = 0;        // slot 3
    virtual Image::IRegion* GetRegion() = 0;            // slot 4: null until set
    virtual void SetRegion(Image::IRegion* region) = 0; // slot 5: a reference is kept
    virtual int GetSecondMeasure() const = 0;           // slot 6
    virtual void SetSecondMeasure(int value) = 0;       // slot 7
    virtual int GetThirdMeasure() const = 0;            // slot 8
    virtual void SetThirdMeasure(int value) = 0;        // slot 9
};

// "CharParams": a character's rectangle and attributes (0x1, 0x2 flags of
// the reading, 0x100 low confidence).
class ICharParams : public IBinaryAttributes {
public:
    virtual OxObj::CRect GetRect() const = 0;           // slot 2
    virtual void SetRect(const OxObj::CRect& rect) = 0; // slot 3
};

// One paint item of the enhancement parameters.
struct CEnhancementPaintItem {
    Image::IRegion* Area; // its "rectangles" query is GetRects
    BYTE Flags;
    DWORD Color; // COLORREF
};

// Enhancement parameters ("EnhancementParams"; also offered by
// "LARasterPicture"). Flag bits: 0x1 take the page levels, 0x2 detect the
// colour mode, 0x4 compute the pass-through value, 0x8 filter the background
// texture, 0x10 stretch the dynamic range.
class IEnhancementParams : public IBinaryAttributes {
public:
    virtual int GetWhiteLevel() const = 0;                                        // slot 2
    virtual void SetWhiteLevel(int value) = 0;                                    // slot 3
    virtual int GetBlackLevel() const = 0;                                        // slot 4
    virtual void SetBlackLevel(int value) = 0;                                    // slot 5
    virtual int GetColorMode() const = 0;                                         // slot 6: 0, 1, 2
    virtual void SetColorMode(int mode) = 0;                                      // slot 7
    virtual int GetPassThroughValue() const = 0;                                  // slot 8
    virtual void SetPassThroughValue(int value) = 0;                              // slot 9
    virtual int GetPaintItemCount() const = 0;                                    // slot 10
    virtual const CEnhancementPaintItem* GetPaintItem(int index) const = 0;       // slot 11
    virtual Image::IRegion* GetRegion() = 0;                                      // slot 12: null until set
    virtual void SetRegion(Image::IRegion* region) = 0;                           // slot 13: a reference is kept
    virtual void AddPaintItem(Image::IRegion* area, BYTE flags, DWORD color) = 0; // slot 14
};
