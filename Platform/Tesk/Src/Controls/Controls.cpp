/*
 * Carries out the messages and class methods of classic dialog controls on Qt widgets. A call
 * starts from a window handle, finds the widget behind it and casts it to the Qt class the
 * operation needs; when the cast fails, the call gives an error or empty value or does nothing.
 * Some class methods send a message that ControlProc answers while others work on the widget
 * directly, so a change of behaviour may be needed in both places. Style bits and the last text
 * set are kept in the window record, and item data and image numbers in item roles.
 */
#include "Tesk/Controls.h"

#include "Drawing/OwnerDrawWidgets.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/OwnerDraw.h"

#include "Controls/UpDownWidget.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QGridLayout>
#include <QPointer>
#include <QStyle>
#include <QAbstractItemView>

#include <map>

namespace Tesk {

namespace {

// Gives null when the window's widget is of another class, so callers test the result instead of
// checking the kind of control first.
template <class T>
T* ControlOf(HWND window) {
    return qobject_cast<T*>(Detail::WidgetOf(window));
}

Detail::CWindowRecord* RecordOf(HWND window) { return Detail::FindWindowRecord(window); }

// Item data of combo and list boxes and views lives in this role.
constexpr int ItemDataRole = Qt::UserRole + 1;

// Sorted boxes keep their strings in order (ordinal order of the texts).
int SortedPosition(const QStringList& items, const QString& text) {
    int position = 0;
    // Equal strings are passed over, so a duplicate goes after those already there: "Bee" added to
    // "ant", "bee" gets position 2. The box must already be in this order for the result to make
    // sense.
    while (position < items.size() && QString::compare(items[position], text, Qt::CaseInsensitive) <= 0) {
        ++position;
    }
    return position;
}

QStringList ComboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// A new string does not select itself: a box without a selection keeps none.
void InsertKeepingSelection(QComboBox* combo, int position, const QString& text) {
    // Read before the insertion, because QComboBox can make the first item put into an empty box
    // its current one.
    const bool noSelection = combo->currentIndex() < 0;
    combo->insertItem(position, text);
    if (noSelection) {
        combo->setCurrentIndex(-1);
    }
}

void SetProgressRange(QProgressBar* bar, int low, int high) {
    if (bar != nullptr) {
        // A high end below the low one collapses the range onto the low end: 10 to 5 becomes 10 to
        // 10.
        bar->setRange(low, std::max(low, high));
    }
}

// A bar in marquee mode keeps its style bit; the bar shows the busy animation.
void SetProgressMarquee(Detail::CWindowRecord& record, bool on) {
    auto* bar = qobject_cast<QProgressBar*>(record.Widget.data());
    if (bar == nullptr) {
        return;
    }
    if (on) {
        record.Style |= PBS_MARQUEE;
        // A range of 0 to 0 is what makes QProgressBar draw its busy animation. The earlier range
        // is lost here.
        bar->setRange(0, 0);
    } else {
        record.Style &= ~PBS_MARQUEE;
        // Leaving marquee mode sets 0 to 100 whatever the range was before, so a caller with
        // another range must set it again.
        bar->setRange(0, 100);
    }
}

// Reads two bytes, low one first, whatever the machine's byte order. The caller checks that both
// exist.
unsigned Read16(const unsigned char* data) { return data[0] | (data[1] << 8u); }

// The image of an icon group that suits a square of the given side best: the
// smallest one at least as large (else the largest), of the most colours.
int ChooseIconImage(const unsigned char* group, unsigned size, int side) {
    // The group starts with a 6-byte header whose second word is 1 for icons; anything else is
    // refused with -1.
    if (size < 6 || Read16(group + 2) != 1) {
        return -1;
    }
    // The count in the header is cut to the 14-byte entries that are really present: 48 bytes hold
    // (48 - 6) / 14 = 3 entries, even if the header claims 9.
    const unsigned count = std::min(Read16(group + 4), (size - 6) / 14);
    int chosen = -1;
    int chosenSide = 0;
    unsigned chosenDepth = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* entry = group + 6 + 14 * i;
        // The side is stored in one byte, in which 0 stands for 256.
        const int imageSide = entry[0] == 0 ? 256 : entry[0];
        const unsigned depth = Read16(entry + 6);
        // The first entry is taken as it comes, then better ones replace it. For a side of 32 and
        // images of 16, 48 and 32, 16 is taken first, 48 replaces it because it is large enough,
        // and 32 replaces 48 as the smaller fit. For a side of 64 none fits, so the largest, 48,
        // stays. Depth decides only between equal sides.
        bool better = chosen < 0;
        if (!better && imageSide != chosenSide) {
            const bool fits = imageSide >= side;
            const bool chosenFits = chosenSide >= side;
            better = fits != chosenFits ? fits : (fits ? imageSide < chosenSide : imageSide > chosenSide);
        } else if (!better) {
            better = depth > chosenDepth;
        }
        if (better) {
            // What is kept is the image's resource id from the entry, not its index in the group;
            // LoadStaticPicture looks the picture up by it.
            chosen = static_cast<int>(Read16(entry + 12));
            chosenSide = imageSide;
            chosenDepth = depth;
        }
    }
    return chosen;
}

// The picture an icon or bitmap static names ("#101" or a name), from the
// loaded resource modules, scaled into the control's box; empty when no
// module holds it.
QPixmap LoadStaticPicture(const std::u16string& name, DWORD style, const QSize& box) {
    unsigned size = 0;
    const void* data = nullptr;
    if ((style & SS_TYPEMASK) == SS_BITMAP) {
        data = FindModuleResource(RT_BITMAP, name, &size);
    } else if (const void* group = FindModuleResource(RT_GROUP_ICON, name, &size)) {
        // A group only lists its images, so an icon takes two lookups: the group gives an id such
        // as 3, and the resource "#3" holds the picture. The second lookup overwrites size, which
        // must be the picture's size by the time it is decoded.
        const int image =
                ChooseIconImage(static_cast<const unsigned char*>(group), size, std::min(box.width(), box.height()));
        data = image >= 0 ? FindModuleResource(RT_ICON, u"#" + QString::number(image).toStdU16String(), &size)
                          : nullptr;
    }
    QPixmap picture;
    if (data == nullptr || !picture.loadFromData(static_cast<const uchar*>(data), size)) {
        return QPixmap();
    }
    // Pictures are only ever shrunk, keeping their proportions: 64 by 32 in a 32 by 32 box becomes
    // 32 by 16, while a 16 by 16 picture stays as it is. An empty box means no scaling.
    if (!box.isEmpty() && (picture.width() > box.width() || picture.height() > box.height())) {
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

// The balloons shown under edit controls, by edit.
std::map<HWND, QPointer<QFrame>>& EditBalloons() {
    // A balloon is a child of the edit's top-level window and may be deleted along with it. The
    // QPointer then reads as null instead of dangling.
    static std::map<HWND, QPointer<QFrame>> balloons;
    return balloons;
}

void HideEditBalloon(HWND edit) {
    auto& balloons = EditBalloons();
    auto it = balloons.find(edit);
    if (it == balloons.end()) {
        return;
    }
    if (QFrame* balloon = it->second.data()) {
        balloon->hide();
        // deleteLater keeps the frame alive until control returns to the event loop, so hiding it
        // from within one of its own events does not free it in mid-call. The map entry goes at
        // once.
        balloon->deleteLater();
    }
    balloons.erase(it);
}

// A balloon under the edit, inside the edit's window so that it shows over
// the controls below the edit: a bold title with its icon, then the text.
bool ShowEditBalloon(HWND edit, QWidget* widget, const EDITBALLOONTIP* tip) {
    if (tip == nullptr || widget == nullptr) {
        return false;
    }
    // An edit has at most one balloon, so the old one is removed before a new one takes its place
    // in the map.
    HideEditBalloon(edit);
    QWidget* host = widget->window();
    auto* balloon = new QFrame(host);
    balloon->setObjectName(QStringLiteral("EditBalloon"));
    balloon->setFrameStyle(QFrame::Box | QFrame::Plain);
    balloon->setAutoFillBackground(true);
    QPalette palette = balloon->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    balloon->setPalette(palette);
    auto* layout = new QGridLayout(balloon);
    layout->setContentsMargins(6, 4, 6, 4);
    // SP_CustomBase serves as the mark for no icon. The title and text stay in column 1 either
    // way.
    QStyle::StandardPixmap iconKind = QStyle::SP_CustomBase;
    switch (tip->ttiIcon) {
    case TTI_INFO:
        iconKind = QStyle::SP_MessageBoxInformation;
        break;
    case TTI_WARNING:
        iconKind = QStyle::SP_MessageBoxWarning;
        break;
    case TTI_ERROR:
        iconKind = QStyle::SP_MessageBoxCritical;
        break;
    default:
        break;
    }
    if (iconKind != QStyle::SP_CustomBase) {
        auto* icon = new QLabel(balloon);
        icon->setPixmap(balloon->style()->standardIcon(iconKind).pixmap(16, 16));
        layout->addWidget(icon, 0, 0, Qt::AlignTop);
    }
    auto* title = new QLabel(Detail::ToQString(tip->pszTitle != nullptr ? tip->pszTitle : u""), balloon);
    title->setObjectName(QStringLiteral("BalloonTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title, 0, 1);
    auto* text = new QLabel(Detail::ToQString(tip->pszText != nullptr ? tip->pszText : u""), balloon);
    text->setObjectName(QStringLiteral("BalloonText"));
    text->setWordWrap(true);
    layout->addWidget(text, 1, 1);
    // The placement below uses the balloon's width and height, so it must have its final size by
    // now.
    balloon->adjustSize();
    // Under the edit, moved left as far as needed to show whole in the
    // window; above it when the window ends below the edit (a box on the
    // window's bottom edge).
    const QPoint below = widget->mapTo(host, QPoint(0, widget->height()));
    // Take an edit 20 high that ends at y 190 in a window 200 high, and a balloon 50 high. Below
    // it would reach 240, so it goes above, at 190 - 20 - 50 = 120. If that were negative it would
    // go below after all, even though it is cut off there.
    const int above = below.y() - widget->height() - balloon->height();
    const bool fitsBelow = below.y() + balloon->height() <= host->height() || above < 0;
    // In a window 300 wide, a balloon 120 wide under an edit at x 250 moves left to 180. One wider
    // than the window starts at 0, so that its beginning shows.
    balloon->move(std::max(0, std::min(below.x(), host->width() - balloon->width())), fitsBelow ? below.y() : above);
    balloon->raise();
    balloon->show();
    // Destroying the edit takes its balloon along. The balloon is the connection's context, so the
    // connection ends when the balloon itself is destroyed.
    QObject::connect(widget, &QObject::destroyed, balloon, [edit] { HideEditBalloon(edit); });
    EditBalloons()[edit] = balloon;
    return true;
}

} // namespace

// Gives null for a balloon that was not shown, has been deleted or is hidden at the moment, for
// example because its window is.
QWidget* GetEditBalloon(HWND edit) {
    auto it = EditBalloons().find(edit);
    return it != EditBalloons().end() && it->second != nullptr && it->second->isVisible() ? it->second.data() : nullptr;
}

namespace Detail {

QPixmap LoadResourcePicture(const std::u16string& name, DWORD style, const QSize& box) {
    return LoadStaticPicture(name, style, box);
}

// Edits and combo boxes are asked directly, since the user may have changed them after the last
// WriteWindowText. Other child controls answer from the record, which holds the text as it was
// set, with its & marks. The record must have a live widget.
std::u16string ReadWindowText(CWindowRecord& record) {
    QWidget* widget = record.Widget.data();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        return FromQString(line->text());
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        return FromQString(plain->toPlainText());
    }
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        return FromQString(rich->toPlainText());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return FromQString(combo->currentText());
    }
    if (widget->isWindow()) {
        return FromQString(widget->windowTitle());
    }
    return record.Text;
}

void WriteWindowText(CWindowRecord& record, const std::u16string& text) {
    // Stored first and for every kind of control, because ReadWindowText falls back on it for
    // labels, buttons, group boxes and the like.
    record.Text = text;
    QWidget* widget = record.Widget.data();
    // The bit counts only for text statics; the same bit of the style may mean something else for
    // another kind of control.
    const bool noPrefix = (record.Kind == CK_Text) && (record.Style & SS_NOPREFIX) != 0;
    if (widget->isWindow()) {
        widget->setWindowTitle(ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (record.Kind == CK_Text) {
            QString shown =
                    noPrefix ? ToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&")) : ToQString(text);
            label->setText(label->buddy() != nullptr || noPrefix ? shown : DisplayText(text, false));
        } else if (record.Kind == CK_Icon) {
            // For an icon static the text is the name of a resource, so setting the text changes
            // the picture. The label's present size is the box the picture is fitted into.
            label->setPixmap(LoadStaticPicture(text, record.Style, label->size()));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQString(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(ToQString(text));
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(ToQString(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        // Edit controls take CR LF line ends.
        plain->setPlainText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        rich->setPlainText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->isEditable()) {
        // Only an editable combo box takes the text. In a plain drop-down list the selection stays
        // as it is.
        combo->setEditText(ToQString(text));
    }
}

namespace {

// A top-level window's big and small icon, each kept beside the other in its window icon.
LRESULT SetWindowIconOf(QWidget* widget, WPARAM which, HICON icon) {
    if (widget == nullptr || !widget->isWindow()) {
        return 0;
    }
    const char* property = which == ICON_BIG ? "teskIconBig" : "teskIconSmall";
    // A null icon stores an invalid QVariant, which removes the property, so this size drops out
    // of the combined icon.
    widget->setProperty(property, icon != nullptr ? QVariant(Tesk::GetIconImage(icon)) : QVariant());
    QIcon combined;
    // The window icon is built afresh from both properties; setting just the new image would lose
    // the other size.
    for (const char* kept : {"teskIconBig", "teskIconSmall"}) {
        const QImage image = widget->property(kept).value<QImage>();
        if (!image.isNull()) {
            combined.addPixmap(QPixmap::fromImage(image));
        }
    }
    widget->setWindowIcon(combined);
    return 0;
}

} // namespace

// Answers the messages of every kind of control in one switch. Each case casts the widget to the
// class it needs, and a message sent to the wrong kind of control mostly falls through to an
// answer of 0, or CB_ERR for the dropped width.
LRESULT ControlProc(HWND window, CWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = record.Widget.data();
    // Picture controls get the message first. The switch below is reached only when
    // PictureControlProc returns false.
    if (LRESULT answer = 0; PictureControlProc(window, record, message, wParam, lParam, answer)) {
        return answer;
    }
    switch (message) {
    case WM_SETICON:
        return SetWindowIconOf(widget, wParam, reinterpret_cast<HICON>(lParam));
    case WM_SETTEXT:
        WriteWindowText(record,
                        lParam != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(lParam)) : std::u16string());
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Counted in UTF-16 units and without a terminator, so a character outside the basic plane
        // counts as two.
        return static_cast<LRESULT>(ReadWindowText(record).size());
    case BM_CLICK:
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isEnabled()) {
            button->click();
        }
        return 0;
    case BM_SETSTYLE: {
        const DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        // Only the type bits are replaced; the other style bits survive. WM_GETDLGCODE reads the
        // type back from here, so the record must change even when the widget is no push button.
        record.Style = (record.Style & ~BS_TYPEMASK) | type;
        if (auto* push = qobject_cast<QPushButton*>(widget);
            push != nullptr && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
            push->setDefault(type == BS_DEFPUSHBUTTON);
        }
        // The low word of lParam asks for a redraw.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0 && widget != nullptr) {
            widget->update();
        }
        return 0;
    }
    case WM_GETDLGCODE: {
        if (qobject_cast<QAbstractButton*>(widget) == nullptr) {
            return 0;
        }
        // The answer follows the style in the record and not the widget's own default flag, so it
        // agrees with the last BM_SETSTYLE. Buttons other than the two push types answer
        // DLGC_BUTTON alone.
        const DWORD type = record.Style & BS_TYPEMASK;
        return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                              : type == BS_PUSHBUTTON  ? DLGC_UNDEFPUSHBUTTON
                                                       : 0);
    }
    case BM_GETCHECK:
        // Check boxes are tested first because they are abstract buttons too, and the general
        // branch knows only two states.
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            return check->checkState() == Qt::Checked            ? BST_CHECKED
                   : check->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                 : BST_UNCHECKED;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        return 0;
    case BM_SETCHECK:
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                                 : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                               : Qt::Unchecked);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
            // A button without a check state ignores the message. A checkable one that is no check
            // box has no third state, so BST_INDETERMINATE unchecks it.
            button->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    case PBM_SETRANGE:
        if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            // The old range is packed into one value, minimum in the low word: 0 to 100 gives
            // 0x00640000. Bounds beyond 16 bits are cut here.
            const int previous = MAKELPARAM(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
            SetProgressRange(bar, LOWORD(static_cast<std::uintptr_t>(lParam)),
                             HIWORD(static_cast<std::uintptr_t>(lParam)));
            return previous;
        }
        return 0;
    case PBM_SETRANGE32:
        // Both bounds come at full width, so negative ones and those above 65535 arrive whole,
        // unlike with PBM_SETRANGE.
        SetProgressRange(qobject_cast<QProgressBar*>(widget), static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case PBM_SETPOS:
        if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            // A new QProgressBar has a value one below its minimum, meaning no progress yet.
            // Callers get the minimum instead: 0 and not -1 for a range from 0.
            const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
            // In marquee mode the range is 0 to 0 and no position applies, so the new one is
            // dropped; the previous value is still returned.
            if ((record.Style & PBS_MARQUEE) == 0) {
                bar->setValue(std::clamp(static_cast<int>(wParam), bar->minimum(), bar->maximum()));
            }
            return previous;
        }
        return 0;
    case PBM_DELTAPOS:
        if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            const int previous = std::max(bar->value(), bar->minimum());
            // The step counts from the corrected position and stops at the ends: 95 plus 10 in a
            // range up to 100 gives 100, and 95 is returned. wParam is read as signed, so a step
            // may go back.
            bar->setValue(std::clamp(previous + static_cast<int>(wParam), bar->minimum(), bar->maximum()));
            return previous;
        }
        return 0;
    case PBM_GETPOS:
        if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            return std::max(bar->value(), bar->minimum());
        }
        return 0;
    case PBM_SETMARQUEE:
        SetProgressMarquee(record, wParam != 0);
        return TRUE;
    case WM_CHAR:
        if (auto* line = qobject_cast<QLineEdit*>(widget); line != nullptr && !line->isReadOnly()) {
            // insert replaces the selected text, if any, as typing would.
            line->insert(QString(QChar(static_cast<char16_t>(wParam))));
        }
        return 0;
    case WM_PASTE:
        if (auto* line = qobject_cast<QLineEdit*>(widget); line != nullptr && !line->isReadOnly()) {
            line->paste();
        }
        return 0;
    case EM_GETSEL:
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // QLineEdit gives -1 as the selection's start when nothing is selected, so the caret
            // is reported as both ends instead.
            const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            const int end = line->hasSelectedText() ? line->selectionEnd() : start;
            if (wParam != 0) {
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            }
            if (lParam != 0) {
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            }
            // The return value has just 16 bits for each end, so position 70000 comes out as 4464.
            // The pointers receive the full values.
            return MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            const QTextCursor cursor = plain->textCursor();
            // A text cursor without a selection gives its own position for both ends, so no
            // separate case is needed here.
            const int start = cursor.selectionStart();
            const int end = cursor.selectionEnd();
            if (wParam != 0) {
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            }
            if (lParam != 0) {
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            }
            return MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        return 0;
    case EM_SETSEL:
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            const int start = static_cast<int>(wParam);
            const int length = static_cast<int>(line->text().size());
            // A negative end means the end of the text, and one past it is pulled back: 0 and -1
            // select everything. A negative start removes the selection instead.
            const int end = static_cast<int>(lParam) < 0 ? length : std::min(static_cast<int>(lParam), length);
            if (start < 0) {
                line->deselect();
            } else {
                // The caret ends at the end given.
                if (end == start) {
                    // An empty range only places the caret, and setCursorPosition also drops the
                    // selection that was there.
                    line->setCursorPosition(start);
                } else {
                    // An end before the start gives a negative length, which selects backwards: 5
                    // and 2 select three characters with the caret at 2.
                    line->setSelection(start, end - start);
                }
            }
        }
        return 0;
    case EM_LIMITTEXT:
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // Zero asks for the largest limit, here 32767, which is also QLineEdit's default.
            line->setMaxLength(wParam > 0 ? static_cast<int>(wParam) : 32767);
        }
        return 0;
    case EM_SHOWBALLOONTIP:
        return ShowEditBalloon(window, widget, reinterpret_cast<const EDITBALLOONTIP*>(lParam)) ? TRUE : FALSE;
    case EM_HIDEBALLOONTIP:
        HideEditBalloon(window);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The property, once set, outranks the visibility of the list. Without it the list's
            // own state decides.
            const QVariant dropped = combo->property(DroppedProperty);
            if (dropped.isValid()) {
                return dropped.toBool() ? TRUE : FALSE;
            }
            return combo->view() != nullptr && combo->view()->isVisible() ? TRUE : FALSE;
        }
        return FALSE;
    case CB_SHOWDROPDOWN:
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (wParam != 0) {
                combo->showPopup();
            } else {
                combo->hidePopup();
            }
        }
        return TRUE;
    case CB_SETCUEBANNER:
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setPlaceholderText(lParam != 0 ? ToQString(std::u16string(reinterpret_cast<const WCHAR*>(lParam)))
                                                  : QString());
            return TRUE;
        }
        return FALSE;
    case CB_SETDROPPEDWIDTH:
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->view() != nullptr) {
            // Sets the least width of the list and not an exact one, so the list can still turn
            // out wider.
            combo->view()->setMinimumWidth(static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        }
        return CB_ERR;
    case CB_GETDROPPEDWIDTH:
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->view() != nullptr) {
            // The list counts as at least as wide as its box: a minimum of 80 under a box 120 wide
            // gives 120.
            return std::max(combo->view()->minimumWidth(), combo->width());
        }
        return CB_ERR;
    case WM_SETREDRAW:
        // Painting is held back until a non-zero wParam comes. Qt then schedules the repaint
        // itself, so a caller has to pair the two calls.
        widget->setUpdatesEnabled(wParam != 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace Detail

// Goes by message, as do the two methods below, so the rules for check boxes and disabled buttons
// stand once, in ControlProc.
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }

