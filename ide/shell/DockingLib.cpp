/*
 * Docks, floats and drags the dockable windows of one main window, and writes their places to an
 * ini file and restores them. A window enters through manage, which connects it to caption
 * refreshing and tab checks. A drag runs BeginDrag, DragMove, EndDrag: dropScene describes the
 * targets, FindDockDrop picks one, and the window lands at another window, in a panel or floating.
 * Pages of a tab window share a number, taken from their host or from a property on the window.
 * Panel sizes are kept in remembered_, so leavePanels has to run while the windows still stand in
 * their panel.
 */
#include "DockingLib.h"

#include "ConjoinDockHost.h"
#include "DockForm.h"
#include "DockTitleBar.h"
#include "IniFile.h"
#include "TabDockHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>

namespace zul {

namespace {

// The number of the tab window a window is a page of.
constexpr const char* kTabHost = DockHostWindow::kTabNumber;
// Indexed by panel tag, so the order has to follow the values of kLeft, kBottom and kRight; the
// names are also part of the keys in the saved layout.
const char* const kPanelNames[] = {"Left", "Bottom", "Right"};

Qt::DockWidgetArea areaOf(int tag) {
    switch (tag) {
    case DockingLib::kLeft:
        return Qt::LeftDockWidgetArea;
    case DockingLib::kBottom:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::RightDockWidgetArea;
    }
}

// "<prefix>Height", "Width", "Top" and "Left", in that order.
void writeBounds(IniFile& ini, const std::string& section, const std::string& prefix, const QRect& bounds) {
    ini.writeInteger(section, prefix + "Height", bounds.height());
    ini.writeInteger(section, prefix + "Width", bounds.width());
    ini.writeInteger(section, prefix + "Top", bounds.top());
    ini.writeInteger(section, prefix + "Left", bounds.left());
}

Qt::Orientation sizeDirection(int tag) { return tag == DockingLib::kBottom ? Qt::Vertical : Qt::Horizontal; }

Qt::Orientation directionOf(Qt::DockWidgetArea edge) {
    return edge == Qt::TopDockWidgetArea || edge == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
}

// The geometry of a docked window is relative to its parent; mapping the origin gives screen
// coordinates, so windows in different hosts can be compared.
QRect screenRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

}  // namespace

// The rectangle that shows where a dragged window would go: a frame on top of everything, made of
// four strips so that what lies inside stays in sight.
class DockPreview : public QObject {
public:
    // The strips are tool-tip windows that let input through and do not take activation, so the
    // mouse events of the drag keep going to the widget where it began.
    explicit DockPreview(QWidget* owner) : QObject(owner) {
        for (auto& strip : strips_) {
            strip = new QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowTransparentForInput);
            strip->setObjectName(QStringLiteral("dockPreview"));
            strip->setAttribute(Qt::WA_TransparentForMouseEvents);
            strip->setAttribute(Qt::WA_ShowWithoutActivating);
            strip->setAutoFillBackground(true);
            QPalette palette = strip->palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
            strip->setPalette(palette);
        }
    }
    void show(const QRect& r) {
        // A small rectangle gets thinner strips so that opposite ones do not overlap: 100 by 50
        // gives 3, a width of 4 gives 2. QRect's right() and bottom() lie one short of the true
        // edge, hence the + 1 below. At 100 by 50 the side strips are 44 high, filling the gap
        // between top and bottom.
        const int t = std::min({kFrame, r.width() / 2, r.height() / 2});
        rect_ = r;
        strips_[0]->setGeometry(r.left(), r.top(), r.width(), t);
        strips_[1]->setGeometry(r.left(), r.bottom() + 1 - t, r.width(), t);
        strips_[2]->setGeometry(r.left(), r.top() + t, t, r.height() - 2 * t);
        strips_[3]->setGeometry(r.right() + 1 - t, r.top() + t, t, r.height() - 2 * t);
        for (QWidget* strip : strips_) {
            strip->show();
            strip->raise();
        }
    }
    ~DockPreview() override {
        // The strips are children of the owner and not of this object, so without this they would
        // stay until the owner went, after each drag.
        for (QWidget* strip : strips_) delete strip;
    }
    bool isVisible() const { return strips_[0]->isVisible(); }
    QRect geometry() const { return rect_; }

private:
    static constexpr int kFrame = 3;
    std::array<QWidget*, 4> strips_{};
    QRect rect_;
};

std::string BytesToHex(const QByteArray& bytes) { return bytes.toHex().toUpper().toStdString(); }

