// A zoom of a page view: a percentage (kind 0) or a fit to the view's width
// (1), height (2) or whole page (3). Created by its registered name.
#pragma once

#include "OxObj/Object.h"

namespace OxbelUI {

enum TScaleKind { SK_Percent = 0, SK_FitWidth = 1, SK_FitHeight = 2, SK_FitPage = 3 };

class IScale : public virtual OxObj::IObject {
public:
    // Takes kind and value of the other scale.
    virtual void CopyFrom(const IScale& other) = 0;
    virtual void Set(int kind, int value) = 0;
    virtual int GetKind() const = 0;
    virtual void SetKind(int kind) = 0;
    // The percentage of a kind-0 scale (kept, but not used, for the fits).
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
    // Same kind and, for percentages, the same value.
    virtual bool IsEqual(const IScale& other) const = 0;
};

// The registered name of the scale objects (spelled so by its users).
extern const WCHAR* const ScaleClassName;

} // namespace OxbelUI