void CButton::SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }

void CButton::Click() { SendMessage(BM_CLICK); }

// Works on single-line and multi-line plain edits and passes over other controls. The flag is what
// WM_CHAR and WM_PASTE look at for single-line edits.
void CEdit::SetReadOnly(bool readOnly) {
    if (auto* line = ControlOf<QLineEdit>(m_hWnd)) {
        line->setReadOnly(readOnly);
    } else if (auto* plain = ControlOf<QPlainTextEdit>(m_hWnd)) {
        plain->setReadOnly(readOnly);
    }
}

void CEdit::SetSel(int start, int end) {
    if (auto* line = ControlOf<QLineEdit>(m_hWnd)) {
        if (start < 0) {
            line->deselect();
        } else {
            // With a text of 5 characters, 0 and -1 become a start of 0 and a length of 5.
            // QLineEdit takes a length where the caller gives an end.
            const int last = end < 0 ? static_cast<int>(line->text().size()) : end;
            line->setSelection(start, last - start);
        }
    } else if (auto* plain = ControlOf<QPlainTextEdit>(m_hWnd)) {
        // A multi-line edit: the anchor at the start, the caret at the end.
        QTextCursor cursor = plain->textCursor();
        const int length = static_cast<int>(plain->toPlainText().size());
        if (start < 0) {
            // A negative start drops the selection but leaves the caret where it was.
            cursor.clearSelection();
        } else {
            // Both positions are cut to the text's length, because a QTextCursor ignores a
            // position out of range and the selection would then stay as it was.
            cursor.setPosition(std::min(start, length));
            cursor.setPosition(end < 0 ? length : std::min(end, length), QTextCursor::KeepAnchor);
        }
        // textCursor gave a copy, so nothing shows in the edit until the cursor is set back.
        plain->setTextCursor(cursor);
    }
}

