// The text synthesizer ("Synthesis.TextSynthezer"), the barcode session
// ("BarcodeRecognizerSession") and the check-mark session
// ("CheckmarkRecognizerSession"), with the objects the library hands them.
#pragma once

#include "Host/Layout.h"
#include "Host/Progress.h"
#include "Host/Recognition.h"

class ILATextBlock;
class ILATableBlock;
class ITableCell;

// A recognised block handed to the synthesizer. Attribute 0x1: inverted.
class ISynthesisBlock : public IBinaryAttributes {
public:
    virtual IRecognizerText* GetText() = 0;     // slot 2
    virtual Image::IRegion* GetRegion() = 0;    // slot 3
    virtual ITableCell* GetCell() = 0;          // slot 4: null for a text block
    virtual ILATableBlock* GetTableBlock() = 0; // slot 5: null for a text block
    virtual ILATextBlock* GetTextBlock() = 0;   // slot 6: null for a cell
    virtual void SetProcessed() = 0;            // slot 7
    virtual bool IsProcessed() const = 0;       // slot 8
};

class ITextSynthezer : public virtual OxObj::IObject {
public:
    // slot 0: builds the page's text from the blocks (all recognised blocks
    // of the layout when count is 0).
    virtual void Synthesize(IAnalysisPage* page, ISynthesisBlock** blocks, int count, IPageSynthesisParams* params,
                            ISynthesisProcessingCallback* callback) = 0;
};

namespace Barcodes {

class IBarcodeBlock;

// One character of a barcode reading (24 bytes).
struct CBarcodeCharRecord {
    WORD Code; // 0 means unknown
    int16_t Quality;
    int32_t Left, Top, Right, Bottom;
    DWORD Flags; // bits 0 and 2
};
static_assert(sizeof(CBarcodeCharRecord) == 24);

class IBarcodeText : public virtual OxObj::IObject {
public:
    virtual IBarcodeBlock* GetBlock() = 0;                         // slot 0
    virtual void AppendChar(const CBarcodeCharRecord& record) = 0; // slot 1
    virtual void SetValue1(int value) = 0;                         // slot 2
    virtual void SetValue2(int value) = 0;                         // slot 3
    virtual void SetValue3(int value) = 0;                         // slot 4
    virtual void Ignore(int value) = 0;                            // slot 5
    virtual void SetFlag(DWORD flag) = 0;                          // slot 6
};

class IBarcodeBlock : public virtual OxObj::IObject {
public:
    virtual IBarcodeParameters* GetParameters() = 0; // slot 0
    virtual OxObj::CRect GetRect() const = 0;        // slot 1
    virtual int GetResolution() const = 0;           // slot 2
    // slot 3: black pixels inside rect; a buffer receives its run-length rows first.
    virtual int GetBlackCount(const OxObj::CRect& rect, OxObj::CArray<Image::CRLEPair>* buffer) = 0;
    virtual int GetBlackCount() = 0; // slot 4: inside the block's rectangle
};

class IBarcodeRecognizerCallback : public virtual OxObj::IObject {
public:
    virtual int Query() = 0;                                                     // slot 0: answers 1
    virtual bool OnBarcode(int index, const OxObj::CRect& rect, int unused) = 0; // slot 1: false stops
};

class IBarcodeRecognizerSession : public virtual OxObj::IObject {
public:
    virtual void Run(IBarcodeText** texts, int count, IBarcodeRecognizerCallback* callback) = 0; // slot 0
};

} // namespace Barcodes

// A check mark as the library offers it to the check-mark session.
class ICheckmarkBlock : public virtual OxObj::IObject {
public:
    virtual int GetFirstPassThrough() const = 0;             // slot 0
    virtual int GetSecondPassThrough() const = 0;            // slot 1
    virtual void SetFlag(BYTE flag) = 0;                     // slot 2
    virtual void SetState(int state) = 0;                    // slot 3: 3 is refused
    virtual void Ignore(int value) = 0;                      // slot 4
    virtual int GetValue() const = 0;                        // slot 5
    virtual int GetBlackCount(const OxObj::CRect& rect) = 0; // slot 6
    // slot 7: whether the black count of rect equals expected; resolution receives the image's.
    virtual bool CompareBlackCount(const OxObj::CRect& rect, OxObj::CArray<Image::CRLEPair>* buffer, int expected,
                                   int& resolution) = 0;
    virtual OxObj::CRect GetRect() const = 0;            // slot 8
    virtual void PassObject(OxObj::IObject* object) = 0; // slot 9
};

// A group of check marks as the library offers it: its first two slots
// answer the host group's slots 7 and 9.
class IGroupCheckmarkBlock : public virtual OxObj::IObject {
public:
    virtual int GetSelectionMode() const = 0;        // slot 0
    virtual int GetMaximumChecked() const = 0;       // slot 1
    virtual int GetCount() const = 0;                // slot 2
    virtual ICheckmarkBlock* GetItem(int index) = 0; // slot 3
};

class ICheckmarkRecognitionCallback : public virtual OxObj::IObject {
public:
    virtual bool OnCheckmark(int index) = 0; // slot 0: false stops
    virtual void Ignore(int value) = 0;      // slot 1
};

class ICheckmarkRecognizerSession : public virtual OxObj::IObject {
public:
    virtual void Run(IGroupCheckmarkBlock** groups, int groupCount, ICheckmarkBlock** singles, int singleCount,
                     ICheckmarkRecognitionCallback* callback) = 0; // slot 0
};
