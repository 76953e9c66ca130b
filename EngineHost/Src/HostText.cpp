/*
 * Implements two trees of text: the host text, made of lines whose items are characters or
 * embedded objects, and the recognised text, made of lines, words, variants and characters.
 * Editing of the host text goes through CHostText, which finds the line and leaves the work on its
 * items to CHostTextLine. Indices are checked before the vectors are touched, and a bad one raises
 * an internal error. Plain text is put together on request from the items or from the first
 * variant of the words, with line breaks between lines.
 */
#include "HostText.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace EngineHost {

using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

void CheckIndex(int index, size_t count) {
    // The sign is tested first, because the cast would turn a negative index into a huge unsigned
    // one.
    if (index < 0 || static_cast<size_t>(index) >= count) {
        OX_INTERNAL_ERROR();
    }
}

constexpr WCHAR ObjectReplacementCharacter = 0xFFFC;

} // namespace

void CHostTextLine::AddChar(WCHAR code, const ICharParams* params, DWORD flags) {
    // Without parameters the item keeps a default rectangle and attributes of 0.
    CItem item{code, {}, {}, 0, flags};
    if (params != nullptr) {
        item.rect = params->GetRect();
        item.attributes = params->GetAttributes();
    }
    items.push_back(item);
}

// The reference points into the vector, so it holds until items are next added or removed.
const CHostTextLine::CItem& CHostTextLine::Item(int index) const {
    CheckIndex(index, items.size());
    return items[index];
}

// Gives 0 for an embedded object; GetObject tells which object it is.
WCHAR CHostTextLine::GetChar(int index) const { return Item(index).object.IsNull() ? Item(index).code : 0; }

OxObj::IObject* CHostTextLine::GetObject(int index) const { return Item(index).object.Get(); }

OxObj::CRect CHostTextLine::GetItemRect(int index) const { return Item(index).rect; }

DWORD CHostTextLine::GetItemAttributes(int index) const { return Item(index).attributes; }

CUnicodeString CHostTextLine::GetText() const {
    std::u16string text;
    for (const CItem& item : items) {
        // One code unit per item, objects included, so an offset in this text is also an item
        // index.
        text.push_back(item.object.IsNull() ? item.code : ObjectReplacementCharacter);
    }
    return CUnicodeString(text.c_str(), static_cast<int>(text.size()));
}

void CHostTextLine::InsertObject(int position, OxObj::IObject* object) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // A position equal to the count is allowed and appends.
    if (position < 0 || position > GetItemCount()) {
        OX_INTERNAL_ERROR();
    }
    items.insert(items.begin() + position, CItem{0, CPtr<OxObj::IObject>(object), {}, 0, 0});
}

// Out-of-range ends are clamped rather than refused, and last is never taken below first. With 5
// items, (3, 9) removes items 3 and 4, and (4, 2) removes nothing.
void CHostTextLine::RemoveItems(int first, int last) {
    const int count = GetItemCount();
    first = std::clamp(first, 0, count);
    last = last < 0 ? count : std::clamp(last, first, count);
    items.erase(items.begin() + first, items.begin() + last);
}

// Copies the items and leaves other as it was; its rectangle and paragraph mark are not carried
// over.
void CHostTextLine::Append(const CHostTextLine& other) {
    items.insert(items.end(), other.items.begin(), other.items.end());
}

CHostTextLine* CHostText::Line(int index) const {
    CheckIndex(index, lines.size());
    return lines[index].Get();
}

// Removes [from, to): the characters of from.Line from from.Char on, the
// lines between, and the characters of to.Line before to.Char; what is left
// of the two end lines is joined.
void CHostText::RemoveRange(CTextPosition from, CTextPosition to) {
    const int count = GetLineCount();
    // to.Line may equal the line count, meaning the end of the text.
    if (from.Line < 0 || to.Line > count || from.Line > to.Line || (from.Line == to.Line && from.Char > to.Char)) {
        OX_INTERNAL_ERROR();
    }
    if (from.Line == to.Line) {
        // At the end of the text there is no line to edit, so an empty range there passes quietly.
        if (from.Line < count) {
            Line(from.Line)->RemoveItems(from.Char, to.Char);
        }
        return;
    }
    // Whole lines go without any joining, so the line at to.Line keeps its own rectangle and
    // paragraph mark. This also covers clearing the whole text.
    if (from.Char == 0 && to.Char == 0) {
        lines.erase(lines.begin() + from.Line, lines.begin() + to.Line);
        return;
    }
    CHostTextLine* first = Line(from.Line);
    first->RemoveItems(from.Char, -1);
    if (to.Line < count) {
        CHostTextLine* last = Line(to.Line);
        last->RemoveItems(0, to.Char);
        first->Append(*last);
        lines.erase(lines.begin() + from.Line + 1, lines.begin() + to.Line + 1);
    } else {
        lines.erase(lines.begin() + from.Line + 1, lines.end());
    }
}

// Just the Line of the position counts; the line count itself is valid and appends.
void CHostText::InsertEmptyLine(CTextPosition position) {
    if (position.Line < 0 || position.Line > GetLineCount()) {
        OX_INTERNAL_ERROR();
    }
    lines.insert(lines.begin() + position.Line, CPtr<CHostTextLine>(new CHostTextLine));
}

IHostTextLine* CHostText::GetLine(int index) { return Line(index); }