void CEdit::ReplaceSel(const std::u16string& text) {
    if (auto* line = ControlOf<QLineEdit>(m_hWnd)) {
        // Both insert calls replace the selection, or insert at the caret when there is none.
        // Unlike WM_CHAR, this also changes a read-only edit, as a program's own call may.
        line->insert(Detail::ToQString(text));
    } else if (auto* plain = ControlOf<QPlainTextEdit>(m_hWnd)) {
        plain->insertPlainText(Detail::ToQString(text));
    }
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD first = 0;
    DWORD last = 0;
    // The message serves both kinds of edit. For another control the two values keep their zeros.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

void CEdit::SetLimitText(int limit) {
    if (auto* line = ControlOf<QLineEdit>(m_hWnd)) {
        line->setMaxLength(limit > 0 ? limit : 32767);
    }
}

bool CComboBox::GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE) != FALSE; }

void CComboBox::ShowDropDown(bool show) { SendMessage(CB_SHOWDROPDOWN, show ? TRUE : FALSE); }

int CComboBox::SetDroppedWidth(int width) {
    return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width)));
}

// Returns the index where the string ended up, which in a sorted box may be anywhere, so callers
// must use it for a following SetItemData.
int CComboBox::AddString(const std::u16string& text) {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    Detail::CWindowRecord* record = RecordOf(m_hWnd);
    if (combo == nullptr || record == nullptr) {
        return CB_ERR;
    }
    const QString item = Detail::ToQString(text);
    // The sort style is read from the window record, not from the widget. A sorted insertion
    // copies and walks all items, which makes filling a large box quadratic.
    const int position = (record->Style & CBS_SORT) != 0 ? SortedPosition(ComboItems(combo), item) : combo->count();
    InsertKeepingSelection(combo, position, item);
    return position;
}

