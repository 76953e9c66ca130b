// The recognition-language sets chosen most recently, the current set first:
// follows the engine's batch options and language database, and turns a set
// into its display text ("English; German") and an encoded text from which
// the set is rebuilt (its names and attribute word, escaped and joined by ";").
#pragma once

#include <vector>

#include "Engine/Batch.h"
#include "Engine/Languages.h"

class CBatchOptionsLanguagesMRU : public IGenericNotifySink, public OxObj::CObject {
public:
    explicit CBatchOptionsLanguagesMRU(int capacity_) : capacity(capacity_) {}
    ~CBatchOptionsLanguagesMRU() override;

    // Both or none (internal error otherwise); the current set moves to the front.
    void SetSources(IBatchOptions* options, ILanguageDatabase* database);
    void OnSubscribed(OxObj::IObject*) override {}
    void OnChanged(OxObj::IObject* source) override;
    void OnSourceClosed(OxObj::IObject*) override {}

    // From the front, the sets valid with the database whose alternative bit
    // equals alternative, at most maxCount of them.
    void GetItems(OxObj::CArray<OxObj::CUnicodeString>& displayTexts, OxObj::CArray<OxObj::CUnicodeString>& encoded,
                  bool alternative, int maxCount) const;
    // A copy of the current set, then the first set of the other kind (the
    // first valid one, else the first one), when there is one.
    void GetCurrentAndAlternative(std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& sets) const;
    void SetList(const std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& sets);
    const std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& GetList() const { return list; }

    static OxObj::CUnicodeString EncodeLanguageSet(const IBatchOptionsLanguage* set);
    // Internal error for a text without a number at its end.
    static OxObj::CPtr<IBatchOptionsLanguage> DecodeLanguageSet(const OxObj::CUnicodeString& text);
    // The display names joined by "; "; empty when a name is not in the database.
    static OxObj::CUnicodeString GetDisplayText(const IBatchOptionsLanguage* set, ILanguageDatabase* database);
    static void EncodeAll(const std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& sets,
                          OxObj::CArray<OxObj::CUnicodeString>& texts);

    const OxObj::CUnicodeString& GetCurrentDisplayText() const { return currentDisplay; }
    const OxObj::CUnicodeString& GetCurrentEncodedText() const { return currentEncoded; }
    int GetCapacity() const { return capacity; }

private:
    void PromoteCurrent();
    void RefreshTexts();

    int capacity;
    std::vector<OxObj::CPtr<IBatchOptionsLanguage>> list;
    OxObj::CPtr<IBatchOptions> options;
    OxObj::CPtr<ILanguageDatabase> database;
    OxObj::CUnicodeString currentDisplay;
    OxObj::CUnicodeString currentEncoded;
};
