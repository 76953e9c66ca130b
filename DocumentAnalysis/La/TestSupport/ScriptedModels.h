#pragma once

// Page models with scripted proposals for the tests of the model search: an instance
// of a fixed quality and a generator that proposes instances of listed qualities in
// turn, promising the next one as its bound.

#include <deque>
#include <string>
#include <vector>

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "OxObj/Geometry.h"

class CScriptedInstance : public CDocumentModelInstance {
public:
    CScriptedInstance(CImagesAndObjectsStore* store, int quality, std::string name = "")
        : CDocumentModelInstance(Rgn::CRegion(OxObj::CRect(0, 0, 100, 100)), store), Name(std::move(name)),
          quality(quality) {}
    // Changes what a later first computation would answer.
    void SetScriptedQuality(int value) { quality = value; }
    int QualityComputations = 0;
    std::string Name;

protected:
    CQuality CalculateQuality() override {
        QualityComputations++;
        return CQuality(quality);
    }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return new CDocumentAnalysisResult(); }
    Rgn::CRegion GetObjectsRegion() override { return Region(); }

private:
    int quality;
};

class CScriptedGenerator : public CDocumentModelGenerator {
public:
    CScriptedGenerator(CImagesAndObjectsStore* store, std::vector<int> qualities, std::string name = "",
                       int priority = 512)
        : store(store), qualities(qualities.begin(), qualities.end()), name(std::move(name)), priority(priority) {}

    CQuality GetPriority() const override { return CQuality(priority); }
    // The names of the instances handed out, in order, across all scripted generators.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    int Requests = 0;
    bool StopSiblingsOnFirst = false;

protected:
    void Initialize() override {}
    CDocumentModelInstancePtr GenerateNextInstance() override {
        Requests++;
        if (qualities.empty()) {
            Stop();
            return CDocumentModelInstancePtr();
        }
        const int quality = qualities.front();
        qualities.pop_front();
        Log().push_back(name);
        if (StopSiblingsOnFirst) {
            StopSiblings();
        }
        return new CScriptedInstance(store, quality, name);
    }
    CQuality GetQualityUpperBound() const override { return qualities.empty() ? 0 : qualities.front(); }

private:
    CImagesAndObjectsStore* store;
    std::deque<int> qualities;
    std::string name;
    int priority;
};

// A reading with set measures, objects region and found blocks (the test adds them).
class CScriptedReading : public CScriptedInstance {
public:
    CScriptedReading(CImagesAndObjectsStore* store, int quality, int textHeight, int lineSpan,
                     const OxObj::CRect& objects = OxObj::CRect(0, 0, 100, 100))
        : CScriptedInstance(store, quality), textHeight(textHeight), lineSpan(lineSpan), objects(objects) {}
    int GetTextHeight() const override { return textHeight; }
    int GetLineSpan() const override { return lineSpan; }
    OxObj::CPtr<CDocumentAnalysisResult> Blocks = new CDocumentAnalysisResult();

protected:
    Rgn::CRegion GetObjectsRegion() override { return objects.IsEmpty() ? Rgn::CRegion() : Rgn::CRegion(objects); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return Blocks; }

private:
    int textHeight;
    int lineSpan;
    OxObj::CRect objects;
};

// A reading of a part of the page: its region, text height and objects region are set.
class CScriptedPartReading : public CScriptedReading {
public:
    CScriptedPartReading(CImagesAndObjectsStore* store, const OxObj::CRect& region, int textHeight)
        : CScriptedPartReading(store, region, textHeight, region) {}
    CScriptedPartReading(CImagesAndObjectsStore* store, const OxObj::CRect& region, int textHeight,
                         const OxObj::CRect& objects)
        : CScriptedReading(store, 700, textHeight, 20, objects), region(region) {}
    Rgn::CRegion GetRegion() const override { return region; }

private:
    Rgn::CRegion region;
};

// A reading of the page without its shaded margin around the inner reading, which
// gives its blocks, objects and text height.
class CScriptedShadow : public CShadowDocumentModelInstance {
public:
    CScriptedShadow(CImagesAndObjectsStore* store, CDocumentModelInstance* inner)
        : CShadowDocumentModelInstance(Rgn::CRegion(OxObj::CRect(0, 0, 100, 100)), store), inner(inner) {}
    CDocumentModelInstance* GetInner() const override { return inner.Get(); }
    int GetTextHeight() const override { return inner->GetTextHeight(); }

protected:
    CQuality CalculateQuality() override { return CQuality(700); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return inner->GetResult(); }
    Rgn::CRegion GetObjectsRegion() override { return inner->ObjectsRegion(); }

private:
    CDocumentModelInstancePtr inner;
};