int CComboBox::InsertString(int index, const std::u16string& text) {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    if (combo == nullptr || index > combo->count()) {
        return CB_ERR;
    }
    // A negative index appends and the count itself is allowed, but anything beyond is refused.
    // The sort style is not looked at, so this can break the order AddString relies on.
    const int position = index < 0 ? combo->count() : index;
    InsertKeepingSelection(combo, position, Detail::ToQString(text));
    return position;
}

int CComboBox::DeleteString(int index) {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    combo->removeItem(index);
    // The answer is the number of items left, so 0 here means an empty box and not a failure.
    return combo->count();
}

void CComboBox::ResetContent() {
    if (auto* combo = ControlOf<QComboBox>(m_hWnd)) {
        combo->clear();
    }
}

int CComboBox::GetCount() const {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    return combo != nullptr ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    if (combo == nullptr) {
        return CB_ERR;
    }
    // An index out of range clears the selection and still returns CB_ERR, so passing -1 on
    // purpose gives CB_ERR although it worked.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

std::u16string CComboBox::GetLBText(int index) const {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    return combo != nullptr && index >= 0 && index < combo->count() ? Detail::FromQString(combo->itemText(index))
                                                                    : std::u16string();
}

int CComboBox::FindStringExact(int startAfter, const std::u16string& text) const {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    if (combo == nullptr) {
        return CB_ERR;
    }
    const QString wanted = Detail::ToQString(text);
    const int count = combo->count();
    // The search starts after the given item and wraps round, without regard to case.
    for (int step = 1; step <= count; ++step) {
        // With 5 items and a start after 3 the order is 4, 0, 1, 2, 3, so the given item is looked
        // at last. A start of -1 goes from 0 to 4. An empty box skips the loop, which also avoids
        // a remainder by zero.
        const int index = ((startAfter < 0 ? -1 : startAfter) + step) % count;
        if (QString::compare(combo->itemText(index), wanted, Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    return CB_ERR;
}

bool CComboBox::SetItemData(int index, std::intptr_t data) {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return false;
    }
    // Stored as a 64-bit number, so a pointer fits. The data belongs to the item and moves with it
    // when others are inserted before it.
    combo->setItemData(index, QVariant::fromValue<qlonglong>(data), ItemDataRole);
    return true;
}

std::intptr_t CComboBox::GetItemData(int index) const {
    auto* combo = ControlOf<QComboBox>(m_hWnd);
    // A bad index and an item without data both give 0, so a caller who stores 0 cannot tell the
    // three apart.
    return combo != nullptr && index >= 0 && index < combo->count()
                   ? static_cast<std::intptr_t>(combo->itemData(index, ItemDataRole).toLongLong())
                   : 0;
}

int CListBox::AddString(const std::u16string& text) {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    Detail::CWindowRecord* record = RecordOf(m_hWnd);
    if (list == nullptr || record == nullptr) {
        return LB_ERR;
    }
    const QString item = Detail::ToQString(text);
    int position = list->count();
    // As in the combo box, the sort style in the record picks the position, with the texts
    // gathered first for the comparison.
    if ((record->Style & LBS_SORT) != 0) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
        }
        position = SortedPosition(items, item);
    }
    list->insertItem(position, item);
    return position;
}

int CListBox::InsertString(int index, const std::u16string& text) {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    if (list == nullptr || index > list->count()) {
        return LB_ERR;
    }
    // Positions follow the combo box's rules: negative appends, the count is allowed, and the sort
    // style plays no part.
    const int position = index < 0 ? list->count() : index;
    list->insertItem(position, Detail::ToQString(text));
    return position;
}

int CListBox::DeleteString(int index) {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    if (list == nullptr || index < 0 || index >= list->count()) {
        return LB_ERR;
    }
    // takeItem only detaches the item and hands its ownership over, so it has to be deleted here.
    delete list->takeItem(index);
    return list->count();
}

void CListBox::ResetContent() {
    if (auto* list = ControlOf<QListWidget>(m_hWnd)) {
        list->clear();
    }
}

int CListBox::GetCount() const {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    return list != nullptr ? list->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    return list != nullptr && list->currentRow() >= 0 ? list->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int index) {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    if (list == nullptr) {
        return LB_ERR;
    }
    // Works like the combo box: an index out of range removes the current row and returns LB_ERR.
    if (index < 0 || index >= list->count()) {
        list->setCurrentRow(-1);
        return LB_ERR;
    }
    list->setCurrentRow(index);
    return index;
}

std::u16string CListBox::GetText(int index) const {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    return list != nullptr && index >= 0 && index < list->count() ? Detail::FromQString(list->item(index)->text())
                                                                  : std::u16string();
}

bool CListBox::SetItemData(int index, std::intptr_t data) {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    if (list == nullptr || index < 0 || index >= list->count()) {
        return false;
    }
    // Uses the same role as the combo box, and likewise a 64-bit number, so GetItemData can read
    // it back whole.
    list->item(index)->setData(ItemDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

std::intptr_t CListBox::GetItemData(int index) const {
    auto* list = ControlOf<QListWidget>(m_hWnd);
    return list != nullptr && index >= 0 && index < list->count()
                   ? static_cast<std::intptr_t>(list->item(index)->data(ItemDataRole).toLongLong())
                   : 0;
}

void CProgressCtrl::SetRange(int low, int high) {
    // The 32-bit message is used because it carries negative and large bounds that PBM_SETRANGE
    // would cut to 16 bits.
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

int CProgressCtrl::SetPos(int position) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
}

int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }

void CProgressCtrl::SetMarquee(bool on, UINT period) {
    SendMessage(PBM_SETMARQUEE, on ? 1 : 0, static_cast<LPARAM>(period));
}


namespace {

Detail::CUpDownWidget* UpDownOf(HWND window) { return dynamic_cast<Detail::CUpDownWidget*>(Detail::WidgetOf(window)); }

// A tree handle is the item's address itself, with no table between. It becomes invalid as soon as
// the item is deleted.
QTreeWidgetItem* TreeItem(HTREEITEM item) { return static_cast<QTreeWidgetItem*>(item); }

// A tree item handle is trusted only when it belongs to this tree.
bool BelongsTo(const QTreeWidget* tree, HTREEITEM item) {
    // The test reads the item, so it can tell another tree's item but must not be given the handle
    // of a deleted one. TVI_ROOT is no item either and has to be dealt with before this call.
    return tree != nullptr && item != nullptr && TreeItem(item)->treeWidget() == tree;
}

} // namespace

void CSpinButtonCtrl::SetRange(int low, int high) {
    if (auto* upDown = UpDownOf(m_hWnd)) {
        upDown->Low = low;
        upDown->High = high;
        // Both bounds are stored before the present position is put through SetPosition again, so
        // the widget sees the whole new range at once.
        upDown->SetPosition(upDown->Position);
    }
}

void CSpinButtonCtrl::GetRange(int& low, int& high) const {
    auto* upDown = UpDownOf(m_hWnd);
    low = upDown != nullptr ? upDown->Low : 0;
    high = upDown != nullptr ? upDown->High : 0;
}

int CSpinButtonCtrl::SetPos(int position) {
    auto* upDown = UpDownOf(m_hWnd);
    if (upDown == nullptr) {
        return 0;
    }
    // Read before the change, since the old position is the return value.
    const int previous = upDown->Position;
    upDown->SetPosition(position);
    return previous;
}

int CSpinButtonCtrl::GetPos() const {
    auto* upDown = UpDownOf(m_hWnd);
    return upDown != nullptr ? upDown->Position : 0;
}

HWND CSpinButtonCtrl::SetBuddy(HWND buddy) {
    auto* upDown = UpDownOf(m_hWnd);
    if (upDown == nullptr) {
        return nullptr;
    }
    HWND previous = upDown->Buddy;
    upDown->Buddy = buddy;
    // The buddy is held both by the widget and by the window record, and the two must be changed
    // together.
    if (Detail::CWindowRecord* record = RecordOf(m_hWnd)) {
        record->Buddy = buddy;
    }
    // Applying the position again comes last, when the new buddy is already in place.
    upDown->SetPosition(upDown->Position);
    return previous;
}

HWND CSpinButtonCtrl::GetBuddy() const {
    auto* upDown = UpDownOf(m_hWnd);
    return upDown != nullptr ? upDown->Buddy : nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(const std::u16string& text, int image, int selectedImage, HTREEITEM parent) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    // The order matters: TVI_ROOT is sorted out first, so BelongsTo does not read it as an item. A
    // parent from another tree is refused.
    if (tree == nullptr || (parent != TVI_ROOT && !BelongsTo(tree, parent))) {
        return nullptr;
    }
    // The text is in place before the item joins the tree, so that watchers
    // of the tree see it at once.
    auto* item = new QTreeWidgetItem(QStringList{Detail::ToQString(text)});
    // The image number has its own role, next to the one for item data, so neither overwrites the
    // other.
    item->setData(0, ItemDataRole + 1, image);
    if (parent == TVI_ROOT) {
        tree->addTopLevelItem(item);
    } else {
        TreeItem(parent)->addChild(item);
    }
    (void)selectedImage;
    return item;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (!BelongsTo(tree, item)) {
        return false;
    }
    // Deleting the item also takes it out of the tree and deletes its children, so handles to
    // anything below it become invalid too.
    delete TreeItem(item);
    return true;
}

bool CTreeCtrl::DeleteAllItems() {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (tree == nullptr) {
        return false;
    }
    // Every handle given out for this tree is invalid afterwards.
    tree->clear();
    return true;
}

int CTreeCtrl::GetCount() const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (tree == nullptr) {
        return 0;
    }
    int count = 0;
    // The iterator visits items at all levels, including those under collapsed parents, so this is
    // the total and not the number of top-level items.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        ++count;
    }
    return count;
}