// Reads pairs of hex digits, so "0AFF" gives the two bytes 10 and 255. One bad pair makes the
// whole result empty, which LoadDockSites takes as no state; a single digit left at the end is
// ignored.
QByteArray HexToBytes(const std::string& text) {
    QByteArray bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const int value = QByteArray::fromStdString(text.substr(i, 2)).toInt(&ok, 16);
        // toInt alone would accept a sign or a space, as in "+5", so both characters are checked
        // to be digits as well.
        if (!ok || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

DockingLib::DockingLib(QMainWindow& main) : QObject(&main), main_(main) {
    main.setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks | QMainWindow::GroupedDragging);
    main.installEventFilter(this);
    connect(&main, &QMainWindow::tabifiedDockWidgetActivated, this, &DockingLib::refreshCaptions);
    connect(&main, &QMainWindow::tabifiedDockWidgetActivated, this, &DockingLib::tabActivated);
}

// Gives a host what the main window got in the constructor: the event filter that catches its tab
// bars, and the two reactions to a page being activated. It has to be called for a newly made
// host, or dragging its tabs does nothing here.
void DockingLib::watchHost(DockHostWindow* host) {
    host->installEventFilter(this);
    // A tab window left alone floats with its closed pages still closed.
    host->FloatTabWindow = [this](const QList<QDockWidget*>& pages, const QRect& place) {
        // Noted before the move, because FloatAt shows a window it floats alone; the closed pages
        // are hidden again afterwards.
        QList<QDockWidget*> closed;
        for (QDockWidget* page : pages)
            if (page->isHidden()) closed << page;
        FloatAt(pages, place);
        for (QDockWidget* page : closed) page->hide();
        // The caption lists visible windows, so it is made again after the closed pages are
        // hidden. The list of pages must not be empty here.
        if (TabDockHost* tabWindow = tabHostOf(pages.first())) tabWindow->UpdateCaption();
        refreshCaptions();
    };
    connect(host, &QMainWindow::tabifiedDockWidgetActivated, this, &DockingLib::tabActivated);
    connect(host, &QMainWindow::tabifiedDockWidgetActivated, this, &DockingLib::refreshCaptions);
}

// Qt's main window keeps the tab bars of its dock areas as direct children and puts the address of
// the dock window in each tab's data. Hidden bars are passed over, since they may hold tabs of an
// earlier arrangement. The result is null for a window that has no tab at present.
QTabBar* DockingLib::tabBarOf(const QDockWidget* window) const {
    if (!window->parentWidget()) return nullptr;
    for (QTabBar* bar : window->parentWidget()->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count() && !bar->isHidden(); ++i)
            if (bar->tabData(i).value<quintptr>() == quintptr(window)) return bar;
    return nullptr;
}

void DockingLib::tabActivated(QDockWidget* window) {
    auto* form = qobject_cast<DockForm*>(window);
    if (!form || !form->OnDockShow) return;
    QTabBar* bar = tabBarOf(window);
    // The callback gets the tab bar the window is shown by, or the parent when there is no bar, as
    // for a window that is not tabbed.
    form->OnDockShow(bar ? static_cast<QObject*>(bar) : window->parentWidget());
}

void DockingLib::refreshCaptions() {
    for (QDockWidget* window : windows_)
        if (QWidget* bar = window->titleBarWidget()) {
            // The length of a title bar follows from its caption, so a changed caption needs a new
            // layout as well as a new painting.
            bar->updateGeometry();
            bar->update();
        }
}

// A second call for the same window only gives it a fresh title bar; the connections below are
// made once, or each signal would be handled twice.
void DockingLib::manage(QDockWidget* window) {
    if (windows_.contains(window)) {
        QWidget* old = window->titleBarWidget();
        window->setTitleBarWidget(new DockTitleBar(
            *window, [this, window] { return captionOf(window); }, this));
        // The dock window does not delete a title bar that is replaced, so the old one is deleted
        // here, after the new one has taken its place.
        delete old;
        return;
    }
    windows_.append(window);
    // By the time this signal comes the object is no longer a dock window; the lambda uses the
    // pointer as a value to look up and does not follow it.
    connect(window, &QObject::destroyed, this, [this, window] { windows_.removeAll(window); });
    // A DockForm is handed this object; another dock window has its close event caught by
    // eventFilter, which passes it to FormClosing.
    if (auto* form = qobject_cast<DockForm*>(window))
        form->setDockingLib(this);
    else
        window->installEventFilter(this);
    // The caption bar shows the tab window's caption while the window is one of its pages.
    window->setTitleBarWidget(new DockTitleBar(
        *window, [this, window] { return captionOf(window); }, this));
    connect(window, &QDockWidget::visibilityChanged, this, &DockingLib::refreshCaptions);
    connect(window, &QDockWidget::dockLocationChanged, this, [this, window] {
        refreshCaptions();
        // The signal comes while the window is being docked, so the check waits for the event loop
        // instead of floating the window in the middle of it. With the window as context, the call
        // is dropped if the window is destroyed first.
        QTimer::singleShot(0, window, [this, window] { refuseDeniedTab(window); });
    });
    connect(window, &QDockWidget::topLevelChanged, this, &DockingLib::refreshCaptions);
    connect(window, &QWidget::windowTitleChanged, this, &DockingLib::refreshCaptions);
    // Title bars in the bottom panel run vertically, reading bottom to top.
    connect(window, &QDockWidget::dockLocationChanged, this, [window](Qt::DockWidgetArea area) {
        // Changing the features emits featuresChanged, on which DockTitleBar has itself laid out
        // again in the new direction.
        window->setFeatures(area == Qt::BottomDockWidgetArea
                                ? window->features() | QDockWidget::DockWidgetVerticalTitleBar
                                : window->features() & ~QDockWidget::DockWidgetVerticalTitleBar);
    });
}

// Serves several kinds of watched objects: the main window and the hosts, the tab bars found in
// them, and dock windows that are no DockForm. Installing the filter again on a known tab bar does
// no harm, as Qt keeps one entry for each filter object.
bool DockingLib::eventFilter(QObject* watched, QEvent* event) {
    // The tab bars of tab windows: dragging a tab drags that page.
    if (event->type() == QEvent::ChildPolished)
        if (auto* bar = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(event)->child()))
            bar->installEventFilter(this);
    // Tab bars are dealt with first and completely, so nothing below sees their events.
    if (auto* bar = qobject_cast<QTabBar*>(watched)) return tabBarEvent(bar, event);
    if (watched == &main_) {
        // Panels restored before the main window was shown get their sizes now, once the event
        // loop runs again and the window has its own size.
        if (event->type() == QEvent::Show && openPanelsPending_) QTimer::singleShot(0, this, &DockingLib::openPanels);
        // A panel opened at a quarter of the client keeps to a quarter while the main window takes its
        // size, until the user sizes the panel.
        if (event->type() == QEvent::Resize)
            for (int tag = kLeft; tag <= kRight; ++tag) {
                // Zero means that this panel does not follow the main window; SetPanelVisible sets
                // it when it opens a panel that has no size yet.
                int& applied = quarterApplied_[size_t(tag)];
                if (!applied) continue;
                // The panel still has its old size when the event arrives. If that differs from
                // the size last applied by more than two pixels, something else sized the panel,
                // and it stops following. A closed panel measures 0 and stops too.
                if (std::abs(panelSize(tag) - applied) > 2) {
                    applied = 0;
                    continue;
                }
                for (QDockWidget* window : windows_)
                    if (!window->isHidden() && tagOf(window) == tag) {
                        // When the main window grows from 1200 to 1600 wide, a side panel goes
                        // from 300 to 400. One visible window is enough to size the whole panel,
                        // hence the break after the first.
                        const int size = quarter(tag);
                        remembered_[size_t(tag)] = applied = size;
                        QTimer::singleShot(0, window, [this, tag, window, size] { resizePanel(tag, window, size); });
                        break;
                    }
            }
        return QObject::eventFilter(watched, event);
    }
    // A dock window that is no dockable form closes as the forms do.
    if (event->type() == QEvent::Close)
        if (auto* window = qobject_cast<QDockWidget*>(watched); window && windows_.contains(window))
            FormClosing(window);
    return QObject::eventFilter(watched, event);
}

// Asks the pages already in the target's tab window whether they refuse the client. The client
// itself is skipped, so the same check serves before docking and, from refuseDeniedTab, for a
// window that is already among the pages.
bool DockingLib::tabDenied(const QDockWidget* target, QDockWidget* client) const {
    for (QDockWidget* page : tabGroup(target))
        if (auto* form = qobject_cast<DockForm*>(page); form && page != client && form->DenyTabDock(client))
            return true;
    return false;
}

// A window that joined a tab window whose page denies it leaves again, floating.
void DockingLib::refuseDeniedTab(QDockWidget* client) {
    // Passing the client as target too makes tabDenied ask the other pages of the tab window it
    // now sits in.
    if (client->isFloating() || !tabDenied(client, client)) return;
    client->setFloating(true);
    refreshCaptions();
}

void DockingLib::FormClosing(QDockWidget* window) {
    // A floating side-by-side or tab window left with one visible window is hidden with it.
    if (DockHostWindow* host = hostOf(window)) {
        // The window is still visible while it closes, so it is passed as the one to leave out of
        // the caption.
        host->UpdateCaption(window);
        if (host->visibleDocked(window) <= 1) host->hide();
        return;
    }
    // Closing hides: the last visible window of a panel closes the panel, which keeps its size.
    if (const int tag = tagOf(window); tag >= 0) SetPanelVisible(tag, false, nullptr);
    refreshCaptions();
}

