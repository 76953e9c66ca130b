#pragma once

// The shadow analysis of one page region: the page objects it considers, one small
// record per object (what the analysis modes decided about it and on which page
// sides it belongs to a shadow band), and the unshaded rectangle each mode found.
// The side-shadow page model owns the description; the shadow expert writes it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Export/RectangularArea.h"
#include "UnSup/Quality.h"

// What the analysis modes decided about an object.
enum TShadowObjectFlag : std::uint32_t {
    SOF_TextKernel = 0x01,
    SOF_InsideKernelExpansion = 0x02,
    SOF_InsideNoiseRemoval = 0x04,
    SOF_OutsideKernelExpansion = 0x08,
    SOF_OutsideNoiseRemoval = 0x10,
    SOF_OutsideBase = 0x20
};

// The analysis modes and the rectangle variant each of them stores.
enum TShadowAnalysisMode { SAM_Base = 0, SAM_NoiseRemoval = 1, SAM_KernelExpansion = 2 };

// Page sides, as indexes of the side bytes.
enum TShadowSide { SS_Left = 0, SS_Top = 1, SS_Right = 2, SS_Bottom = 3 };

struct CShadowObjectInfo {
    std::int32_t Flags = 0;
    // Non-zero when the object belongs to the shadow band of that side.
    std::uint8_t Sides[4] = {0, 0, 0, 0};

    bool HasSide() const { return Sides[0] != 0 || Sides[1] != 0 || Sides[2] != 0 || Sides[3] != 0; }
};

class CShadowDescription {
public:
    // Empty: no objects, no records, no mode run, all three rectangles 0.
    CShadowDescription();
    CShadowDescription(const CShadowDescription&) = delete;
    CShadowDescription& operator=(const CShadowDescription&) = delete;
    // Deletes the cut pieces and the records, never a page object.
    ~CShadowDescription();

    // The page objects of the analysed region (borrowed), filled by the expert.
    OxObj::CArray<CImageObject*>& Objects() { return objects; }
    const OxObj::CArray<CImageObject*>& Objects() const { return objects; }
    // The pieces the base mode cut objects into (owned).
    const OxObj::CArray<CImageObject*>& CutObjects() const { return cutObjects; }

    // One zeroed record per object of Objects(); an object listed twice keeps the
    // record of its last occurrence. Internal errors "ShadowDescription" 36 when the
    // objects are registered already, 38 when records exist.
    void RegisterObjects();
    // Takes ownership of a cut piece and gives it a zeroed record.
    void AddCutObject(CImageObject* piece);

    bool IsRegistered(const CImageObject* object) const;
    // The object's record; internal error "Map" for an object without one.
    CShadowObjectInfo* Lookup(const CImageObject* object) const;
    // Reads and writes side bytes; internal errors "ShadowExpert" 89 (read) and 68
    // (write) for a side outside 0..3.
    static bool HasSideMark(const CShadowObjectInfo& info, int side);
    static void SetSideMark(CShadowObjectInfo& info, int side, bool value);

    // Whether the object counts as inside / outside the unshaded rectangle of the
    // mode: from its record for the ordinary kinds (0 to 7), from its rectangle for
    // gradient and white separators and legacy objects. Internal errors
    // "ShadowDescription" 122 / 86 for another mode (answering false).
    bool IsInside(const CImageObject* object, int mode) const;
    bool IsOutside(const CImageObject* object, int mode) const;
    // How strongly the object belongs to the shadow for the mode's rectangle: the
    // maximum for wholly shadow, the minimum for wholly unshaded, else the share of
    // its area outside the rectangle. Internal error "ShadowDescription" 139 for null.
    CQuality GetSideQuality(const CImageObject* object, int mode) const;
    // The share of the object's area that lies outside the rectangle.
    static CQuality GetOutsideAreaQuality(const CImageObject* object, const CRectangularArea& rect);

    // The unshaded rectangle of a mode; 0 until the mode stores it.
    CRectangularArea unshadedRects[3];
    bool isBaseDone = false;
    bool isNoiseRemovalDone = false;
    bool isKernelExpansionDone = false;
    bool areObjectsRegistered = false;

private:
    OxObj::CArray<CImageObject*> cutObjects;
    std::unordered_map<const CImageObject*, CShadowObjectInfo*> infoByObject;
    std::vector<std::unique_ptr<CShadowObjectInfo>> infos;
    OxObj::CArray<CImageObject*> objects;

    CShadowObjectInfo* NewInfo(const CImageObject* object);
};

// The kinds the description answers about from their records (0 to 7).
inline bool IsOrdinaryShadowKind(const CImageObject& object) { return object.Kind() < IOK_GradientSeparator; }
