// The main window's page view as the recognition follows it.
#pragma once

#include "OxObj/Object.h"

// The same view as the recognition follows it.
class IOverView : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void OnPageAreaChanged(int first, int second) = 0; // 2
    virtual bool OnPageFinished() = 0;                         // 3
};
