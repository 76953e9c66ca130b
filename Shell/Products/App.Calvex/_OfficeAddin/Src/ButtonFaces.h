// The faces of the add-ins' toolbar buttons, drawn from the program's own
// icons in the order of the buttons' image indexes: convert (the program's
// icon), create, append and e-mail. A face goes to a button's "Picture" as
// a picture object of its pixels (Office::IID_PictureDisp).
#pragma once

#include <QImage>

#include <vector>

#include "Com/Com.h"

class CButtonFaces {
public:
    // The side of a face in pixels: the small buttons of the office toolbars.
    static constexpr int FaceSide = 16;

    // Draws the faces (the window library's application is made when the
    // office program has none).
    CButtonFaces();

    int Count() const { return static_cast<int>(faces.size()); }
    // The picture object of the face; null for an index outside the faces.
    Com::CComPtr<IDispatch> Picture(int index) const;
    // The icon name a face is drawn from; empty outside the faces.
    static const char* IconName(int index);

private:
    std::vector<QImage> faces;
};