// The panel a window is docked in, or -1 when it floats, belongs to a host or lies in another
// area. Most of the panel logic rests on this test, so windows in side-by-side and tab hosts do
// not count as part of a panel, even though findChildren on the main window returns them.
int DockingLib::tagOf(const QDockWidget* window) const {
    if (window->isFloating() || window->parentWidget() != &main_) return -1;
    switch (main_.dockWidgetArea(const_cast<QDockWidget*>(window))) {
    case Qt::LeftDockWidgetArea:
        return kLeft;
    case Qt::BottomDockWidgetArea:
        return kBottom;
    case Qt::RightDockWidgetArea:
        return kRight;
    default:
        return -1;
    }
}

// Counts by isHidden and not isVisible, so a page behind another tab counts, and so does a window
// in a main window that is not shown yet.
int DockingLib::visibleDocked(int tag, const QDockWidget* except) const {
    int count = 0;
    for (QDockWidget* window : main_.findChildren<QDockWidget*>())
        if (window != except && !window->isHidden() && tagOf(window) == tag) ++count;
    return count;
}

// Height for the bottom panel, width for the others, taken from the largest window not hidden. A
// closed panel gives 0, which callers take as no size to remember.
int DockingLib::panelSize(int tag) const {
    int size = 0;
    for (QDockWidget* window : main_.findChildren<QDockWidget*>())
        if (!window->isHidden() && tagOf(window) == tag)
            size = std::max(size, tag == kBottom ? window->height() : window->width());
    return size;
}

// With a main window of 1200 by 800 this is 300 for the side panels and 200 for the bottom one.
int DockingLib::quarter(int tag) const { return tag == kBottom ? main_.height() / 4 : main_.width() / 4; }

void DockingLib::resizePanel(int tag, QDockWidget* window, int size) {
    // A window that has left the panel since the resize was asked for leaves the panel as it is.
    if (tagOf(window) != tag) return;
    main_.resizeDocks({window}, {size}, sizeDirection(tag));
}

// Opens a panel at its remembered size through the given window, or closes it and remembers the
// size. Without a window, opening only makes sure that a size is set.
void DockingLib::SetPanelVisible(int tag, bool show, QDockWidget* window) {
    if (tag < 0 || tag > 2) return;
    if (!show) {
        // The window being closed is still counted, so 1 means it is the last one and the panel
        // can go; with 2 or more the panel stays open.
        if (visibleDocked(tag) > 1) return;
        // Measured before the windows are hidden, since afterwards panelSize gives 0. A panel that
        // is already closed leaves the earlier size alone.
        if (const int size = panelSize(tag)) remembered_[size_t(tag)] = size;
        for (QDockWidget* docked : main_.findChildren<QDockWidget*>())
            if (tagOf(docked) == tag) docked->hide();
        return;
    }
    int& size = remembered_[size_t(tag)];
    // First opening without a saved size: a quarter of the main window. Recording it in
    // quarterApplied_ as well is what makes the panel follow later resizes in eventFilter.
    if (size == 0) quarterApplied_[size_t(tag)] = size = quarter(tag);
    if (!window) return;
    window->show();
    // size refers to the stored value, which may change before the timer fires; the copy keeps
    // both resizes at the same number.
    const int wanted = size;
    resizePanel(tag, window, wanted);
    // The area takes its size once the layout has run.
    QTimer::singleShot(0, window, [this, tag, window, wanted] { resizePanel(tag, window, wanted); });
}

// Out of the main window it is docked in (this one or a host), out of any tab window.
void DockingLib::undock(QDockWidget* window) { DockHostWindow::TakeOut(window); }

// Takes a window out of its panel, host or tab window and clears its number, so that tabHostTag no
// longer links it to its former pages. The panel size is noted first, while it can still be
// measured.
void DockingLib::Release(QDockWidget* window) {
    leavePanels({window});
    undock(window);
    window->setFloating(false);
    window->setProperty(kTabHost, QVariant());
    refreshCaptions();
}

// Makes the clients pages of the target's tab window, or founds one. The checks come before
// anything moves, so one unsuitable client leaves all of them where they were: the target itself,
// a page already there, or one that a page refuses. The list of clients must not be empty, as the
// last one is raised.
bool DockingLib::DockInTabWindow(QDockWidget* target, const QList<QDockWidget*>& clients) {
    const QList<QDockWidget*> pages = tabGroup(target);
    for (QDockWidget* client : clients)
        if (client == target || (pages.size() > 1 && pages.contains(client)) || tabDenied(target, client)) return false;
    leavePanels(clients);
    if (TabDockHost* host = tabHostOf(target)) {
        for (QDockWidget* client : clients) host->Dock(client);
    } else if (ConjoinDockHost* conjoin = conjoinHostOf(target); conjoin && isFloatingPage(target)) {
        // A tab window beside others in a side-by-side window takes the clients as its last pages.
        const int tag = tabHostTag(target);
        for (QDockWidget* client : clients) {
            // The number is set before docking, because a side-by-side window tells the pages of
            // one tab window by it.
            client->setProperty(kTabHost, tag);
            conjoin->DockPage(target, client);
        }
    } else if (tagOf(target) >= 0) {
        // A target standing alone in a panel has no number yet; it gets one here and the clients
        // then take the same.
        if (!tabHostTag(target)) target->setProperty(kTabHost, newTabHost());
        for (QDockWidget* client : clients) {
            undock(client);
            client->setFloating(false);
            main_.tabifyDockWidget(target, client);
            client->setFloating(false);
            client->setProperty(kTabHost, tabHostTag(target));
            client->show();
        }
        clients.last()->raise();
    } else {
        // Out of the panels: a new floating tab window at the target's place.
        const QRect bounds = target->isFloating() ? target->geometry() : screenRect(target);
        // Reached by a floating target and by one that sits alone in a side-by-side window. The
        // target is docked first, so it becomes the first page, and the last client is the one
        // shown.
        TabDockHost* host = newFloatingTabWindow(bounds);
        host->Dock(target);
        for (QDockWidget* client : clients) host->Dock(client);
        host->show();
        clients.last()->raise();
    }
    refreshCaptions();
    return true;
}

// Tag 0 asks for a new number; the saved layout passes its own, so that pages restored later find
// this window again.
TabDockHost* DockingLib::newFloatingTabWindow(const QRect& bounds, int tag) {
    auto* host = new TabDockHost(&main_, tag ? tag : newTabHost());
    // Keeps new numbers clear of restored ones: with the counter at 3 and a restored tag of 7 it
    // becomes 7, and the next new tab window gets 8.
    tabHostCounter_ = std::max(tabHostCounter_, host->tag());
    watchHost(host);
    host->setGeometry(bounds);
    return host;
}

