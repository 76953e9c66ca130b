// Group boxes as the dialog templates assume them: the title sits on the
// frame's top line, which runs at the middle of the title's height, so that a
// control placed one text height below the box's top is inside the frame.
// Qt's styles put the title above the frame instead, and their frame line
// would cross the first row of controls.
//
// The style wraps the application's style and changes only how a group box
// without a check box is laid out and drawn: the frame is the wrapped style's
// own group-box frame, the title its own text drawing.
#pragma once

#include <QProxyStyle>

#include <map>

class QStyleOptionFrame;
class QStyleOptionGroupBox;

namespace Tesk::Detail {

class CGroupBoxStyle : public QProxyStyle {
public:
    // Wraps the style of that name (the default style when none has it).
    explicit CGroupBoxStyle(const QString& baseStyleName);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    QRect TitleRect(const QStyleOptionGroupBox& box) const;
    QRect FrameRect(const QStyleOptionGroupBox& box) const;
    // How far below the top of its rectangle the wrapped style draws a
    // group box's frame line, for a font height and a box with or without title.
    int FrameLineOffset(const QStyleOptionFrame& frame, const QWidget* widget) const;

    mutable std::map<int, int> m_frameLineOffsets;
};

// The group-box style that wraps the application's current style; it lives
// as long as the application.
QStyle* GroupBoxStyle();

} // namespace Tesk::Detail
