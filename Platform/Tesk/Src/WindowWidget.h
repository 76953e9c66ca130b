// The widget behind every top-level window and dialog of the library: its
// close button and keys become the window's messages.
#pragma once

#include "Tesk/WinUser.h"

#include "Controls/DialogUnits.h"

#include <QTimer>
#include <QWidget>

namespace Tesk::Detail {

class CWindowWidget : public QWidget {
public:
    CWindowWidget(QWidget* parent, Qt::WindowFlags flags, bool isDialog);

    bool IsDialog() const { return m_isDialog; }
    // Smallest size of a resizable dialog (zero: none).
    void SetMinimumTrack(SIZE size);
    // The units the dialog's controls were placed in.
    void SetDialogUnits(const CDialogUnits& units) { m_units = units; }
    const CDialogUnits& GetDialogUnits() const { return m_units; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A move or size of the window: WM_WINDOWPOSCHANGED, and for one the
    // window system made, the size-move loop's start or its going on.
    void PositionChanged(bool fromWindowSystem);
    void EndSizeMove();

    bool m_isDialog;
    bool m_inSizeMove = false;
    QTimer m_sizeMoveEnd;
    CDialogUnits m_units;
};

} // namespace Tesk::Detail