std::u16string CTreeCtrl::GetItemText(HTREEITEM item) const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    return BelongsTo(tree, item) ? Detail::FromQString(TreeItem(item)->text(0)) : std::u16string();
}

bool CTreeCtrl::SetItemText(HTREEITEM item, const std::u16string& text) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (!BelongsTo(tree, item)) {
        return false;
    }
    TreeItem(item)->setText(0, Detail::ToQString(text));
    return true;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    return tree != nullptr && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    // Tested before BelongsTo, because TVI_ROOT is a marker and not the address of an item. Its
    // first child is the first top-level item.
    if (item == TVI_ROOT) {
        return GetRootItem();
    }
    return BelongsTo(tree, item) && TreeItem(item)->childCount() > 0 ? TreeItem(item)->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (!BelongsTo(tree, item)) {
        return nullptr;
    }
    // Qt gives top-level items a null parent, so their siblings have to be found through the tree
    // itself. In both cases the last sibling gives null, which ends a caller's loop.
    QTreeWidgetItem* parent = TreeItem(item)->parent();
    if (parent != nullptr) {
        const int index = parent->indexOfChild(TreeItem(item));
        return index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    }
    const int index = tree->indexOfTopLevelItem(TreeItem(item));
    return index + 1 < tree->topLevelItemCount() ? tree->topLevelItem(index + 1) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    // Null comes back for a top-level item as well as for a handle that is not of this tree.
    return BelongsTo(tree, item) ? TreeItem(item)->parent() : nullptr;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    return tree != nullptr ? tree->currentItem() : nullptr;
}