// Docks the clients beside the target within the main window. What is needed about the old
// arrangement (pages, current page, area, neighbours) is collected first, because the steps that
// follow take it apart. Neither the clients nor the target's area may be empty; hosts are served
// by DockSideBySide instead.
void DockingLib::DockBeside(QDockWidget* target, const QList<QDockWidget*>& clients, Qt::DockWidgetArea edge) {
    // The target's tab window (the target alone when it is in none), in tab order, and its current page.
    QList<QDockWidget*> pages = tabGroup(target);
    // The page on top is the one with a visible region; it is raised again at the end, since
    // docking the pages anew changes which one shows.
    QDockWidget* current = target;
    for (QDockWidget* page : pages)
        if (!page->visibleRegion().isEmpty() && !clients.contains(page)) current = page;
    for (QDockWidget* client : clients) pages.removeAll(client);
    const Qt::DockWidgetArea area = main_.dockWidgetArea(target);
    // Windows in a side panel lie one above the other, those in the bottom panel side by side; the
    // neighbours are searched and the place is restored along that direction.
    const Qt::Orientation stacking =
        area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
    const auto [before, after] = neighbours(current, pages + clients, stacking);
    leavePanels(clients);
    for (QDockWidget* client : clients) {
        undock(client);
        client->setFloating(false);
        client->setProperty(kTabHost, clients.size() > 1 ? tabHostTag(clients.first()) : QVariant());
    }
    if (clients.size() > 1 && !tabHostTag(clients.first()))
        for (QDockWidget* client : clients) client->setProperty(kTabHost, newTabHost());
    const Qt::Orientation direction = directionOf(edge);
    QDockWidget* first = clients.first();
    QDockWidget* anchor = target;
    main_.splitDockWidget(target, first, direction);
    // The main window splits no page of a tab window (nor a window that was one): it makes the client
    // a page instead. Then the tab window is docked again from its first page alone, next to the
    // window it followed (or before the one it preceded, or at the end of its panel), split there, and
    // its other pages join it again in their order.
    if (pages.size() > 1 || main_.tabifiedDockWidgets(target).contains(first)) {
        anchor = pages.first();
        // Taking the pages out frees the target of its tab window. For pages A, B and C below a
        // window P, A is split from P, the client is split from A, and B and C are tabified onto A
        // further down. removeDockWidget also hides a window, so the shows that follow are needed.
        for (QDockWidget* page : pages) main_.removeDockWidget(page);
        main_.removeDockWidget(first);
        if (before) {
            main_.splitDockWidget(before, anchor, stacking);
        } else if (after) {
            // Splitting puts the second window behind the first. The first call gives after,
            // anchor; the second moves after behind the anchor, which leaves the anchor in front
            // of it.
            main_.splitDockWidget(after, anchor, stacking);
            main_.splitDockWidget(anchor, after, stacking);
        } else {
            main_.addDockWidget(area, anchor);
        }
        anchor->show();
        main_.splitDockWidget(anchor, first, direction);
    }
    // A floating window leaves its own window only once it has a place in the layout.
    first->setFloating(false);
    // Left and top: the client goes first.
    if (edge == Qt::LeftDockWidgetArea || edge == Qt::TopDockWidgetArea)
        main_.splitDockWidget(first, anchor, direction);
    // A target without a tab window has no pages beyond the anchor, so this loop does nothing
    // then.
    for (QDockWidget* page : pages.mid(1)) {
        main_.tabifyDockWidget(anchor, page);
        page->show();
    }
    if (pages.size() > 1) current->raise();
    for (QDockWidget* client : clients.mid(1)) main_.tabifyDockWidget(first, client);
    for (QDockWidget* client : clients) {
        client->setFloating(false);
        client->show();
    }
    clients.last()->raise();
    refreshCaptions();
    // The tab window's place is shared in halves once the layout has run.
    QTimer::singleShot(0, this, [this, shown = QPointer(current), first = QPointer(first), direction] {
        if (!shown || !first || main_.dockWidgetArea(shown) != main_.dockWidgetArea(first)) return;
        // Both may have been deleted or moved to another area since, hence the check above. A room
        // of 301 is split into 150 and 151, so no pixel is lost to rounding.
        const int room =
            direction == Qt::Vertical ? shown->height() + first->height() : shown->width() + first->width();
        main_.resizeDocks({shown, first}, {room / 2, room - room / 2}, direction);
    });
}

std::pair<QDockWidget*, QDockWidget*> DockingLib::neighbours(const QDockWidget* shown, const QList<QDockWidget*>& skip,
                                                             Qt::Orientation stacking) const {
    // QRect's bottom and right are the last pixel inside, so a window ending at 99 counts as
    // before one starting at 100.
    const auto start = [stacking](const QRect& r) { return stacking == Qt::Vertical ? r.top() : r.left(); };
    const auto end = [stacking](const QRect& r) { return stacking == Qt::Vertical ? r.bottom() : r.right(); };
    const QRect place = screenRect(shown);
    QDockWidget *before = nullptr, *after = nullptr;
    for (QDockWidget* other : main_.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only a window that is no page of a tab window can be split.
        if (skip.contains(other) || other->isHidden() || other->visibleRegion().isEmpty() ||
            tagOf(other) != tagOf(shown) || !main_.tabifiedDockWidgets(other).isEmpty())
            continue;
        const QRect r = screenRect(other);
        // The nearest one wins: for a window starting at 200, one ending at 197 is taken over one
        // ending at 99. The next line does the same on the other side.
        if (end(r) < start(place) && (!before || end(r) > end(screenRect(before)))) before = other;
        if (start(r) > end(place) && (!after || start(r) < start(screenRect(after)))) after = other;
    }
    return {before, after};
}

// Docks the windows in a panel, several of them as one tab window that keeps its number or gets a
// new one. The first is added to the area and the others are tabified onto it. They have all been
// shown when visibleDocked is compared with their count, so a higher count means the panel was
// open already and keeps its size.
void DockingLib::DockIntoPanel(const QList<QDockWidget*>& windows, int tag) {
    if (windows.isEmpty() || tag < kLeft || tag > kRight) return;
    leavePanels(windows);
    const int group = windows.size() < 2 ? 0 : tabHostTag(windows.first()) ? tabHostTag(windows.first()) : newTabHost();
    QDockWidget* first = windows.first();
    for (QDockWidget* window : windows) {
        undock(window);
        window->setFloating(false);
        window->setProperty(kTabHost, group ? QVariant(group) : QVariant());
        if (window == first)
            main_.addDockWidget(areaOf(tag), window);
        else
            main_.tabifyDockWidget(first, window);
        window->setFloating(false);
        window->show();
    }
    first->raise();
    // A panel that held none of its windows before opens at its size.
    if (visibleDocked(tag) == int(windows.size())) SetPanelVisible(tag, true, first);
    refreshCaptions();
}

// Floats windows at a rectangle on the screen: one by itself, several as a floating tab window.
// One that floats already is only moved.
void DockingLib::FloatAt(const QList<QDockWidget*>& windows, const QRect& outline) {
    if (windows.isEmpty()) return;
    leavePanels(windows);
    if (windows.size() == 1) {
        QDockWidget* window = windows.first();
        if (!window->isFloating()) {
            undock(window);
            window->setProperty(kTabHost, QVariant());
            // Coming out of a host, the window has to belong to the main window again before it
            // floats, so it is given a place there first.
            main_.addDockWidget(Qt::RightDockWidgetArea, window);
            window->setFloating(true);
        }
        window->setGeometry(outline);
        window->show();
        refreshCaptions();
        return;
    }
    // The whole tab window was dragged and floats already, so moving its host is enough; if only
    // some of its pages are meant, a new host is made below.
    if (TabDockHost* host = tabHostOf(windows.first()); host && host->docked().size() == windows.size()) {
        host->setGeometry(outline);
        return;
    }
    // Read while the pages are still together, as the number in a side-by-side window does not
    // hold for a page left alone. A result of 0 leads to a new number.
    const int tag = tabHostTag(windows.first());
    TabDockHost* host = newFloatingTabWindow(outline, tag);
    for (QDockWidget* window : windows) {
        // From here on the host's tag gives the number, so the property is cleared and cannot
        // bring back an old one when the page leaves.
        window->setProperty(kTabHost, QVariant());
        host->Dock(window);
    }
    windows.first()->raise();
    host->show();
    refreshCaptions();
}

