// The host text of blocks and cells, and the recognised text.
#pragma once

#include <vector>

#include "Host/Text.h"

namespace EngineHost {

// Holds the text of a page in two forms: host lines that mix characters with embedded objects, and
// recognised lines whose words carry alternative variants. Each container owns its children
// through vectors, and its getters hand out raw pointers to them. Rectangles, heights and base
// lines are stored as set and are not worked out from the children, so whoever changes the content
// must also update them.
class CHostTextLine : public IHostTextLine {
public:
    int GetItemCount() const override { return static_cast<int>(items.size()); }
    void AddChar(WCHAR code, const ICharParams* params, DWORD flags) override;
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }
    WCHAR GetChar(int index) const override;
    OxObj::IObject* GetObject(int index) const override;
    OxObj::CRect GetItemRect(int index) const override;
    DWORD GetItemAttributes(int index) const override;
    OxObj::CUnicodeString GetText() const override;

    // Inserts an object before the item at position (the count: at the end).
    void InsertObject(int position, OxObj::IObject* object);
    // Removes the items from `first` on (to the end when last is -1) up to last.
    void RemoveItems(int first, int last);
    // Moves the items of other to the end of this line.
    void Append(const CHostTextLine& other);
    // Set by AppendParagraph; CHostText counts its first line as a paragraph start whether this is
    // set or not.
    bool beginsParagraph = false;

private:
    // Either a character or an object: when object is not null, code is 0 and the object decides
    // what GetChar and GetText give.
    struct CItem {
        WCHAR code;
        OxObj::CPtr<OxObj::IObject> object;
        OxObj::CRect rect;
        DWORD attributes;
        DWORD flags;
    };
    // The checked way to one item, which the getters by index share.
    const CItem& Item(int index) const;

    std::vector<CItem> items;
    // The rectangle of the line as given to SetRect; adding items does not widen it.
    OxObj::CRect rect;
};

// Is its own line list: GetLines returns this same object, so the list shows later edits at once
// and must not be used after the text is gone.
class CHostText : public IHostText, public IHostTextLineList {
public:
    IHostTextLineList* GetLines() override { return this; }
    int GetLineCount() const override { return static_cast<int>(lines.size()); }
    void RemoveRange(CTextPosition from, CTextPosition to) override;
    void InsertEmptyLine(CTextPosition position) override;
    IHostTextLine* GetLine(int index) override;
    void InsertObject(CTextPosition position, OxObj::IObject* object) override;
    void TakeOverText(IHostText* other) override;
    void AppendParagraph() override;
    int GetParagraphStart(int paragraph) const override;
    int GetParagraphCount() const override;
    OxObj::CUnicodeString GetPlainText() const override;
    // IHostTextLineList
    int GetCount() const override { return GetLineCount(); }
    IHostTextLine* GetItem(int index) override { return GetLine(index); }

private:
    // Gives the concrete class, whose editing methods are not reached through IHostTextLine, and
    // refuses an index outside the text.
    CHostTextLine* Line(int index) const;

    // Pointers rather than values, so a line keeps its address when others are inserted or removed
    // around it.
    std::vector<OxObj::CPtr<CHostTextLine>> lines;
};

// One reading of a word: its characters with their flags, three scores and a base line.
class CRecognizedVariant : public CBinaryAttributesImpl<IRecognizedVariant> {
public:
    int GetCharCount() const override { return static_cast<int>(chars.size()); }
    CRecognizedChar* GetChar(int index) override;
    void AddChar(const CRecognizedChar& character) override { chars.push_back(character); }
    int GetBaseLine() const override { return baseLine; }
    void SetBaseLine(int y) override { baseLine = y; }
    int GetScore(int which) const override;
    void SetScore(int which, int value) override;
    int GetFurtherValue() const override { return furtherValue; }
    void SetFurtherValue(int value) override { furtherValue = value; }
    OxObj::CUnicodeString GetText() const override;

private:
    std::vector<CRecognizedChar> chars;
    int baseLine = 0;
    // GetScore and SetScore accept 0 to 2, in step with this size; a change here needs the same
    // change in both checks.
    int scores[3] = {0, 0, 0};
    int furtherValue = 0;
};

// A word is a list of readings with the preferred one first; it may have none, so callers check
// the count before asking for variant 0.
class CRecognizedWord : public CBinaryAttributesImpl<IRecognizedWord> {
public:
    int GetVariantCount() const override { return static_cast<int>(variants.size()); }
    IRecognizedVariant* GetVariant(int index) override;
    OxObj::CPtr<IRecognizedVariant> AddVariant() override;
    int GetType() const override { return type; }
    void SetType(int value) override;
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }

private:
    std::vector<OxObj::CPtr<IRecognizedVariant>> variants;
    // SetType keeps this within 0 to 15.
    int type = 0;
    OxObj::CRect rect;
};

// Words stand in the order they were added, and the text is read in that order; a new line has
// none.
class CRecognizedLine : public CBinaryAttributesImpl<IRecognizedLine> {
public:
    int GetWordCount() const override { return static_cast<int>(words.size()); }
    IRecognizedWord* GetWord(int index) override;
    OxObj::CPtr<IRecognizedWord> AddWord() override;
    void RemoveWord(int index) override;
    int GetHeight() const override { return height; }
    void SetHeight(int value) override { height = value; }
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }

private:
    std::vector<OxObj::CPtr<IRecognizedWord>> words;
    int height = 0;
    OxObj::CRect rect;
};

// The root of the recognised text, whose lines, words and variants are built from the top down
// with InsertLine, AddWord and AddVariant.
class CRecognizerText : public CBinaryAttributesImpl<IRecognizerText> {
public:
    int GetLineCount() const override { return static_cast<int>(lines.size()); }
    IRecognizedLine* GetLine(int index) override;
    OxObj::CPtr<IRecognizedLine> InsertLine(int index) override;
    void RemoveLine(int index) override;
    void SetMode(int value) override { mode = value; }
    int GetMode() const override { return mode; }
    int GetState() const override { return state; }
    void SetState(int value) override;
    int GetProperty(int which) const override;
    void SetProperty(int which, int value) override;
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }
    // Depends on the state alone, not on the lines: inserting lines does not make this true until
    // SetState is called with 1 or 2.
    bool HoldsResult() const override { return state == 1 || state == 2; }
    void Clear() override;
    OxObj::CUnicodeString GetText() const override;

private:
    std::vector<OxObj::CPtr<IRecognizedLine>> lines;
    int mode = 1;
    // Ranges from 0 to 2, as checked by SetState; a new or cleared text is at 0.
    int state = 0;
    // GetProperty and SetProperty check their index against the literal 2, which must match this
    // size.
    int properties[2] = {0, 0};
    OxObj::CRect rect;
};

} // namespace EngineHost
