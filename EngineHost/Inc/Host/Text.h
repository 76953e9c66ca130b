// Text objects: the host text of layout blocks and cells, and the
// recognised text ("RecognizerText") that the recogniser fills.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Host/Params.h"
#include "OxObj/Geometry.h"
#include "OxObj/UnicodeString.h"

// A position in a host text: line, then character (or object) index.
struct CTextPosition {
    int Line;
    int Char;
};

// One line of a host text: characters and inline objects (raster pictures)
// in one sequence.
class IHostTextLine : public virtual OxObj::IObject {
public:
    virtual int GetItemCount() const = 0; // slot 0: characters and objects
    // slot 1: appends a character with the rectangle and attributes of params
    // (copied); flags are kept with it.
    virtual void AddChar(WCHAR code, const ICharParams* params, DWORD flags) = 0;
    virtual OxObj::CRect GetRect() const = 0;               // slot 2
    virtual void SetRect(const OxObj::CRect& rect) = 0;     // slot 3
    virtual WCHAR GetChar(int index) const = 0;             // slot 4: 0 for an object
    virtual OxObj::IObject* GetObject(int index) const = 0; // slot 5: null for a character
    virtual OxObj::CRect GetItemRect(int index) const = 0;  // slot 6
    virtual DWORD GetItemAttributes(int index) const = 0;   // slot 7
    virtual OxObj::CUnicodeString GetText() const = 0;      // slot 8: the characters (U+FFFC for objects)
};

class IHostTextLineList : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;              // slot 0
    virtual IHostTextLine* GetItem(int index) = 0; // slot 1
};

// The text object of a text block, table cell or barcode block.
class IHostText : public virtual OxObj::IObject {
public:
    virtual IHostTextLineList* GetLines() = 0; // slot 0
    virtual int GetLineCount() const = 0;      // slot 1
    // slot 2: removes from `from` up to `to` (exclusive); (0, 0)..(n, 0)
    // removes every line.
    virtual void RemoveRange(CTextPosition from, CTextPosition to) = 0;
    // slot 3: inserts an empty line before position.Line (the line count: at the end).
    virtual void InsertEmptyLine(CTextPosition position) = 0;
    virtual IHostTextLine* GetLine(int index) = 0;                                 // slot 4
    virtual void InsertObject(CTextPosition position, OxObj::IObject* object) = 0; // slot 5: a reference is kept
    virtual void TakeOverText(IHostText* other) = 0; // slot 6: appends other's lines, other becomes empty
    // slot 7: starts a new paragraph: appends an empty line that begins a paragraph.
    virtual void AppendParagraph() = 0;
    virtual int GetParagraphStart(int paragraph) const = 0; // slot 8: the first line of a paragraph, -1 when none
    virtual int GetParagraphCount() const = 0;              // slot 9
    virtual OxObj::CUnicodeString GetPlainText() const = 0; // slot 10: lines joined by '\n'
};

// One character of a recognised variant (24 bytes).
struct CRecognizedChar {
    WORD Code;          // offset 0
    int16_t Confidence; // offset 2: compared with 55 by the library
    int32_t Reserved;   // offset 4
    DWORD Flags;        // offset 8: 0x40 skipped, 0x80000/0x100000 positive/negative
    OxObj::CRect Rect;  // offset 12
};
static_assert(sizeof(CRecognizedChar) == 28);

class IRecognizedVariant : public IBinaryAttributes {
public:
    virtual int GetCharCount() const = 0;                       // slot 2
    virtual CRecognizedChar* GetChar(int index) = 0;            // slot 3
    virtual void AddChar(const CRecognizedChar& character) = 0; // slot 4
    virtual int GetBaseLine() const = 0;                        // slot 5
    virtual void SetBaseLine(int y) = 0;                        // slot 6
    virtual int GetScore(int which) const = 0;                  // slot 7: which 0, 1, 2
    virtual void SetScore(int which, int value) = 0;            // slot 8
    virtual int GetFurtherValue() const = 0;                    // slot 9
    virtual void SetFurtherValue(int value) = 0;                // slot 10
    virtual OxObj::CUnicodeString GetText() const = 0;          // slot 11
};

class IRecognizedWord : public IBinaryAttributes {
public:
    virtual int GetVariantCount() const = 0;                  // slot 2
    virtual IRecognizedVariant* GetVariant(int index) = 0;    // slot 3: 0 is the best
    virtual OxObj::CPtr<IRecognizedVariant> AddVariant() = 0; // slot 4
    virtual int GetType() const = 0;                          // slot 5: 0-15
    virtual void SetType(int type) = 0;                       // slot 6
    virtual OxObj::CRect GetRect() const = 0;                 // slot 7
    virtual void SetRect(const OxObj::CRect& rect) = 0;       // slot 8
};

class IRecognizedLine : public IBinaryAttributes {
public:
    virtual int GetWordCount() const = 0;               // slot 2
    virtual IRecognizedWord* GetWord(int index) = 0;    // slot 3
    virtual OxObj::CPtr<IRecognizedWord> AddWord() = 0; // slot 4
    virtual void RemoveWord(int index) = 0;             // slot 5
    virtual int GetHeight() const = 0;                  // slot 6
    virtual void SetHeight(int height) = 0;             // slot 7
    virtual OxObj::CRect GetRect() const = 0;           // slot 8
    virtual void SetRect(const OxObj::CRect& rect) = 0; // slot 9
};

// "RecognizerText": lines, words, variants, characters. State 0 not
// recognised, 1 recognised, 2 recognised with nothing to read. Attribute
// 0x1: the block was turned.
class IRecognizerText : public IBinaryAttributes {
public:
    virtual int GetLineCount() const = 0;                           // slot 2
    virtual IRecognizedLine* GetLine(int index) = 0;                // slot 3
    virtual OxObj::CPtr<IRecognizedLine> InsertLine(int index) = 0; // slot 4: index = count appends
    virtual void RemoveLine(int index) = 0;                         // slot 5
    virtual void SetMode(int mode) = 0;                             // slot 6: 1 text, 2 table
    virtual int GetMode() const = 0;                                // slot 7
    virtual int GetState() const = 0;                               // slot 8
    virtual void SetState(int state) = 0;                           // slot 9
    virtual int GetProperty(int which) const = 0;                   // slot 10: which 0 or 1
    virtual void SetProperty(int which, int value) = 0;             // slot 11
    virtual OxObj::CRect GetRect() const = 0;                       // slot 12
    virtual void SetRect(const OxObj::CRect& rect) = 0;             // slot 13
    virtual bool HoldsResult() const = 0;                           // slot 14: state 1 or 2
    virtual void Clear() = 0;                                       // slot 15: no lines, state 0
    virtual OxObj::CUnicodeString GetText() const = 0; // slot 16: best variants, words by ' ', lines by '\n'
};