// Remembers the size of each panel that is about to lose its last visible windows. With two
// visible windows and both leaving, the size is stored; with one staying, the panel stays open and
// nothing is stored. Called after the windows have moved, it would find them gone and store
// nothing.
void DockingLib::leavePanels(const QList<QDockWidget*>& windows) {
    for (int tag = kLeft; tag <= kRight; ++tag) {
        int leaving = 0;
        for (QDockWidget* window : windows)
            if (!window->isHidden() && tagOf(window) == tag) ++leaving;
        if (leaving && visibleDocked(tag) <= leaving)
            if (const int size = panelSize(tag)) remembered_[size_t(tag)] = size;
    }
}

namespace {

// Searches one type of host at a time, so a tab window and a side-by-side window may carry the
// same number without being confused.
template <class Host>
Host* findHost(const QMainWindow& main, int tag) {
    for (Host* host : main.findChildren<Host*>())
        if (host->tag() == tag) return host;
    return nullptr;
}

}  // namespace

// Goes by the parent, which Qt leaves unchanged when a dock window floats; where floating matters,
// callers test isFloating themselves.
DockHostWindow* DockingLib::hostOf(const QDockWidget* window) const {
    return qobject_cast<DockHostWindow*>(window->parentWidget());
}
TabDockHost* DockingLib::tabHostOf(const QDockWidget* window) const {
    return qobject_cast<TabDockHost*>(window->parentWidget());
}
ConjoinDockHost* DockingLib::conjoinHostOf(const QDockWidget* window) const {
    return qobject_cast<ConjoinDockHost*>(window->parentWidget());
}
// True for a page of a floating tab window, and for a page of a tab window inside a side-by-side
// one; a window alone in a side-by-side window is no page.
bool DockingLib::isFloatingPage(const QDockWidget* window) const {
    return tabHostOf(window) || (conjoinHostOf(window) && tabHostTag(window));
}
TabDockHost* DockingLib::findTabHost(int tag) const { return findHost<TabDockHost>(main_, tag); }
ConjoinDockHost* DockingLib::findConjoinHost(int tag) const { return findHost<ConjoinDockHost>(main_, tag); }

// Docks the clients beside a target outside the panels. If the target is in no side-by-side window
// yet, one is made at the target's place and takes the target first, so that the clients have
// something to be docked beside.
ConjoinDockHost* DockingLib::DockSideBySide(QDockWidget* target, const QList<QDockWidget*>& clients,
                                            Qt::DockWidgetArea edge) {
    if (clients.isEmpty()) return nullptr;
    // A tab window keeps its number, and the page it showed, beside the target.
    const int group = clients.size() < 2 ? 0 : tabHostTag(clients.first()) ? tabHostTag(clients.first()) : newTabHost();
    // Found before the windows move, since moving them changes which page is on top. A hidden tab
    // window falls back to its first page.
    QDockWidget* current = clients.first();
    for (QDockWidget* client : clients)
        if (!client->isHidden() && !client->visibleRegion().isEmpty()) current = client;
    leavePanels(clients);
    ConjoinDockHost* host = conjoinHostOf(target);
    if (!host) {
        const QRect bounds = target->isFloating() ? target->geometry() : screenRect(target);
        host = new ConjoinDockHost(&main_);
        watchHost(host);
        host->setGeometry(bounds);
        host->Dock(target);
    }
    // Done before docking, because the numbers tell the host which windows belong together. A
    // single client gets its number cleared and stands as a window of its own.
    for (QDockWidget* client : clients) client->setProperty(kTabHost, group ? QVariant(group) : QVariant());
    host->DockBeside(target, clients, edge);
    host->show();
    current->raise();
    refreshCaptions();
    return host;
}

// Shows a window wherever it is, opening what encloses it if that is closed: a hidden host, an
// empty panel at its remembered size, or the form's own page control. If the form reports that it
// showed itself there, nothing more is done, not even raising.
void DockingLib::ShowDockableForm(QDockWidget* window) {
    const int tag = tagOf(window);
    auto* form = qobject_cast<DockForm*>(window);
    if (DockHostWindow* host = hostOf(window); host && host->isHidden()) {
        host->show();
        window->show();
        host->UpdateCaption();
    } else if (tag >= 0 && visibleDocked(tag) == 0) {
        SetPanelVisible(tag, true, window);
    } else if (form && form->ShowInPageControl()) {
        return;
    } else {
        window->show();
    }
    window->raise();
}

// isHidden covers only the window's own state: in a closed host it may still be false, so the host
// is asked as well. A page behind another tab counts as showing.
bool DockingLib::IsFormShowing(const QDockWidget* window) const {
    if (window->isHidden()) return false;
    if (window->isFloating()) return true;
    if (DockHostWindow* host = hostOf(window)) return host->isVisible();
    const int tag = tagOf(window);
    return tag >= 0 && panelSize(tag) > 0 && window->isVisible();
}

// Counting up before returning keeps a number from being given twice; 0 stands for no tab window,
// as tabHostTag returns it.
int DockingLib::newTabHost() { return ++tabHostCounter_; }

void DockingLib::DockInNewTabWindow(QDockWidget* window, int tag) {
    DockInPanel(window, tag);
    window->setProperty(kTabHost, newTabHost());
}

void DockingLib::DockInPanel(QDockWidget* window, int tag) {
    window->setFloating(false);
    main_.addDockWidget(areaOf(tag), window);
}

// The number of the tab window a window belongs to, 0 for none. A host's own tag goes before the
// property. In the main window the property is taken as it stands, even for a floating window, so
// callers that need a docked one also check isFloating.
int DockingLib::tabHostTag(const QDockWidget* window) const {
    if (TabDockHost* host = tabHostOf(window)) return host->tag();
    // In a side-by-side window the number holds while another window there carries it too.
    if (ConjoinDockHost* host = conjoinHostOf(window)) {
        for (const QList<QDockWidget*>& part : host->parts())
            if (part.contains(window)) return part.size() > 1 ? window->property(kTabHost).toInt() : 0;
        return 0;
    }
    if (const int tag = window->property(kTabHost).toInt()) return tag;
    return 0;
}

