#include "Controls/GroupBoxStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <map>

namespace Tesk::Detail {

namespace {

// Pixels from the frame's left (or right) edge to the gap in its top line:
// the line's rounded corner stays whole.
constexpr int titleIndent = 6;
// Pixels of free line on each side of the title.
constexpr int titleGap = 2;
// The picture a style's frame is measured in: wide enough for its corners,
// tall enough for any title space it leaves above the line.
constexpr int probeWidth = 32;
constexpr int probeTextHeights = 4;

// Group boxes with a check box in the title keep the wrapped style's layout.
const QStyleOptionGroupBox* PlainGroupBox(QStyle::ComplexControl control, const QStyleOptionComplex* option) {
    if (control != QStyle::CC_GroupBox) {
        return nullptr;
    }
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    return box != nullptr && (box->subControls & QStyle::SC_GroupBoxCheckBox) == 0 ? box : nullptr;
}

} // namespace

CGroupBoxStyle::CGroupBoxStyle(const QString& baseStyleName) : QProxyStyle(QStyleFactory::create(baseStyleName)) {}

QRect CGroupBoxStyle::TitleRect(const QStyleOptionGroupBox& box) const {
    const QRect& whole = box.rect;
    if (box.text.isEmpty()) {
        return QRect(whole.left() + titleIndent, whole.top(), 0, box.fontMetrics.height());
    }
    const int room = std::max(0, whole.width() - 2 * titleIndent);
    const int width = std::min(room, box.fontMetrics.size(Qt::TextShowMnemonic, box.text).width() + 2 * titleGap);
    int left = whole.left() + titleIndent;
    switch (box.textAlignment & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        left = whole.left() + (whole.width() - width) / 2;
        break;
    case Qt::AlignRight:
        left = whole.right() + 1 - titleIndent - width;
        break;
    default:
        break;
    }
    return visualRect(box.direction, whole, QRect(left, whole.top(), width, box.fontMetrics.height()));
}

QRect CGroupBoxStyle::FrameRect(const QStyleOptionGroupBox& box) const {
    QRect frame = box.rect;
    frame.setTop(box.rect.top() + box.fontMetrics.height() / 2);
    return frame;
}

int CGroupBoxStyle::FrameLineOffset(const QStyleOptionFrame& frame, const QWidget* widget) const {
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const bool titled = box == nullptr || !box->title().isEmpty();
    const int key = frame.fontMetrics.height() * 2 + (titled ? 1 : 0);
    const auto known = m_frameLineOffsets.find(key);
    if (known != m_frameLineOffsets.end()) {
        return known->second;
    }
    // The frame drawn into a clear picture: its first row that is not clear.
    QImage probe(probeWidth, probeTextHeights * frame.fontMetrics.height() + probeWidth,
                 QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QStyleOptionFrame probeFrame = frame;
        probeFrame.rect = probe.rect();
        QPainter painter(&probe);
        baseStyle()->drawPrimitive(PE_FrameGroupBox, &probeFrame, &painter, widget);
    }
    int offset = 0;
    for (int row = 0; row < probe.height(); ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(probe.constScanLine(row));
        if (std::any_of(pixels, pixels + probe.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
            offset = row;
            break;
        }
    }
    m_frameLineOffsets[key] = offset;
    return offset;
}

QRect CGroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                     const QWidget* widget) const {
    const QStyleOptionGroupBox* box = PlainGroupBox(control, option);
    if (box == nullptr) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    switch (subControl) {
    case SC_GroupBoxFrame:
        return FrameRect(*box);
    case SC_GroupBoxLabel:
        return TitleRect(*box);
    case SC_GroupBoxContents: {
        const int margin = box->lineWidth + titleGap;
        QRect contents = FrameRect(*box).adjusted(margin, 0, -margin, -margin);
        contents.setTop(box->rect.top() + box->fontMetrics.height());
        return contents;
    }
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void CGroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const QStyleOptionGroupBox* box = PlainGroupBox(control, option);
    if (box == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect title = TitleRect(*box);
    if ((box->subControls & SC_GroupBoxFrame) != 0) {
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(*box);
        frame.features = box->features;
        frame.lineWidth = box->lineWidth;
        frame.midLineWidth = box->midLineWidth;
        // Styles draw their frame some way below the rectangle they are given
        // (where their own title would end): the rectangle is raised by that much.
        frame.rect = FrameRect(*box);
        frame.rect.setTop(frame.rect.top() - FrameLineOffset(frame, widget));
        painter->save();
        // The line stops on both sides of the title.
        QRegion line(box->rect);
        if (!box->text.isEmpty()) {
            line -= title;
        }
        painter->setClipRegion(line, Qt::IntersectClip);
        baseStyle()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
        painter->restore();
    }
    if ((box->subControls & SC_GroupBoxLabel) != 0 && !box->text.isEmpty()) {
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (styleHint(SH_UnderlineShortcut, box, widget) == 0) {
            flags |= Qt::TextHideMnemonic;
        }
        const QRect text = title.adjusted(titleGap, 0, -titleGap, 0);
        const QString shown =
                box->fontMetrics.elidedText(box->text, Qt::ElideRight, text.width(), Qt::TextShowMnemonic);
        drawItemText(painter, text, flags, box->palette, (box->state & State_Enabled) != 0, shown,
                     QPalette::WindowText);
    }
}

int CGroupBoxStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    if (hint == SH_GroupBox_TextLabelVerticalAlignment) {
        return Qt::AlignVCenter;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QStyle* GroupBoxStyle() {
    // One wrapper per application style; a box made after the program
    // switched styles wraps the new one, earlier boxes keep theirs.
    static std::map<QString, QPointer<CGroupBoxStyle>> styles;
    const QString name = QApplication::style()->name();
    QPointer<CGroupBoxStyle>& style = styles[name];
    if (style == nullptr) {
        style = new CGroupBoxStyle(name);
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace Tesk::Detail