// The line must already exist: unlike in InsertEmptyLine, the line count is refused here.
void CHostText::InsertObject(CTextPosition position, OxObj::IObject* object) {
    Line(position.Line)->InsertObject(position.Char, object);
}

void CHostText::TakeOverText(IHostText* other) {
    auto* source = dynamic_cast<CHostText*>(other);
    // Null and texts of another class both end here, since the lines can be taken from a CHostText
    // alone.
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors.h", 128);
    }
    // Without this test the text would double its own lines and then lose them all to the clear
    // below.
    if (source == this) {
        return;
    }
    // The line objects themselves change hands, paragraph marks included. An unmarked first line
    // of the source therefore continues the last paragraph of a text that already has lines.
    lines.insert(lines.end(), source->lines.begin(), source->lines.end());
    source->lines.clear();
}

void CHostText::AppendParagraph() {
    CPtr<CHostTextLine> line(new CHostTextLine);
    line->beginsParagraph = true;
    lines.push_back(line);
}

int CHostText::GetParagraphStart(int paragraph) const {
    int found = -1;
    for (int i = 0; i < GetLineCount(); i++) {
        if (i == 0 || lines[i]->beginsParagraph) {
            if (++found == paragraph) {
                return i;
            }
        }
    }
    return -1;
}

int CHostText::GetParagraphCount() const {
    int count = 0;
    for (int i = 0; i < GetLineCount(); i++) {
        if (i == 0 || lines[i]->beginsParagraph) {
            count++;
        }
    }
    return count;
}

CUnicodeString CHostText::GetPlainText() const {
    CUnicodeString text;
    for (int i = 0; i < GetLineCount(); i++) {
        if (i > 0) {
            text += u"\n";
        }
        text += lines[i]->GetText();
    }
    return text;
}

// The pointer leads into the vector, so a later AddChar can make it invalid.
CRecognizedChar* CRecognizedVariant::GetChar(int index) {
    CheckIndex(index, chars.size());
    return &chars[index];
}

int CRecognizedVariant::GetScore(int which) const {
    CheckIndex(which, 3);
    return scores[which];
}

void CRecognizedVariant::SetScore(int which, int value) {
    CheckIndex(which, 3);
    scores[which] = value;
}

CUnicodeString CRecognizedVariant::GetText() const {
    std::u16string text;
    for (const CRecognizedChar& character : chars) {
        if ((character.Flags & 0x40) == 0) {
            text.push_back(static_cast<WCHAR>(character.Code));
        }
    }
    return CUnicodeString(text.c_str(), static_cast<int>(text.size()));
}

IRecognizedVariant* CRecognizedWord::GetVariant(int index) {
    CheckIndex(index, variants.size());
    return variants[index].Get();
}

// Order matters: the first variant added is the one that GetText and the synthesizer take as the
// word's text.
CPtr<IRecognizedVariant> CRecognizedWord::AddVariant() {
    variants.emplace_back(new CRecognizedVariant);
    return variants.back();
}

void CRecognizedWord::SetType(int value) {
    if (value < 0 || value > 15) {
        OX_INTERNAL_ERROR();
    }
    type = value;
}

IRecognizedWord* CRecognizedLine::GetWord(int index) {
    CheckIndex(index, words.size());
    return words[index].Get();
}

CPtr<IRecognizedWord> CRecognizedLine::AddWord() {
    words.emplace_back(new CRecognizedWord);
    return words.back();
}

void CRecognizedLine::RemoveWord(int index) {
    CheckIndex(index, words.size());
    words.erase(words.begin() + index);
}

IRecognizedLine* CRecognizerText::GetLine(int index) {
    CheckIndex(index, lines.size());
    return lines[index].Get();
}

// Accepts the line count as index, which appends; the caller fills the returned line, already in
// place.
CPtr<IRecognizedLine> CRecognizerText::InsertLine(int index) {
    if (index < 0 || index > GetLineCount()) {
        OX_INTERNAL_ERROR();
    }
    CPtr<IRecognizedLine> line(new CRecognizedLine);
    lines.insert(lines.begin() + index, line);
    return line;
}

void CRecognizerText::RemoveLine(int index) {
    CheckIndex(index, lines.size());
    lines.erase(lines.begin() + index);
}

void CRecognizerText::SetState(int value) {
    if (value < 0 || value > 2) {
        OX_INTERNAL_ERROR();
    }
    state = value;
}

int CRecognizerText::GetProperty(int which) const {
    CheckIndex(which, 2);
    return properties[which];
}

void CRecognizerText::SetProperty(int which, int value) {
    CheckIndex(which, 2);
    properties[which] = value;
}

// Mode, properties and rectangle stay as they were; state 0 makes HoldsResult false again.
void CRecognizerText::Clear() {
    lines.clear();
    state = 0;
}

CUnicodeString CRecognizerText::GetText() const {
    CUnicodeString text;
    for (int i = 0; i < GetLineCount(); i++) {
        if (i > 0) {
            text += u"\n";
        }
        IRecognizedLine* line = lines[i].Get();
        for (int w = 0; w < line->GetWordCount(); w++) {
            // The space depends on the word's place, not its content: "a", a word without variants
            // and "b" give two spaces between the letters.
            if (w > 0) {
                text += u" ";
            }
            IRecognizedWord* word = line->GetWord(w);
            if (word->GetVariantCount() > 0) {
                text += word->GetVariant(0)->GetText();
            }
        }
    }
    return text;
}

} // namespace EngineHost