// The windows that show as one with this one, itself included, in tab order. Closed pages are part
// of the result, so moving a tab window takes them along; captionOf filters them out.
QList<QDockWidget*> DockingLib::tabGroup(const QDockWidget* window) const {
    QList<QDockWidget*> group;
    if (TabDockHost* host = tabHostOf(window)) {
        group = host->docked();
    } else if (ConjoinDockHost* conjoin = conjoinHostOf(window)) {
        for (const QList<QDockWidget*>& part : conjoin->parts())
            if (part.contains(window)) group = part;
    } else if (window->parentWidget() != &main_) {
        return {const_cast<QDockWidget*>(window)};
    } else {
        // Qt's list leaves out the window asked about, so it is added below; walking through
        // windows_ keeps to managed windows and to the order in which they were registered.
        const QList<QDockWidget*> others = main_.tabifiedDockWidgets(const_cast<QDockWidget*>(window));
        for (QDockWidget* member : windows_)
            // A window floated out of the group keeps its place there only to come back to.
            if (member == window || (others.contains(member) && !member->isFloating())) group << member;
    }
    // In the order of their tabs, which is the order they were docked in; hidden pages have no tab.
    QTabBar* bar = nullptr;
    for (const QDockWidget* member : group)
        if ((bar = tabBarOf(member))) break;
    if (bar) {
        const auto tabIndex = [bar](const QDockWidget* page) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabData(i).value<quintptr>() == quintptr(page)) return i;
            return bar->count();
        };
        // A page without a tab gets an index past the last one and goes to the end: with Output at
        // 0 and Debug at 1, a closed page counts as 2. The stable sort keeps several closed pages
        // in their former order.
        std::stable_sort(group.begin(), group.end(),
                         [&](const QDockWidget* a, const QDockWidget* b) { return tabIndex(a) < tabIndex(b); });
    }
    return group;
}

// Joins the titles of the visible pages, as in "Output, Debug". A floating window, or one whose
// whole group is closed, shows its own title.
QString DockingLib::captionOf(const QDockWidget* window) const {
    QStringList captions;
    if (!window->isFloating())
        for (QDockWidget* member : tabGroup(window))
            if (!member->isHidden()) captions << member->windowTitle();
    return captions.isEmpty() ? window->windowTitle() : captions.join(QStringLiteral(", "));
}

QString DockingLib::tabHostCaption(int tag) const {
    for (QDockWidget* window : windows_)
        if (tabHostTag(window) == tag && !window->isHidden() && !window->isFloating()) return captionOf(window);
    return {};
}

// Describes the screen for FindDockDrop; a drag has to be running, as the dragged windows are left
// out of it. Windows that are covered or not shown are no targets.
DockDropScene DockingLib::dropScene(QList<QDockWidget*>& targets) const {
    DockDropScene scene;
    targets.clear();
    // Windows out of the main window lie on top of it.
    for (const bool outside : {true, false})
        for (QDockWidget* window : windows_) {
            if (drag_->windows.contains(window) || !qobject_cast<DockForm*>(window) ||
                (window->window() != &main_) != outside)
                continue;
            if (!window->isVisible() || window->visibleRegion().isEmpty() || !window->window()->isVisible()) continue;
            // A window held by a page control of its own is that control's, not a target of its own.
            if (!qobject_cast<QMainWindow*>(window->parentWidget())) continue;
            // Both lists grow together, so the index of a window in the scene is also its index in
            // targets; DragMove and EndDrag rely on this.
            targets << window;
            scene.windows.push_back({screenRect(window), tagOf(window) >= 0, isFloatingPage(window)});
        }
    // A closed panel lies along its edge of the editor area.
    const QWidget* centre = main_.centralWidget();
    const QRect middle = centre ? screenRect(centre) : screenRect(&main_);
    for (int tag = kLeft; tag <= kRight; ++tag) {
        QRect panel;
        for (QDockWidget* window : windows_)
            if (!window->isHidden() && tagOf(window) == tag && !window->visibleRegion().isEmpty())
                panel |= screenRect(window);
        // A closed panel gets a strip without thickness: with an editor area from x 200 to 999,
        // the right panel lies at x 1000 with width 0, at full height. So it still has a place to
        // be dropped on.
        if (panel.isNull()) {
            if (tag == kLeft)
                panel = QRect(middle.left(), middle.top(), 0, middle.height());
            else if (tag == kRight)
                panel = QRect(middle.right() + 1, middle.top(), 0, middle.height());
            else
                panel = QRect(middle.left(), middle.bottom() + 1, middle.width(), 0);
        }
        scene.panels[size_t(tag)] = panel;
    }
    scene.quarter = QSize(quarter(kLeft), quarter(kBottom));
    return scene;
}

// Starts a drag from a title bar, where the whole tab window goes along, or from a tab, where one
// page does. A tab window with a single page is treated as a plain window.
void DockingLib::BeginDrag(QDockWidget* window, bool tabWindow, QPoint pressGlobal) {
    Drag drag;
    drag.windows = tabWindow ? tabGroup(window) : QList<QDockWidget*>{window};
    drag.tabWindow = drag.windows.size() > 1;
    // The outline is the window's, or its floating tab window's.
    const QWidget* moved = window;
    if (TabDockHost* host = tabHostOf(window); host && drag.tabWindow) moved = host;
    const QRect outline = moved->isWindow() ? moved->geometry() : screenRect(moved);
    // The distance from the outline's corner to the mouse stays the same during the drag: pressed
    // at 130, 110 on a window at 100, 100 it is 30, 10, so with the mouse at 500, 400 the outline
    // starts at 470, 390.
    drag.offset = pressGlobal - outline.topLeft();
    drag.size = outline.size();
    drag_ = drag;
    DragMove(pressGlobal);
}

void DockingLib::DragMove(QPoint global) {
    if (!drag_) return;
    const DockDropScene scene = dropScene(drag_->targets);
    // The scene is built anew at each move, so windows shown or closed meanwhile are taken into
    // account.
    drag_->drop = FindDockDrop(scene, global, QRect(global - drag_->offset, drag_->size), drag_->tabWindow);
    // Cleared at each move, so that it holds only while the form under the mouse answers with a
    // rectangle of its own; EndDrag then hands the drop to that form through DockDropClient.
    drag_->taken = false;
    if (drag_->drop.kind == DockDrop::Kind::Window)
        if (auto* form = qobject_cast<DockForm*>(drag_->targets[drag_->drop.window]))
            if (const std::optional<QRect> rect = form->DockOverRect(drag_->windows, global)) {
                drag_->drop.preview = *rect;
                drag_->taken = true;
            }
    showPreview(drag_->drop.preview);
}

std::optional<QRect> DockingLib::dragPreview() const {
    if (!preview_ || !preview_->isVisible()) return std::nullopt;
    return preview_->geometry();
}

void DockingLib::showPreview(const QRect& rect) {
    if (!preview_) preview_ = new DockPreview(&main_);
    preview_->show(rect);
}

void DockingLib::EndDrag(QPoint global) {
    if (!drag_) return;
    // Works out the drop once more for the point of release, which may differ from the last move,
    // and so also renews the list of targets.
    DragMove(global);
    const Drag drag = *drag_;
    // The drag is over before any window is docked: the docking below works on the copy, and
    // dragging handlers called meanwhile find no drag running.
    drag_.reset();
    // A new preview for each drag lies above every window made since.
    delete preview_;
    preview_ = nullptr;
    switch (drag.drop.kind) {
    case DockDrop::Kind::Window: {
        // A form that offered its own rectangle takes the client itself; otherwise
        // HandleDockClient gets the position within the target. Only the first window is passed,
        // with a flag telling that its whole tab window is meant.
        QDockWidget* target = drag.targets[drag.drop.window];
        if (auto* form = qobject_cast<DockForm*>(target); form && drag.taken)
            form->DockDropClient(drag.windows.first());
        else if (form)
            form->HandleDockClient(drag.windows.first(), global - target->mapToGlobal(QPoint(0, 0)), drag.tabWindow);
        break;
    }
    case DockDrop::Kind::Panel:
        DockIntoPanel(drag.windows, drag.drop.panel);
        break;
    case DockDrop::Kind::Float:
        FloatAt(drag.windows, drag.drop.preview);
        break;
    }
}