bool CTreeCtrl::SelectItem(HTREEITEM item) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    // Null is let through on purpose: it leaves the tree without a current item.
    if (tree == nullptr || (item != nullptr && !BelongsTo(tree, item))) {
        return false;
    }
    tree->setCurrentItem(TreeItem(item));
    return true;
}

bool CTreeCtrl::EnsureVisible(HTREEITEM item) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (!BelongsTo(tree, item)) {
        return false;
    }
    // scrollToItem also opens collapsed parents, so the call can change what is expanded.
    tree->scrollToItem(TreeItem(item));
    return true;
}

bool CTreeCtrl::Expand(HTREEITEM item, bool expand) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (!BelongsTo(tree, item)) {
        return false;
    }
    TreeItem(item)->setExpanded(expand);
    return true;
}

bool CTreeCtrl::SetItemData(HTREEITEM item, std::intptr_t data) {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    if (!BelongsTo(tree, item)) {
        return false;
    }
    TreeItem(item)->setData(0, ItemDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

std::intptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
    auto* tree = ControlOf<QTreeWidget>(m_hWnd);
    return BelongsTo(tree, item) ? static_cast<std::intptr_t>(TreeItem(item)->data(0, ItemDataRole).toLongLong()) : 0;
}

namespace {

// The view keeps its image list as a number in this property. SetImageList writes it, and
// GetImageList and ShowItemPicture read it; the list is only referred to here and not freed with
// the view.
constexpr const char* smallImagesProperty = "teskSmallImages";

// The item's picture from the view's small-image list, or none.
void ShowItemPicture(QTreeWidget* view, QTreeWidgetItem* item) {
    const auto list = reinterpret_cast<HIMAGELIST>(view->property(smallImagesProperty).value<quintptr>());
    const int image = item->data(0, ItemDataRole + 1).toInt();
    // Without a list, or with a negative image number, the picture stays null and the item's icon
    // is cleared, so calling this again also removes an outdated icon.
    const QImage picture = list != nullptr && image >= 0 ? GetImageListImage(list, image) : QImage();
    item->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

} // namespace

int CListCtrl::InsertColumn(int column, const std::u16string& heading, int width) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || column < 0) {
        return -1;
    }
    // The view starts with one untitled column, which the first heading names.
    const char* const namedProperty = "teskFirstColumnNamed";
    // A property on the view remembers whether the first column has its heading, because the
    // column count is 1 both before and after the first call.
    const bool firstHeading = !view->property(namedProperty).toBool();
    if (firstHeading) {
        view->setProperty(namedProperty, true);
    } else {
        view->setColumnCount(view->columnCount() + 1);
    }
    const int count = view->columnCount();
    // Columns cannot leave gaps: asking for column 5 when the new count is 2 gives position 1.
    const int position = std::min(column, count - 1);
    QStringList headings;
    for (int i = 0; i < count; ++i) {
        headings << view->headerItem()->text(i);
    }
    if (!firstHeading) {
        // The added column's own heading is last in the list and is dropped, then the new one goes
        // in at its place. Adding "Size" at 0 to a view headed "Name" gives "Size", "Name".
        headings.removeLast();
        headings.insert(position, Detail::ToQString(heading));
    } else {
        headings[0] = Detail::ToQString(heading);
    }
    view->setHeaderLabels(headings);
    view->setColumnWidth(firstHeading ? 0 : position, width);
    // The first heading goes to column 0 whatever was asked for, so callers should use the
    // returned number.
    return firstHeading ? 0 : position;
}

