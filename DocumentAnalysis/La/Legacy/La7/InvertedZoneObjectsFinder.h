#pragma once

// Finds the dark zones of a binary page image on which text is printed light on
// dark (headings and labels on black bars) and the objects inside them. It extracts
// the image's connected components as old image objects, builds words and lines from
// them with the legacy builders, keeps the wide dark lines as candidates, grows a
// dark zone around each candidate over a cleaned copy of the image, groups and rates
// the zones and finally moves the components that the surviving zones cover into its
// objects list. Everything it finds carries class bit 23 (inverted).

#include <vector>

#include "OxObj/Object.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/RectStack.h"
#include "Core/RunLength/RLEImageBody.h"
#include "UnSup/Quality.h"

// The lengths and areas of the finder at a resolution r (nearest: halves away from zero).
struct CInvertedZoneConstants {
    // A component is noise when neither side exceeds this (r / 60).
    int noiseSize;
    // Thickness of the strips by which zones grow and candidates are tested (r / 30).
    int strip;
    // Height of the bands into which a zone is cut (10 points).
    int band;
    // Runs of at most this length are dropped from the cleaned image (r / 150).
    int shortRun;
    // Gaps of at most this length are closed in the cleaned image (r / 30).
    int smallGap;
    // Range of the rising quality of a zone group's area (r^2 x 6/100 to r^2 / 7).
    int minimumZoneArea;
    int maximumZoneArea;

    explicit CInvertedZoneConstants(int resolution);
};

class CInvertedZoneObjectsFinder {
public:
    // The image is shared, not copied; resolution in dots per inch.
    CInvertedZoneObjectsFinder(const OxObj::CPtr<CRLEImageBody>& image, int resolution);
    CInvertedZoneObjectsFinder(const CInvertedZoneObjectsFinder&) = delete;
    CInvertedZoneObjectsFinder& operator=(const CInvertedZoneObjectsFinder&) = delete;

    // Runs every step inside a legacy context at the finder's resolution and fills the
    // objects and zones lists. The components are classified with the general
    // classifier of old objects (the older general kind of the simple-object classifier).
    void Run();

    // The components inside the zones.
    CImageObjectList& Objects() { return objects; }
    // One object per rectangle of every accepted zone, sorted by top, then left.
    CImageObjectList& Zones() { return zones; }
    // The dark candidates that passed every test.
    const CImageObjectList& Candidates() const { return candidates; }
    // The cleaned copy of the image; null when there was no candidate.
    const OxObj::CPtr<CRLEImageBody>& CleanedImage() const { return cleanedImage; }

    // The quality of a zone group: its area, the total area and the largest width of
    // its candidates and the number of noise objects in it, at the resolution.
    static CQuality GroupQuality(int resolution, int area, int candidateArea, int widestCandidate, int noiseCount);
    // Groups at or below one half of the quality scale are deleted.
    static bool IsGroupKept(CQuality quality);

private:
    CImageObjectList objects;
    CImageObjectList zones;
    CImageObjectList rawComponents;
    OxObj::CPtr<CRLEImageBody> image;
    int resolution;
    CImageObjectList components;
    CImageObjectList noise;
    CImageObjectList candidates;
    OxObj::CPtr<CRLEImageBody> cleanedImage;
    std::vector<CRectStack> zoneGroups;

    void ExtractComponents(const CInvertedZoneConstants& constants);
    void FindCandidates(const CInvertedZoneConstants& constants);
    bool IsWide(const COldImageObject& candidate) const;
    bool IsDark(const COldImageObject& candidate, const CInvertedZoneConstants& constants) const;
    void CleanImage(const CInvertedZoneConstants& constants);
    void GrowZones(const CInvertedZoneConstants& constants);
    void RateGroups(const CInvertedZoneConstants& constants);
    void CollectObjects();
};
