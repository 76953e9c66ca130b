// The main window's batch view as the task processor attaches it.
#pragma once

#include "OxObj/Object.h"

// The view attached to the batch that follows the current page.
class IBatchView : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual OxObj::IObject* AttachBatch(OxObj::IObject* batch) = 0; // 4: the answer goes back to the caller
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual void Reserved8() = 0;
    virtual void Reserved9() = 0;
    virtual void Update() = 0; // 10
    virtual void Reserved11() = 0;
    virtual void Reserved12() = 0;
    virtual void Reserved13() = 0;
    virtual void Reserved14() = 0;
    virtual void Reserved15() = 0;
    virtual void Reserved16() = 0;
    virtual void Reserved17() = 0;
    virtual void Reserved18() = 0;
    virtual void Reserved19() = 0;
    virtual void Reserved20() = 0;
    virtual void SetPage(OxObj::IObject* page) = 0; // 21
};
