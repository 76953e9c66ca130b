// The widgets of owner-drawn controls and the control messages of pictures.
#pragma once

#include "Tesk/OwnerDraw.h"

#include "WindowRegistry.h"

#include <QPixmap>

class QComboBox;
class QPushButton;
class QRect;
class QStylePainter;

namespace Tesk::Detail {

// A push button that its owner draws (WM_DRAWITEM); drawn as a flat button
// when nobody answers.
QPushButton* MakeOwnerDrawnButton(QWidget* parent);
// The combo box's list items are measured and drawn by its owner.
void MakeComboOwnerDrawn(QComboBox* combo, bool variableHeight);
// Draws the selection field of an owner-drawn drop-down list through its
// owner; false when nobody answered.
bool DrawOwnerDrawnComboField(QComboBox* combo, QPainter& painter, const QRect& field);
// The control asks its window object for its cursor when the mouse enters it.
void WatchCursor(QWidget* control);
// WM_DRAWITEM and WM_MEASUREITEM passed back to the control they came from;
// 0 when its object did not answer.
LRESULT ReflectOwnerDraw(HWND parent, UINT message, LPARAM lParam);
// The picture and text messages of controls (BM_SETIMAGE, STM_SETIMAGE,
// BCM_SETIMAGELIST, WM_GETTEXT, owner-draw reflection); false for another message.
bool PictureControlProc(HWND window, CWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result);
// A picture of the resource modules scaled into the box (Controls.cpp).
QPixmap LoadResourcePicture(const std::u16string& name, DWORD style, const QSize& box);

} // namespace Tesk::Detail
