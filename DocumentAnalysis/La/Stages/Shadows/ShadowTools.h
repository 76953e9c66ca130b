#pragma once

// The small object tests and rectangle helpers that the shadow expert and its text
// kernel extraction share.

#include <vector>

#include "Core/Objects/ImageObject.h"
#include "Export/RectangularArea.h"
#include "UnSup/Quality.h"

// Image-object flag 0x1: a light object found on a dark ground.
constexpr std::uint32_t ImageObjectLightOnDarkFlag = 0x1;

inline bool IsLightOnDark(const CImageObject& object) { return (object.Flags() & ImageObjectLightOnDarkFlag) != 0; }
inline bool IsBlackOrDottedSeparator(const CImageObject& object) {
    return object.Kind() == IOK_BlackSeparator || object.Kind() == IOK_DottedSeparator;
}

// The class (text) quality of a word object; the minimum for other objects.
CQuality ShadowClassQuality(const CImageObject& object);
// The mask quality of a word object; the minimum for other objects.
CQuality ShadowMaskQuality(const CImageObject& object);

// Text: a word object; of kind 3 when its class quality exceeds the region level, of
// the other kinds when it reaches the threshold and its larger side the size. The
// side marking takes the region level 384 (IsTextObject), the kernel profiles 501
// (IsGoodTextObject).
bool IsWordText(const CImageObject& object, int qualityThreshold, int minimumSize, int regionLevel);
inline bool IsTextObject(const CImageObject& object, int qualityThreshold, int minimumSize) {
    return IsWordText(object, qualityThreshold, minimumSize, 384);
}
inline bool IsGoodTextObject(const CImageObject& object, int qualityThreshold, int minimumSize) {
    return IsWordText(object, qualityThreshold, minimumSize, 501);
}
// A kind-3 word object with at least two sides strictly inside the rectangle and more
// than a third of its area inside it.
bool IsPictureInKernel(const CRectangularArea& rect, const CImageObject& object);
// The same, or a kind-3 object lying horizontally within the rectangle with more
// than a sixth of its area inside it.
bool IsPictureInKernelLoose(const CRectangularArea& rect, const CImageObject& object);
// The side of the kernel (0 left, 1 top, 2 right, 3 bottom) on which the rectangle
// lies farthest out; 4 when it overlaps the kernel's extent in both directions.
int GetSideOfKernel(const CRectangularArea& rect, const CRectangularArea& kernel);
// The bounds of the object's part inside the rectangle (of its region for a shape
// that is no rectangle).
CRectangularArea GetClippedObjectBounds(const CImageObject& object, const CRectangularArea& rect);

// inner lies within outer (edges may touch).
bool IsRectWithin(const CRectangularArea& inner, const CRectangularArea& outer);
// The common part; (0, 0, 0, 0) when either is empty or they do not overlap.
CRectangularArea IntersectRects(const CRectangularArea& a, const CRectangularArea& b);
// The bounding rectangle; an empty operand yields the other, two give (0, 0, 0, 0).
CRectangularArea UniteRects(const CRectangularArea& a, const CRectangularArea& b);
// A product rounded to the nearest integer, halves away from zero.
int RoundHalfAwayFromZero(double value);

// A coverage profile over the positions [origin, origin + length) of one axis, built
// as a difference array: each object adds its weight over its extent, clipped into
// the range, and the running sums give the profile.
class CCoverageProfile {
public:
    CCoverageProfile(int origin, int length);
    // Adds the weight over [from, to) of the axis.
    void Add(int from, int to, int weight);
    std::vector<int> Values() const;

private:
    int origin;
    std::vector<int> steps;
};
