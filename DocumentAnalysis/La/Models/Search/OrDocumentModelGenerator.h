#pragma once

// A generator whose proposals come from child generators: the page is of one kind, or
// of another. It owns its children and runs a best-first branch and bound over them:
// the child of the highest bound is asked while that bound beats the best proposal
// collected so far. Proposals are kept ordered from the worst to the best and handed
// out best first.

#include "Models/Search/DocumentModelGenerator.h"
#include "OxObj/Array.h"

class COrDocumentModelGenerator : public CDocumentModelGenerator {
public:
    COrDocumentModelGenerator() = default;
    // Deletes every child and releases every stored instance.
    ~COrDocumentModelGenerator() override;

    // Takes ownership of the child. A child added after a survivor was chosen is
    // stopped at once. The caller then initialises it with InitOnce.
    void AddGenerator(CDocumentModelGenerator* child);
    // Keeps child as the survivor and stops every other child. Internal error for null.
    void StopOthers(CDocumentModelGenerator* child);
    // Takes the best stored instance out; null when none is stored.
    CDocumentModelInstancePtr PopBestInstance();
    // The reading of an area: the first instance handed out that rates at least quality
    // by its own quality; null when none does. Where the order ranks first a reading
    // rated below quality that holds more pictures than the one that reaches it (a band
    // of charts read as columns of pictures, against the same band read as text around
    // one of them), the area is readable and the pictures' reading is its reading. An
    // instance the order placed under a lower-rated one carries a lowered weight, and
    // once the search's threshold rises above its adjusted quality it is handed out no
    // more: the instances still stored are looked through for that comparison too.
    CDocumentModelInstancePtr TakeReading(CQuality quality);
    // The first position whose stored instance has a strictly higher adjusted quality.
    int FindQualityPosition(CDocumentModelInstance& instance) const;
    // Inserts at the position, then lowers the weights of stored instances that lie
    // below a lower-rated one so that adjusted qualities never decrease upwards.
    void InsertInstance(CDocumentModelInstance* instance, int position);
    // Places a new proposal among the stored instances; this base by adjusted quality.
    virtual void AddInstance(CDocumentModelInstance* instance);

    // Orders children best first: higher current bound, then higher priority.
    static void SortGeneratorsByBound(OxObj::CArray<CDocumentModelGenerator*>& children);

    int GetChildCount() const { return children.Size(); }
    CDocumentModelGenerator* GetChild(int index) const { return children[index]; }
    int GetStoredCount() const { return stored.Size(); }
    CDocumentModelInstance* GetStored(int index) const { return stored[index].Get(); }
    CDocumentModelGenerator* GetSurvivor() const { return survivor; }

protected:
    // Initialises every child with this generator's context and itself as parent;
    // children already initialised keep theirs.
    void Initialize() override;
    // Searches when nothing is stored, then hands out the best stored instance.
    CDocumentModelInstancePtr GenerateNextInstance() override;
    // The largest of 0, every stored adjusted quality and every child's bound.
    CQuality GetQualityUpperBound() const override;
    void Search();

    OxObj::CArray<CDocumentModelInstancePtr>& StoredInstances() { return stored; }

private:
    OxObj::CArray<CDocumentModelInstancePtr> stored;
    OxObj::CArray<CDocumentModelGenerator*> children;
    CDocumentModelGenerator* survivor = nullptr;
};