int CListCtrl::InsertItem(int index, const std::u16string& text, int image) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr) {
        return -1;
    }
    // A negative index or one past the end appends, where the combo and list boxes would refuse
    // the latter.
    const int position = index < 0 || index > view->topLevelItemCount() ? view->topLevelItemCount() : index;
    auto* item = new QTreeWidgetItem(QStringList{Detail::ToQString(text)});
    // The image number must be stored before ShowItemPicture, which reads it from the item.
    item->setData(0, ItemDataRole + 1, image);
    view->insertTopLevelItem(position, item);
    ShowItemPicture(view, item);
    return position;
}

HIMAGELIST CListCtrl::SetImageList(HIMAGELIST list, int which) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    // Only the small-image list is supported; for any other kind null is returned and nothing
    // changes.
    if (view == nullptr || which != LVSIL_SMALL) {
        return nullptr;
    }
    // Must be read before the property is overwritten, as it is the return value.
    const HIMAGELIST previous = GetImageList(which);
    view->setProperty(smallImagesProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(list)));
    int width = 0, height = 0;
    if (ImageList_GetIconSize(list, &width, &height)) {
        view->setIconSize(QSize(width, height));
    }
    // Item icons are made from the list at the time they are set, so rows already present have to
    // be done again. With a null list this clears their icons.
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        ShowItemPicture(view, view->topLevelItem(i));
    }
    return previous;
}