// Returns true where the event is used up by a drag, so the tab bar does not act on it too.
// Presses and plain releases go on to the bar, which still switches pages as usual.
bool DockingLib::tabBarEvent(QTabBar* bar, QEvent* event) {
    // The cast is made before the type is known, so the pointer may be used only in the three
    // mouse cases.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            tabPress_ = {bar, bar->tabAt(mouse->position().toPoint()), mouse->globalPosition().toPoint()};
        return false;
    case QEvent::MouseMove: {
        const QPoint global = mouse->globalPosition().toPoint();
        if (drag_ && tabPress_.bar == bar) {
            DragMove(global);
            return true;
        }
        // A drag starts when the button went down on a tab of this bar, is still held and the
        // mouse has gone further than the platform's drag distance; less than that stays a click.
        if (tabPress_.bar != bar || tabPress_.index < 0 || !(mouse->buttons() & Qt::LeftButton) ||
            (global - tabPress_.global).manhattanLength() <= QApplication::startDragDistance())
            return false;
        auto* window = reinterpret_cast<QDockWidget*>(bar->tabData(tabPress_.index).value<quintptr>());
        // The address from the tab is looked up before it is followed, which leaves out windows
        // that are not managed here.
        if (!windows_.contains(window)) return false;
        BeginDrag(window, false, tabPress_.global);
        DragMove(global);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (drag_ && tabPress_.bar == bar) {
            // Forgotten before EndDrag, since docking can rearrange the tabs and the stored index
            // would then mean another page.
            tabPress_ = {};
            EndDrag(mouse->globalPosition().toPoint());
            return true;
        }
        tabPress_ = {};
        return false;
    default:
        return false;
    }
}

// Writes where a window is, in one of five forms: floating, a page in a side-by-side window, alone
// in one, a page of a tab window (floating or in a panel), or alone in a panel. LoadFormLayout
// tells them apart by "Docked", "Dock Host" and the tab host keys, so both have to change
// together.
void DockingLib::SaveFormLayout(IniFile& ini, QDockWidget* window, const std::string& section) {
    // Windows tabified together share one tab window: the number of one of them, or a new one.
    const QList<QDockWidget*> group = main_.tabifiedDockWidgets(window);
    if (!group.isEmpty() && tabHostTag(window) == 0) {
        // The highest number among the other pages is taken, so pages saved one after the other
        // end up with the same one.
        int tag = 0;
        for (QDockWidget* other : group) tag = std::max(tag, tabHostTag(other));
        window->setProperty(kTabHost, tag ? tag : newTabHost());
    }
    const bool floating = window->isFloating();
    const int panel = tagOf(window);
    ConjoinDockHost* conjoin = floating ? nullptr : conjoinHostOf(window);
    const int tabHost = floating || conjoin ? 0 : tabHostTag(window);
    // The forms use different keys, so the old ones are removed first; a leftover "Dock Tab Host"
    // could lead the loader to the wrong form.
    ini.eraseSection(section);
    ini.writeBool(section, "Docked", !floating);
    // A side-by-side window: its place on the screen, whether it shows, and how its windows lie in it.
    const auto writeSideBySide = [&] {
        writeBounds(ini, section, "Dock Host ", conjoin->geometry());
        ini.writeBool(section, "Dock Host Visible", conjoin->isVisible());
        ini.writeString(section, "Dock Host Data", BytesToHex(conjoin->saveState()));
    };
    if (floating) {
        ini.writeString(section, "Dock Host", "0");
    } else if (conjoin && tabHostTag(window)) {
        // A page of a tab window that sits in a side-by-side window: the site of the tab window is named,
        // since the number of a side-by-side window may be a panel's too.
        ini.writeString(section, "Dock Host", "TPageControl");
        ini.writeInteger(section, "Dock Host Tag", tabHostTag(window));
        ini.writeString(section, "Dock Tab Host", "TConjoinDockHost");
        ini.writeInteger(section, "Dock Tab Host Tag", conjoin->tag());
        writeSideBySide();
    } else if (conjoin) {
        ini.writeString(section, "Dock Host", "TConjoinDockHost");
        ini.writeInteger(section, "Dock Host Tag", conjoin->tag());
        writeSideBySide();
    } else if (TabDockHost* host = tabHostOf(window)) {
        ini.writeString(section, "Dock Host", "TPageControl");
        ini.writeInteger(section, "Dock Host Tag", tabHost);
        // -1 is what LoadFormLayout checks to tell a floating tab window from one in a panel,
        // where the panel's tag is written instead.
        ini.writeInteger(section, "Dock Tab Host Tag", -1);
        writeBounds(ini, section, "Dock Host ", host->geometry());
        ini.writeBool(section, "Dock Host Visible", host->isVisible());
    } else if (tabHost) {
        ini.writeString(section, "Dock Host", "TPageControl");
        ini.writeInteger(section, "Dock Host Tag", tabHost);
        ini.writeInteger(section, "Dock Tab Host Tag", panel);
        writeBounds(ini, section, "Dock Host ", window->geometry());
        ini.writeBool(section, "Dock Host Visible", !window->isHidden());
    } else {
        ini.writeString(section, "Dock Host", "TPanel");
        ini.writeInteger(section, "Dock Host Tag", panel);
    }
    // Screen coordinates for a floating window, positions within the parent for a docked one;
    // LoadFormLayout applies them itself only to a floating window.
    writeBounds(ini, section, "", window->geometry());
    ini.writeBool(section, "Visible", !window->isHidden());
    if (!floating && !tabHost && !conjoin) ini.writeInteger(section, "Orientation", panel == kBottom ? 1 : 2);
}

