/*
 * Draws a batch's pages as one scrolling column of thumbnails and turns mouse and keyboard input
 * into selection changes and notifications. The Qt widget only forwards its events to the view
 * object, which holds the thumbnails, the selection and the scroll offset that painting and hit
 * testing share. Attaching a batch or updating it rebuilds the thumbnail list without rendering
 * anything; the pictures are made later, one for each idle call. Layout numbers come from a
 * settings object at the moment of use, so pictures already made must be dropped with
 * ApplySettings after the thumbnail size changes. Both classes are reached through their
 * registered class names.
 */
#include "OxbelUI/PacketView.h"

#include "Engine/Batch.h"
#include "OxObj/Exception.h"
#include "PageImage.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/Menu.h"
#include "Tesk/QtAccess.h"

// Qt after the library's headers: its keyword macros would change their code.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <set>
#include <vector>

namespace OxbelUI {

const WCHAR* const PacketViewClassName = u"OxbelUI.PacketView";
const WCHAR* const PacketViewSettingsClassName = u"OxbelUI.PacketViewSettings";

namespace {

constexpr int defaultThumbnailSize = 120;
constexpr int defaultSpacing = 8;
constexpr int defaultCaption = 18;
constexpr int defaultFrame = 3;
constexpr int wheelStep = 60;

// The three value slots are used by the view as the gap between pages (0), the caption height (1)
// and the width of the selection frame (2). Setters clamp what they are given instead of refusing
// it.
class CPacketViewSettings : public IPacketViewSettings, public OxObj::CObject {
public:
    int GetThumbnailSize() const override { return thumbnailSize; }
    // The lower bound also keeps the slot height above zero, since the caption and the gap are
    // never negative here; IndexAt divides by that height.
    void SetThumbnailSize(int pixels) override { thumbnailSize = std::clamp(pixels, 16, 1024); }
    int GetDefaultValue() const override { return defaultSpacing; }
    void SetHasPages(bool value) override { hasPages = value; }
    bool HasPages() const override { return hasPages; }
    int GetColumns() const override { return 1; }
    int GetValue(int slot) const override { return slot >= 0 && slot < 3 ? values[slot] : 0; }
    // An unknown slot is ignored here and reads back as 0 in GetValue. A value of 100 for slot 0
    // is stored as 64.
    void SetValue(int slot, int value) override {
        if (slot >= 0 && slot < 3) {
            values[slot] = std::clamp(value, 0, 64);
        }
    }
    int GetCaptionValue(int slot) const override { return GetValue(slot); }
    void SetCaptionValue(int slot, int value) override {
        // The main window hands the default value for the caption: the caption
        // keeps at least its own height so the page number stays readable.
        SetValue(slot, slot == 1 ? std::max(value, defaultCaption) : value);
    }
    // The argument is the width itself, not a slot number: passing 12 stores 8 in slot 2.
    void SetFrameWidth(int slot) override { values[2] = std::clamp(slot, 1, 8); }

private:
    int thumbnailSize = defaultThumbnailSize;
    bool hasPages = false;
    int values[3] = {defaultSpacing, defaultCaption, defaultFrame};
};

// The class sits in an unnamed namespace, so this registration under its name is how CreateObject
// can make one, as the view's constructor does.
const OxObj::CRegisterCreateObject<CPacketViewSettings> registerSettings(PacketViewSettingsClassName);

class CPacketViewObject;

// Holds a plain reference to the view, so it must not outlive it; the view's destructor deletes
// the canvas for that reason.
class CStripCanvas : public QWidget {
public:
    CStripCanvas(CPacketViewObject& view, QWidget* parent) : QWidget(parent), view(view) {
        // Without a focus policy the widget would get no key presses, and the arrow keys would not
        // move the selection.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CPacketViewObject& view;
};

class CPacketViewObject : public IPacketView,
                          public IBatchView,
                          public INotifySource<IPacketViewNotifications>,
                          public OxObj::CObject {
public:
    // Settings exist from the start, so GetSettings and the layout functions work before Create is
    // called.
    CPacketViewObject() { settings = OxObj::CreateObject<IPacketViewSettings>(PacketViewSettingsClassName); }
    // The parent widget may have deleted the canvas already, in which case the QPointer reads as
    // null and there is nothing to delete. Deleting it in the destructor's body matters: the
    // destroyed handler writes to a member, and the members are still alive here.
    ~CPacketViewObject() override {
        if (!canvas.isNull()) {
            delete canvas.data();
        }
    }

    // IPacketView
    bool Create(HWND parent, const OxObj::CRect& rect, IPacketViewSettings* newSettings,
                IPacketViewNotifications* newSink) override {
        QWidget* parentWidget = Tesk::GetWidget(parent);
        // Fails without changing anything when a canvas already exists or the parent handle has no
        // widget behind it.
        if (!canvas.isNull() || parentWidget == nullptr) {
            return false;
        }
        // A null argument keeps the settings made in the constructor.
        if (newSettings != nullptr) {
            settings = newSettings;
        }
        sinks.Add(newSink);
        canvas = new CStripCanvas(*this, parentWidget);
        // A rectangle with right before left would give a negative size, so it is cut to zero.
        canvas->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
        handle = Tesk::RegisterWidget(canvas, nullptr, 0, PacketViewClassName);
        // Qt can destroy the canvas together with its parent, and GetWindow must not return the
        // handle after that.
        QObject::connect(canvas, &QObject::destroyed, [this]() { handle = nullptr; });
        canvas->show();
        return true;
    }
    // The menus are kept as plain pointers and not deleted here, so the caller must keep them
    // alive as long as the view may show them. The handles must really be CMenu objects, because
    // the cast does not check.
    void SetPopupMenus(HMENU onPage, HMENU onStrip) override {
        pageMenu = static_cast<Tesk::CMenu*>(onPage);
        stripMenu = static_cast<Tesk::CMenu*>(onStrip);
    }
    HWND GetWindow() const override { return handle; }
    IPacketViewSettings* GetSettings() override { return settings.Get(); }
    void GetSelectedPages(OxObj::CArray<OxObj::CPtr<IBatchPage>>& out) const override {
        out.Empty();
        // The set is ordered, so the pages come out in strip order, whatever order they were
        // clicked in.
        for (int index : selection) {
            if (index < static_cast<int>(thumbnails.size())) {
                out.Add(thumbnails[index].Page);
            }
        }
    }
    // Only forgets the pictures; OnIdle makes them again at the new size. A page marked as failed
    // keeps its mark and is tried again only after RedrawPages.
    void ApplySettings() override {
        for (CThumbnail& thumbnail : thumbnails) {
            thumbnail.Picture = QImage();
        }
        Repaint();
    }
    // Renders at most one thumbnail for each call, so the window stays responsive, and returns
    // true while more remain. With three missing, the calls return true, true and false, and the
    // third also sends OnThumbnailsDrawn. A further call finds nothing to do and sends nothing.
    bool OnIdle() override {
        for (CThumbnail& thumbnail : thumbnails) {
            if (thumbnail.Picture.isNull() && !thumbnail.Failed) {
                Draw(thumbnail);
                Repaint();
                // A page that has just failed no longer counts as missing, so a batch with bad
                // pages still reaches the final notification.
                const bool more = HasMissing();
                if (!more) {
                    sinks.Notify([](IPacketViewNotifications* sink) { sink->OnThumbnailsDrawn(); });
                }
                return more;
            }
        }
        return false;
    }
    void SelectAll() override {
        selection.clear();
        for (int i = 0; i < static_cast<int>(thumbnails.size()); i++) {
            selection.insert(i);
        }
        SelectionChanged();
    }
    void UpdateSelectAll(Tesk::CCmdUI* cmdUI) override {
        cmdUI->Enable(!thumbnails.empty());
        // The check mark needs a full selection; an empty strip is not shown as checked although
        // both sizes are then 0.
        cmdUI->SetCheck(!thumbnails.empty() && selection.size() == thumbnails.size() ? 1 : 0);
    }
    // An index out of range adds nothing, but the clearing and the notification still happen, so
    // SelectPage(-1, false) empties the selection.
    void SelectPage(int index, bool extend) override {
        if (!extend) {
            selection.clear();
        }
        if (index >= 0 && index < static_cast<int>(thumbnails.size())) {
            selection.insert(index);
            anchor = index;
            ScrollIntoView(index);
        }
        SelectionChanged();
    }
    int GetDrawnCount() const override {
        return static_cast<int>(std::count_if(thumbnails.begin(), thumbnails.end(),
                                              [](const CThumbnail& thumbnail) { return !thumbnail.Picture.isNull(); }));
    }
    // Canvas coordinates, with the scroll offset already taken off. By default a slot is 120 + 18
    // + 8 = 146 high, so page 1 on a canvas 200 wide, scrolled by 100, has its top at 8 + 146 -
    // 100 = 54 and its left at (200 - 120) / 2 = 40.
    OxObj::CRect GetThumbnailRect(int index) const override {
        const int size = settings->GetThumbnailSize();
        const int top = settings->GetValue(0) + index * SlotHeight() - scroll;
        const int left = std::max(0, (Width() - size) / 2);
        return OxObj::CRect(left, top, left + size, top + size);
    }
    void RedrawPages(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override {
        for (const OxObj::CPtr<IBatchPage>& page : pages) {
            const int index = IndexOf(page.Get());
            if (index >= 0) {
                thumbnails[static_cast<size_t>(index)].Picture = QImage();
                // Clearing the mark gives a page that failed before another attempt in OnIdle;
                // pages not in the strip are skipped.
                thumbnails[static_cast<size_t>(index)].Failed = false;
            }
        }
        Repaint();
    }

    // IBatchView
    void Reserved0() override {}
    void Reserved1() override {}
    void Reserved2() override {}
    void Reserved3() override {}
    OxObj::IObject* AttachBatch(OxObj::IObject* object) override {
        // An object of another type, or null, gives a null batch, and Update then lists no pages.
        batch = dynamic_cast<IBatch*>(object);
        // This plain pointer belongs to the previous batch, so it is dropped along with that
        // batch's thumbnails before Update runs.
        current = nullptr;
        thumbnails.clear();
        selection.clear();
        Update();
        return nullptr;
    }
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    void Reserved8() override {}
    void Reserved9() override {}
    // Matches the batch's present pages with the old thumbnails by page pointer, so a page that
    // stays keeps its picture and its failure mark, even if it moved. New pages start without a
    // picture and wait for OnIdle.
    void Update() override {
        std::vector<CThumbnail> listed;
        IBatchPages* pages = batch.IsNull() ? nullptr : batch->GetPages();
        for (int i = 0; pages != nullptr && i < pages->GetCount(); i++) {
            IBatchPage* page = pages->GetAt(i);
            auto kept = std::find_if(thumbnails.begin(), thumbnails.end(),
                                     [page](const CThumbnail& thumbnail) { return thumbnail.Page.Get() == page; });
            listed.push_back(kept != thumbnails.end() ? *kept : CThumbnail{OxObj::CPtr<IBatchPage>(page)});
        }
        thumbnails = listed;
        std::set<int> still;
        // The selection is a set of positions, so those past the new end must go: {1, 4} becomes
        // {1} when three pages are left.
        for (int index : selection) {
            if (index < static_cast<int>(thumbnails.size())) {
                still.insert(index);
            }
        }
        selection = still;
        settings->SetHasPages(!thumbnails.empty());
        sinks.Notify([](IPacketViewNotifications* sink) { sink->OnPagesListed(); });
        Repaint();
    }
    void Reserved11() override {}
    void Reserved12() override {}
    void Reserved13() override {}
    void Reserved14() override {}
    void Reserved15() override {}
    void Reserved16() override {}
    void Reserved17() override {}
    void Reserved18() override {}
    void Reserved19() override {}
    void Reserved20() override {}
    // Follows the current page without sending OnSelectionChanged. A page not in the strip leaves
    // the selection and the scroll offset as they are.
    void SetPage(OxObj::IObject* object) override {
        current = dynamic_cast<IBatchPage*>(object);
        const int index = IndexOf(current);
        if (index >= 0) {
            // The current page is the selected one, unless the user chose several.
            if (selection.size() <= 1) {
                selection = {index};
            }
            ScrollIntoView(index);
        }
        Repaint();
    }

    void Advise(IPacketViewNotifications* sink, int) override { sinks.Add(sink); }
    void Unadvise(IPacketViewNotifications* sink) override { sinks.Remove(sink); }

    // The canvas's part.
    void Paint(QPainter& painter);
    void Click(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void DoubleClick(const QPoint& point);
    // Positive notches move towards the first page: two of them take an offset of 200 to 80. The
    // clamp stops the strip at both ends.
    void Wheel(int notches) {
        scroll = std::clamp(scroll - notches * wheelStep, 0, MaxScroll());
        Repaint();
    }
    bool Key(int key);
    void ContextMenu(const QPoint& point, const QPoint& global);

private:
    // A null picture without the failure mark means the page still waits for OnIdle. With the mark
    // it is finished, and Paint shows an empty white box.
    struct CThumbnail {
        OxObj::CPtr<IBatchPage> Page;
        QImage Picture;
        bool Failed = false;
    };

    int Width() const { return canvas.isNull() ? 0 : canvas->width(); }
    int Height() const { return canvas.isNull() ? 0 : canvas->height(); }
    int SlotHeight() const { return settings->GetThumbnailSize() + settings->GetValue(1) + settings->GetValue(0); }
    // Ten pages with the default settings take 10 * 146 + 8 = 1468, so a canvas 600 high scrolls
    // by at most 868. When everything fits, the result is 0.
    int MaxScroll() const {
        return std::max(0, static_cast<int>(thumbnails.size()) * SlotHeight() + settings->GetValue(0) - Height());
    }
    // Only the height of the point counts, so the caption, the gap below it and the space beside a
    // page belong to that page. With default settings and no scrolling, y = 160 gives (160 - 8) /
    // 146 = 1.
    int IndexAt(const QPoint& point) const {
        // Integer division rounds towards zero, so without this test a point in the gap above the
        // first page, such as (3 - 8) / 146, would count as page 0.
        if (point.y() < settings->GetValue(0) - scroll) {
            return -1;
        }
        const int index = (point.y() + scroll - settings->GetValue(0)) / SlotHeight();
        return index < static_cast<int>(thumbnails.size()) ? index : -1;
    }
    int IndexOf(const IBatchPage* page) const {
        for (size_t i = 0; i < thumbnails.size(); i++) {
            if (thumbnails[i].Page.Get() == page) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Moves only as far as needed. On a canvas 600 high with default settings, page 4 spans 592 to
    // 738, so an offset of 0 becomes 138. When the page lies above the view, the gap before it is
    // shown too.
    void ScrollIntoView(int index) {
        const int top = settings->GetValue(0) + index * SlotHeight();
        if (top < scroll) {
            scroll = std::max(0, top - settings->GetValue(0));
        } else if (top + SlotHeight() > scroll + Height()) {
            scroll = std::min(MaxScroll(), top + SlotHeight() - Height());
        }
    }
    bool HasMissing() const {
        return std::any_of(thumbnails.begin(), thumbnails.end(),
                           [](const CThumbnail& thumbnail) { return thumbnail.Picture.isNull() && !thumbnail.Failed; });
    }
    // Leaves either a picture or the failure mark, also when the page throws, so OnIdle always
    // gets past this page.
    void Draw(CThumbnail& thumbnail) {
        try {
            IBatchPageImage* image = thumbnail.Page->GetPageImage();
            Image::IImage* colour = image->GetColorImage();
            // The colour image is preferred, and the page's other image is used when there is
            // none. The picture is then scaled smoothly into a square box with its proportions
            // kept: 200 by 300 becomes 80 by 120.
            QImage picture = Detail::PictureOfImage(colour != nullptr ? colour : image->GetImage(),
                                                    2 * settings->GetThumbnailSize());
            const int size = settings->GetThumbnailSize();
            thumbnail.Picture = picture.isNull()
                                        ? QImage()
                                        : picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            thumbnail.Failed = thumbnail.Picture.isNull();
        } catch (OxObj::CException* exception) {
            // A page that cannot be rendered shows its frame only.
            exception->Delete();
            // Without the mark OnIdle would pick the same page at each call and never reach those
            // behind it.
            thumbnail.Failed = true;
        }
    }
    void Repaint() {
        if (!canvas.isNull()) {
            canvas->update();
        }
    }
    // An index out of range gives an empty array. The entries are smart pointers in an array of
    // their own, so the sinks do not depend on the thumbnail list while they handle a
    // notification.
    OxObj::CArray<OxObj::CPtr<IBatchPage>> PagesOf(int index) const {
        OxObj::CArray<OxObj::CPtr<IBatchPage>> pages;
        if (index >= 0 && index < static_cast<int>(thumbnails.size())) {
            pages.Add(thumbnails[index].Page);
        }
        return pages;
    }
    void SelectionChanged() {
        Repaint();
        sinks.Notify([](IPacketViewNotifications* sink) { sink->OnSelectionChanged(); });
    }

    // Becomes null by itself when Qt destroys the widget, which the null tests throughout the
    // class rely on.
    QPointer<CStripCanvas> canvas;
    HWND handle = nullptr;
    OxObj::CPtr<IPacketViewSettings> settings;
    OxObj::CPtr<IBatch> batch;
    // Used only for comparing with the listed pages, to find the page and to print its number in
    // bold.
    IBatchPage* current = nullptr;
    std::vector<CThumbnail> thumbnails;
    std::set<int> selection;
    // The position where a Shift range starts and from which the arrow keys move; -1 until a page
    // is chosen.
    int anchor = -1;
    int scroll = 0;
    Tesk::CMenu* pageMenu = nullptr;
    Tesk::CMenu* stripMenu = nullptr;
    CSinkList<IPacketViewNotifications> sinks;
};

void CPacketViewObject::Paint(QPainter& painter) {
    painter.fillRect(QRect(0, 0, Width(), Height()), QColor(236, 236, 236));
    const int frame = settings->GetValue(2);
    for (int i = 0; i < static_cast<int>(thumbnails.size()); i++) {
        const OxObj::CRect slot = GetThumbnailRect(i);
        // Skips pages wholly outside the canvas. The caption is counted in, since it can still be
        // visible when the picture above it has scrolled out.
        if (slot.bottom + settings->GetValue(1) < 0 || slot.top > Height()) {
            continue;
        }
        const CThumbnail& thumbnail = thumbnails[i];
        QRect box(slot.left, slot.top, slot.Width(), slot.Height());
        if (!thumbnail.Picture.isNull()) {
            const QSize size = thumbnail.Picture.size();
            // The scaled picture rarely fills the square, so it is centred: 80 by 120 in a slot of
            // 120 starts 20 further right. The frame then follows the picture and not the slot.
            box = QRect(slot.left + (slot.Width() - size.width()) / 2, slot.top + (slot.Height() - size.height()) / 2,
                        size.width(), size.height());
            painter.drawImage(box.topLeft(), thumbnail.Picture);
        } else {
            painter.fillRect(box, Qt::white);
        }
        const bool chosen = selection.count(i) != 0;
        painter.setPen(QPen(chosen ? QColor(40, 110, 220) : QColor(160, 160, 160), chosen ? frame : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(-frame / 2, -frame / 2, frame / 2, frame / 2));
        const int number = thumbnail.Page->GetPageNumber();
        QFont font = painter.font();
        // Must be set for each page, both on and off, because the font stays on the painter and
        // the bold type would carry over to the next number.
        font.setBold(thumbnail.Page.Get() == current);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, slot.bottom + 2, Width(), settings->GetValue(1)), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(number));
    }
}

void CPacketViewObject::Click(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    const int index = IndexAt(point);
    if (index < 0) {
        return;
    }
    if ((modifiers & Qt::ControlModifier) != 0) {
        // Ctrl takes a page out only while another stays selected, so Ctrl clicks cannot empty the
        // selection.
        if (selection.count(index) != 0 && selection.size() > 1) {
            selection.erase(index);
        } else {
            selection.insert(index);
        }
        anchor = index;
    } else if ((modifiers & Qt::ShiftModifier) != 0 && anchor >= 0) {
        // The anchor does not move here, so the next Shift click measures from the same page: with
        // anchor 2, clicking 5 selects 2 to 5, and then clicking 0 selects 0 to 2.
        selection.clear();
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); i++) {
            selection.insert(i);
        }
    } else {
        selection = {index};
        anchor = index;
    }
    SelectionChanged();
    if (selection.size() == 1) {
        const OxObj::CArray<OxObj::CPtr<IBatchPage>> pages = PagesOf(index);
        sinks.Notify([&pages](IPacketViewNotifications* sink) { sink->OnPagesClicked(pages); });
    }
}

// Leaves the selection alone: Qt sends an ordinary press before the double click, so Click has
// already handled it.
void CPacketViewObject::DoubleClick(const QPoint& point) {
    const int index = IndexAt(point);
    if (index >= 0) {
        const OxObj::CArray<OxObj::CPtr<IBatchPage>> pages = PagesOf(index);
        sinks.Notify([&pages](IPacketViewNotifications* sink) { sink->OnPagesDoubleClicked(pages); });
    }
}

// Returns true when the key was used, which stops the canvas from passing it on. An empty strip
// uses no key.
bool CPacketViewObject::Key(int key) {
    const int count = static_cast<int>(thumbnails.size());
    if (count == 0) {
        return false;
    }
    const int from = anchor >= 0 ? anchor : 0;
    int to = from;
    switch (key) {
    case Qt::Key_Up:
        to = std::max(0, from - 1);
        break;
    case Qt::Key_Down:
        to = std::min(count - 1, from + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter reports the anchor page alone, even when several pages are selected.
        const OxObj::CArray<OxObj::CPtr<IBatchPage>> pages = PagesOf(from);
        sinks.Notify([&pages](IPacketViewNotifications* sink) { sink->OnPagesActivated(pages); });
        return true;
    }
    default:
        return false;
    }
    // Also moves the anchor, so the next arrow key goes on from here. Sinks get OnSelectionChanged
    // first and then OnPagesClicked, in the same order as for a mouse click.
    SelectPage(to, false);
    Repaint();
    const OxObj::CArray<OxObj::CPtr<IBatchPage>> pages = PagesOf(to);
    sinks.Notify([&pages](IPacketViewNotifications* sink) { sink->OnPagesClicked(pages); });
    return true;
}

void CPacketViewObject::ContextMenu(const QPoint& point, const QPoint& global) {
    const int index = IndexAt(point);
    // A page outside the selection becomes the only selected one before its menu opens, while a
    // click inside a group keeps the group, so that the menu's commands can work on all of it.
    if (index >= 0 && selection.count(index) == 0) {
        selection = {index};
        anchor = index;
        SelectionChanged();
    }
    Tesk::CMenu* menu = index >= 0 ? pageMenu : stripMenu;
    // Sinks may have run just above, so the canvas is tested again before it is used to find the
    // owner window.
    if (menu != nullptr && !canvas.isNull()) {
        HWND owner = Tesk::GetHandle(canvas->window());
        menu->TrackPopupMenu(0, global.x(), global.y(), owner != nullptr ? owner : handle);
    }
}

void CStripCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view.Paint(painter);
}

void CStripCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        view.Click(event->position().toPoint(), event->modifiers());
    }
}

void CStripCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        view.DoubleClick(event->position().toPoint());
    }
}

void CStripCanvas::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 units for one notch of an ordinary mouse wheel.
    view.Wheel(event->angleDelta().y() / 120);
    event->accept();
}

void CStripCanvas::keyPressEvent(QKeyEvent* event) {
    if (!view.Key(event->key())) {
        // The base class ignores the key, which lets Qt offer it to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void CStripCanvas::contextMenuEvent(QContextMenuEvent* event) { view.ContextMenu(event->pos(), event->globalPos()); }

const OxObj::CRegisterCreateObject<CPacketViewObject> registerPacketView(PacketViewClassName);

} // namespace

} // namespace OxbelUI