HIMAGELIST CListCtrl::GetImageList(int which) const {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || which != LVSIL_SMALL) {
        return nullptr;
    }
    return reinterpret_cast<HIMAGELIST>(view->property(smallImagesProperty).value<quintptr>());
}

bool CListCtrl::SetItemText(int index, int column, const std::u16string& text) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    // Both row and column must already exist: columns come from InsertColumn, and setting a text
    // does not add one.
    if (view == nullptr || index < 0 || index >= view->topLevelItemCount() || column < 0 ||
        column >= view->columnCount()) {
        return false;
    }
    view->topLevelItem(index)->setText(column, Detail::ToQString(text));
    return true;
}

std::u16string CListCtrl::GetItemText(int index, int column) const {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || index < 0 || index >= view->topLevelItemCount() || column < 0 ||
        column >= view->columnCount()) {
        return {};
    }
    return Detail::FromQString(view->topLevelItem(index)->text(column));
}

bool CListCtrl::DeleteItem(int index) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || index < 0 || index >= view->topLevelItemCount()) {
        return false;
    }
    // takeTopLevelItem gives up ownership, so the row is deleted here. The rows after it move up
    // by one, so a loop that deletes should run from the end.
    delete view->takeTopLevelItem(index);
    return true;
}

bool CListCtrl::DeleteAllItems() {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr) {
        return false;
    }
    view->clear();
    return true;
}

int CListCtrl::GetItemCount() const {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    return view != nullptr ? view->topLevelItemCount() : 0;
}

int CListCtrl::GetNextSelectedItem(int start) const {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr) {
        return -1;
    }
    // The search begins after start, so a caller begins with -1 and passes each result back in.
    // With rows 1 and 4 selected it gets 1, then 4, then -1.
    for (int i = start + 1; i < view->topLevelItemCount(); ++i) {
        if (view->topLevelItem(i)->isSelected()) {
            return i;
        }
    }
    return -1;
}

int CListCtrl::GetSelectedCount() const {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    return view != nullptr ? static_cast<int>(view->selectedItems().size()) : 0;
}

bool CListCtrl::SetItemSelected(int index, bool selected) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || index < 0 || index >= view->topLevelItemCount()) {
        return false;
    }
    // Changes this row through the item; how many rows can be selected together is up to the
    // view's selection mode.
    view->topLevelItem(index)->setSelected(selected);
    return true;
}

bool CListCtrl::SetItemData(int index, std::intptr_t data) {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || index < 0 || index >= view->topLevelItemCount()) {
        return false;
    }
    // Kept in column 0 of the row's item, so it follows the row when its index changes.
    view->topLevelItem(index)->setData(0, ItemDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

std::intptr_t CListCtrl::GetItemData(int index) const {
    auto* view = ControlOf<QTreeWidget>(m_hWnd);
    if (view == nullptr || index < 0 || index >= view->topLevelItemCount()) {
        return 0;
    }
    // A row without data gives 0, the same answer as an index out of range.
    return static_cast<std::intptr_t>(view->topLevelItem(index)->data(0, ItemDataRole).toLongLong());
}

} // namespace Tesk