// Puts a window back as SaveFormLayout wrote it. Windows are loaded one at a time and in any
// order: the first page of a tab window or host creates it, the later ones find it by number.
// False means there was nothing to restore, or a form declined its custom layout.
bool DockingLib::LoadFormLayout(const IniFile& ini, QDockWidget* window, const std::string& section) {
    const int top = int(ini.readInteger(section, "Top", 200));
    const int left = int(ini.readInteger(section, "Left", 200));
    const int height = int(ini.readInteger(section, "Height", 200));
    const int width = int(ini.readInteger(section, "Width", 200));
    const std::string host = ini.readString(section, "Dock Host");
    const int hostTag = int(ini.readInteger(section, "Dock Host Tag", 1));
    const bool visible = ini.readBool(section, "Visible", true);
    if (!ini.readBool(section, "Docked", true)) {
        // A window that the main window does not hold yet is given a place first, so that floating
        // it has an area to return to.
        if (main_.dockWidgetArea(window) == Qt::NoDockWidgetArea) main_.addDockWidget(Qt::RightDockWidgetArea, window);
        window->setFloating(true);
        window->setGeometry(left, top, width, height);
        window->setVisible(visible);
        return true;
    }
    // A missing section reads as docked by default, so it comes here and not into the floating
    // case above.
    if (!ini.sectionExists(section)) return false;
    if (host == "TPanel") {
        if (hostTag >= kLeft && hostTag <= kRight) DockInPanel(window, hostTag);
        window->setVisible(visible);
        return true;
    }
    const auto hostBounds = [&] {
        return QRect(int(ini.readInteger(section, "Dock Host Left", 200)),
                     int(ini.readInteger(section, "Dock Host Top", 200)),
                     int(ini.readInteger(section, "Dock Host Width", 200)),
                     int(ini.readInteger(section, "Dock Host Height", 200)));
    };
    const auto arrangement = [&] { return HexToBytes(ini.readString(section, "Dock Host Data")); };
    if (const int conjoinTag = int(ini.readInteger(section, "Dock Tab Host Tag", -1));
        host == "TPageControl" && ini.readString(section, "Dock Tab Host") == "TConjoinDockHost" && conjoinTag > 0 &&
        hostTag > 0) {
        // A tab window in a side-by-side window: the page joins the other pages of its number there.
        ConjoinDockHost* conjoin = sideBySideWindow(conjoinTag, hostBounds());
        QDockWidget* page = nullptr;
        // The property is compared directly, because tabHostTag gives 0 for a page that is still
        // alone in the side-by-side window, as the first restored page is.
        for (QDockWidget* other : conjoin->docked())
            if (other != window && other->property(kTabHost).toInt() == hostTag) page = other;
        // Set before Restore, so the pages restored next find this one by its number; the counter
        // then moves past it, as in newFloatingTabWindow.
        window->setProperty(kTabHost, hostTag);
        tabHostCounter_ = std::max(tabHostCounter_, hostTag);
        conjoin->Restore(window, page, arrangement());
        window->setVisible(visible);
        conjoin->UpdateCaption();
        // The host's visibility is set last, once the window is in it and has its own state.
        conjoin->setVisible(ini.readBool(section, "Dock Host Visible", false));
        return true;
    }
    if (host == "TPageControl" && ini.readInteger(section, "Dock Tab Host Tag", -1) == -1) {
        // A floating tab window, found by its number or made anew.
        TabDockHost* tabHost = findTabHost(hostTag);
        if (!tabHost) tabHost = newFloatingTabWindow(hostBounds(), hostTag);
        tabHost->Dock(window);
        window->setVisible(visible);
        tabHost->UpdateCaption();
        tabHost->setVisible(ini.readBool(section, "Dock Host Visible", false));
        return true;
    }
    if (host == "TPageControl") {
        QDockWidget* first = nullptr;
        // Looks for a page already restored with this number. Without one, this window goes into
        // the panel itself and is the one the next page joins.
        for (QDockWidget* other : windows_)
            if (other != window && tabHostTag(other) == hostTag && !other->isFloating()) first = other;
        if (first) {
            main_.tabifyDockWidget(first, window);
        } else {
            const int panel = int(ini.readInteger(section, "Dock Tab Host Tag", -1));
            // A panel tag out of range leaves the window where it is.
            if (panel >= kLeft && panel <= kRight) DockInPanel(window, panel);
        }
        window->setProperty(kTabHost, hostTag);
        tabHostCounter_ = std::max(tabHostCounter_, hostTag);
        // Shown only if both the window and its tab window were visible when saved.
        window->setVisible(visible && ini.readBool(section, "Dock Host Visible", false));
        return true;
    }
    if (host == "TConjoinDockHost") {
        ConjoinDockHost* conjoin = sideBySideWindow(hostTag, hostBounds());
        // The window stands alone in the host, so a number from an earlier place must not group it
        // with others.
        window->setProperty(kTabHost, QVariant());
        conjoin->Restore(window, nullptr, arrangement());
        window->setVisible(visible);
        conjoin->UpdateCaption();
        conjoin->setVisible(ini.readBool(section, "Dock Host Visible", false));
        return true;
    }
    // A window of the debugger's own page control restores itself; any other value leaves it in place.
    if (host == "custom") {
        auto* form = qobject_cast<DockForm*>(window);
        return form && form->RestoreCustomLayout(top, left, height, width, hostTag, visible);
    }
    return true;
}

// The bounds are used only when the window is made; a later member finds it by tag and leaves its
// place as it is.
ConjoinDockHost* DockingLib::sideBySideWindow(int tag, const QRect& bounds) {
    if (ConjoinDockHost* host = findConjoinHost(tag)) return host;
    auto* host = new ConjoinDockHost(&main_, tag);
    watchHost(host);
    host->setGeometry(bounds);
    return host;
}

// Writes the size of each panel, 0 for a closed one, next to the state of the main window. The
// same state goes under all three names, so the loader can take it from whichever entry is usable.
void DockingLib::SaveDockSites(IniFile& ini, const std::string& section) const {
    const std::string state = BytesToHex(main_.saveState());
    for (int tag = kLeft; tag <= kRight; ++tag) {
        const std::string name = kPanelNames[tag];
        const int size = panelSize(tag);
        ini.writeInteger(section, name + " Width", tag == kBottom ? main_.width() : size);
        ini.writeInteger(section, name + " Height", tag == kBottom ? size : main_.height());
        // The main window's state holds every panel's arrangement.
        ini.writeString(section, name + " Data", state);
    }
}

// Restores the arrangement and the panel sizes, but opens nothing itself: the sizes can be applied
// only when the main window has its own.
void DockingLib::LoadDockSites(const IniFile& ini, const std::string& section) {
    bool restored = false;
    for (int tag = kLeft; tag <= kRight && ini.sectionExists(section); ++tag) {
        const std::string name = kPanelNames[tag];
        if (!restored)
            if (const QByteArray state = HexToBytes(ini.readString(section, name + " Data")); !state.isEmpty())
                restored = main_.restoreState(state);
        const int size = int(ini.readInteger(section, name + (tag == kBottom ? " Height" : " Width"), 200));
        // A panel closed at saving has size 0 and keeps the size known so far; if there is none,
        // SetPanelVisible later takes a quarter.
        if (size > 0) remembered_[size_t(tag)] = size;
    }
    // Each panel opens at its size when it holds a visible window, once the main window is shown with
    // its size.
    openPanelsPending_ = true;
    if (main_.isVisible()) QTimer::singleShot(0, this, &DockingLib::openPanels);
}

void DockingLib::openPanels() {
    // Both LoadDockSites and the main window's Show event can ask for this; the flag lets the
    // first call do the work and the next do nothing.
    if (!openPanelsPending_) return;
    openPanelsPending_ = false;
    for (int tag : {kLeft, kRight, kBottom})
        for (QDockWidget* window : windows_)
            if (!window->isHidden() && tagOf(window) == tag) {
                // The window is visible already, so this applies the remembered size; one window
                // stands for its whole panel.
                SetPanelVisible(tag, true, window);
                break;
            }
}

}  // namespace zul
