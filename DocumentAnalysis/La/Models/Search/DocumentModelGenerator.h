#pragma once

// One hypothesis of what kind of page (or part of a page) this is. It is initialised
// once with a model context, promises an upper bound of the quality of any proposal
// still to come, and proposes instances one at a time. The search asks a generator
// only while its bound lies strictly above the threshold its parent sets.
//
// Contract for derived generators: the upper bound is never below a later proposal's
// quality, and a generator with nothing more to propose stops itself or lowers its
// bound to the threshold; one that keeps a high bound while answering null is asked
// again until the guard of 10,000 requests raises an internal error.

#include "Models/Search/DocumentModelContext.h"
#include "Models/Search/DocumentModelInstance.h"
#include "UnSup/Quality.h"

class COrDocumentModelGenerator;

class CDocumentModelGenerator {
public:
    // The most requests one generator answers.
    static constexpr int MaxRequests = 10000;

    CDocumentModelGenerator();
    virtual ~CDocumentModelGenerator() = default;
    CDocumentModelGenerator(const CDocumentModelGenerator&) = delete;
    CDocumentModelGenerator& operator=(const CDocumentModelGenerator&) = delete;

    // The priority most page models share: 512/1024.
    static CQuality DefaultPriority() { return CQuality::Level(512); }
    // Tie-break among siblings of equal bounds; the shared default unless a model says otherwise.
    virtual CQuality GetPriority() const { return DefaultPriority(); }

    // Copies the context, keeps the parent (may be null) and initialises, once; a
    // second call, or a call on a stopped generator, does nothing.
    void InitOnce(const CDocumentModelContext& context, COrDocumentModelGenerator* parent);
    // 0 when stopped, 1024 before initialisation, else the generator's bound.
    CQuality CurrentUpperBound() const;
    // Not stopped and the bound strictly above the threshold. Internal error before
    // initialisation.
    bool CanGenerate() const;
    // The next proposal, or null when the generator cannot beat the threshold.
    // Internal errors before initialisation and on the 10,001st call.
    CDocumentModelInstancePtr GetNextInstance();
    // Stops the generator; answers whether it was stopped before.
    bool Stop();
    // Asks the parent to stop every other child.
    void StopSiblings();
    // The extraction resolution of the context store's objects.
    int GetResolution() const;

    int GetId() const { return id; }
    const CDocumentModelContext& Context() const { return context; }
    CDocumentModelContext& Context() { return context; }
    bool IsStopped() const { return stopped; }
    bool IsInitialized() const { return initialized; }
    COrDocumentModelGenerator* GetParent() const { return parent; }
    CQuality GetThreshold() const { return threshold; }
    void SetThreshold(CQuality value) { threshold = value; }

protected:
    // Called once from InitOnce after the context was copied; a model that cannot
    // apply calls Stop here.
    virtual void Initialize() = 0;
    virtual CDocumentModelInstancePtr GenerateNextInstance() = 0;
    virtual CQuality GetQualityUpperBound() const = 0;

private:
    int id;
    bool stopped = false;
    bool initialized = false;
    CDocumentModelContext context;
    COrDocumentModelGenerator* parent = nullptr;
    int callCount = 0;
    CQuality threshold = CQuality::Minimum;
};

// The shared answers of a page model that limits itself by stopping after its
// proposals rather than by its bound: nothing to prepare and the bound Max.
class CSelfLimitingDocumentModelGenerator : public CDocumentModelGenerator {
protected:
    void Initialize() override {}
    CQuality GetQualityUpperBound() const override { return CQuality::Maximum; }
};
