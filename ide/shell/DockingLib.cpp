#include "DockingLib.h"

#include "ConjoinDockHost.h"
#include "DockForm.h"
#include "DockTitleBar.h"
#include "IniFile.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>

namespace zul {

namespace {

const char kTabHost[] = "dockTabHost";
const char* const kPanelNames[] = {"Left", "Bottom", "Right"};

Qt::DockWidgetArea areaOf(int tag) {
    switch (tag) {
    case DockingLib::kLeft: return Qt::LeftDockWidgetArea;
    case DockingLib::kBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::RightDockWidgetArea;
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

}  // namespace

std::string BytesToHex(const QByteArray& bytes) { return bytes.toHex().toUpper().toStdString(); }

QByteArray HexToBytes(const std::string& text) {
    QByteArray bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const int value = QByteArray::fromStdString(text.substr(i, 2)).toInt(&ok, 16);
        if (!ok || !std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

DockingLib::DockingLib(QMainWindow& main) : QObject(&main), main_(main) {
    main.setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks | QMainWindow::GroupedDragging);
    main.installEventFilter(this);
    connect(&main, &QMainWindow::tabifiedDockWidgetActivated, this, &DockingLib::refreshCaptions);
}

void DockingLib::refreshCaptions() {
    for (QDockWidget* window : windows_)
        if (QWidget* bar = window->titleBarWidget()) {
            bar->updateGeometry();
            bar->update();
        }
}

void DockingLib::manage(QDockWidget* window) {
    windows_.append(window);
    connect(window, &QObject::destroyed, this, [this, window] { windows_.removeAll(window); });
    if (auto* form = qobject_cast<DockForm*>(window)) form->setDockingLib(this);
    else window->installEventFilter(this);
    // The caption bar shows the tab window's caption while the window is one of its pages.
    window->setTitleBarWidget(new DockTitleBar(*window, [this, window] { return captionOf(window); }));
    connect(window, &QDockWidget::visibilityChanged, this, &DockingLib::refreshCaptions);
    connect(window, &QDockWidget::dockLocationChanged, this, [this, window] {
        refreshCaptions();
        QTimer::singleShot(0, window, [this, window] { refuseDeniedTab(window); });
    });
    connect(window, &QDockWidget::topLevelChanged, this, &DockingLib::refreshCaptions);
    connect(window, &QWidget::windowTitleChanged, this, &DockingLib::refreshCaptions);
    // Title bars in the bottom panel run vertically, reading bottom to top.
    connect(window, &QDockWidget::dockLocationChanged, this, [window](Qt::DockWidgetArea area) {
        window->setFeatures(area == Qt::BottomDockWidgetArea
                                ? window->features() | QDockWidget::DockWidgetVerticalTitleBar
                                : window->features() & ~QDockWidget::DockWidgetVerticalTitleBar);
    });
}

bool DockingLib::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_) {
        if (event->type() == QEvent::Show && openPanelsPending_) QTimer::singleShot(0, this, &DockingLib::openPanels);
        // A panel opened at a quarter of the client keeps to a quarter while the main window takes its
        // size, until the user sizes the panel.
        if (event->type() == QEvent::Resize)
            for (int tag = kLeft; tag <= kRight; ++tag) {
                int& applied = quarterApplied_[size_t(tag)];
                if (!applied) continue;
                if (std::abs(panelSize(tag) - applied) > 2) {
                    applied = 0;
                    continue;
                }
                for (QDockWidget* window : windows_)
                    if (!window->isHidden() && tagOf(window) == tag) {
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

bool DockingLib::tabDenied(const QDockWidget* target, QDockWidget* client) const {
    for (QDockWidget* page : tabGroup(target))
        if (auto* form = qobject_cast<DockForm*>(page); form && page != client && form->DenyTabDock(client)) return true;
    return false;
}

// A window that joined a tab window whose page denies it leaves again, floating.
void DockingLib::refuseDeniedTab(QDockWidget* client) {
    if (client->isFloating() || !tabDenied(client, client)) return;
    client->setFloating(true);
    refreshCaptions();
}

void DockingLib::FormClosing(QDockWidget* window) {
    // A side-by-side window left with one visible window is hidden with it.
    if (ConjoinDockHost* host = conjoinHostOf(window)) {
        host->UpdateCaption(window);
        if (host->visibleDocked(window) <= 1) host->hide();
        return;
    }
    // Closing hides: the last visible window of a panel closes the panel, which keeps its size.
    if (const int tag = tagOf(window); tag >= 0) SetPanelVisible(tag, false, nullptr);
    refreshCaptions();
}

int DockingLib::tagOf(const QDockWidget* window) const {
    if (window->isFloating() || window->parentWidget() != &main_) return -1;
    switch (main_.dockWidgetArea(const_cast<QDockWidget*>(window))) {
    case Qt::LeftDockWidgetArea: return kLeft;
    case Qt::BottomDockWidgetArea: return kBottom;
    case Qt::RightDockWidgetArea: return kRight;
    default: return -1;
    }
}

int DockingLib::visibleDocked(int tag, const QDockWidget* except) const {
    int count = 0;
    for (QDockWidget* window : main_.findChildren<QDockWidget*>())
        if (window != except && !window->isHidden() && tagOf(window) == tag) ++count;
    return count;
}

int DockingLib::panelSize(int tag) const {
    int size = 0;
    for (QDockWidget* window : main_.findChildren<QDockWidget*>())
        if (!window->isHidden() && tagOf(window) == tag)
            size = std::max(size, tag == kBottom ? window->height() : window->width());
    return size;
}

int DockingLib::quarter(int tag) const { return tag == kBottom ? main_.height() / 4 : main_.width() / 4; }

void DockingLib::resizePanel(int tag, QDockWidget* window, int size) {
    main_.resizeDocks({window}, {size}, sizeDirection(tag));
}

void DockingLib::SetPanelVisible(int tag, bool show, QDockWidget* window) {
    if (tag < 0 || tag > 2) return;
    if (!show) {
        if (visibleDocked(tag) > 1) return;
        if (const int size = panelSize(tag)) remembered_[size_t(tag)] = size;
        for (QDockWidget* docked : main_.findChildren<QDockWidget*>())
            if (tagOf(docked) == tag) docked->hide();
        return;
    }
    int& size = remembered_[size_t(tag)];
    if (size == 0) quarterApplied_[size_t(tag)] = size = quarter(tag);
    if (!window) return;
    window->show();
    const int wanted = size;
    resizePanel(tag, window, wanted);
    // The area takes its size once the layout has run.
    QTimer::singleShot(0, window, [this, tag, window, wanted] { resizePanel(tag, window, wanted); });
}

// Out of the main window it is docked in (this one or a side-by-side window), out of any tab window.
void DockingLib::undock(QDockWidget* window) {
    if (auto* owner = qobject_cast<QMainWindow*>(window->parentWidget())) owner->removeDockWidget(window);
}

bool DockingLib::DockInTabWindow(QDockWidget* target, QDockWidget* client) {
    if (tabDenied(target, client)) return false;
    if (!tabHostTag(target)) target->setProperty(kTabHost, newTabHost());
    undock(client);
    client->setFloating(false);
    main_.tabifyDockWidget(target, client);
    client->setProperty(kTabHost, tabHostTag(target));
    client->show();
    client->raise();
    refreshCaptions();
    return true;
}

void DockingLib::DockBeside(QDockWidget* target, QDockWidget* client, Qt::DockWidgetArea edge) {
    undock(client);
    const Qt::Orientation direction =
        edge == Qt::TopDockWidgetArea || edge == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
    client->setFloating(false);
    client->setProperty(kTabHost, QVariant());
    // The main window splits only a window that is no page of a tab window; beside a tab window the
    // client docks at the end of the area.
    const Qt::DockWidgetArea area = main_.dockWidgetArea(target);
    main_.splitDockWidget(target, client, direction);
    if (main_.tabifiedDockWidgets(target).contains(client)) {
        main_.removeDockWidget(client);
        main_.addDockWidget(area, client, direction);
        client->show();
        refreshCaptions();
        return;
    }
    // Left and top: the client goes first.
    if (edge == Qt::LeftDockWidgetArea || edge == Qt::TopDockWidgetArea) main_.splitDockWidget(client, target, direction);
    client->show();
    refreshCaptions();
}

ConjoinDockHost* DockingLib::conjoinHostOf(const QDockWidget* window) const {
    return qobject_cast<ConjoinDockHost*>(window->parentWidget());
}

ConjoinDockHost* DockingLib::findConjoinHost(int tag) const {
    for (ConjoinDockHost* host : main_.findChildren<ConjoinDockHost*>())
        if (host->tag() == tag) return host;
    return nullptr;
}

ConjoinDockHost* DockingLib::DockSideBySide(QDockWidget* target, QDockWidget* client, Qt::DockWidgetArea edge) {
    const QRect bounds(target->mapToGlobal(QPoint(0, 0)), target->size());
    auto* host = new ConjoinDockHost(&main_);
    host->setGeometry(bounds);
    host->Dock(target);
    host->Dock(client, edge);
    host->show();
    return host;
}

void DockingLib::ShowDockableForm(QDockWidget* window) {
    const int tag = tagOf(window);
    auto* form = qobject_cast<DockForm*>(window);
    if (ConjoinDockHost* host = conjoinHostOf(window); host && host->isHidden()) {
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

bool DockingLib::IsFormShowing(const QDockWidget* window) const {
    if (window->isHidden()) return false;
    if (window->isFloating()) return true;
    if (ConjoinDockHost* host = conjoinHostOf(window)) return host->isVisible();
    const int tag = tagOf(window);
    return tag >= 0 && panelSize(tag) > 0 && window->isVisible();
}

int DockingLib::newTabHost() { return ++tabHostCounter_; }

void DockingLib::DockInNewTabWindow(QDockWidget* window, int tag) {
    DockInPanel(window, tag);
    window->setProperty(kTabHost, newTabHost());
}

void DockingLib::DockInPanel(QDockWidget* window, int tag) {
    window->setFloating(false);
    main_.addDockWidget(areaOf(tag), window);
}

int DockingLib::tabHostTag(const QDockWidget* window) const {
    if (const int tag = window->property(kTabHost).toInt()) return tag;
    return 0;
}

QList<QDockWidget*> DockingLib::tabGroup(const QDockWidget* window) const {
    if (window->parentWidget() != &main_) return {const_cast<QDockWidget*>(window)};
    const QList<QDockWidget*> others = main_.tabifiedDockWidgets(const_cast<QDockWidget*>(window));
    QList<QDockWidget*> group;
    for (QDockWidget* member : windows_)
        // A window floated out of the group keeps its place there only to come back to.
        if (member == window || (others.contains(member) && !member->isFloating())) group << member;
    return group;
}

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

void DockingLib::SaveFormLayout(IniFile& ini, QDockWidget* window, const std::string& section) {
    // Windows tabified together share one tab window: the number of one of them, or a new one.
    const QList<QDockWidget*> group = main_.tabifiedDockWidgets(window);
    if (!group.isEmpty() && tabHostTag(window) == 0) {
        int tag = 0;
        for (QDockWidget* other : group) tag = std::max(tag, tabHostTag(other));
        window->setProperty(kTabHost, tag ? tag : newTabHost());
    }
    const bool floating = window->isFloating();
    const int panel = tagOf(window);
    ConjoinDockHost* conjoin = floating ? nullptr : conjoinHostOf(window);
    const int tabHost = floating || conjoin ? 0 : tabHostTag(window);
    ini.eraseSection(section);
    ini.writeBool(section, "Docked", !floating);
    if (floating) {
        ini.writeString(section, "Dock Host", "0");
    } else if (conjoin) {
        ini.writeString(section, "Dock Host", "TConjoinDockHost");
        ini.writeInteger(section, "Dock Host Tag", conjoin->tag());
        writeBounds(ini, section, "Dock Host ", conjoin->geometry());
        ini.writeBool(section, "Dock Host Visible", conjoin->isVisible());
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
    writeBounds(ini, section, "", window->geometry());
    ini.writeBool(section, "Visible", !window->isHidden());
    if (!floating && !tabHost && !conjoin) ini.writeInteger(section, "Orientation", panel == kBottom ? 1 : 2);
}

bool DockingLib::LoadFormLayout(const IniFile& ini, QDockWidget* window, const std::string& section) {
    const int top = int(ini.readInteger(section, "Top", 200));
    const int left = int(ini.readInteger(section, "Left", 200));
    const int height = int(ini.readInteger(section, "Height", 200));
    const int width = int(ini.readInteger(section, "Width", 200));
    const std::string host = ini.readString(section, "Dock Host");
    const int hostTag = int(ini.readInteger(section, "Dock Host Tag", 1));
    const bool visible = ini.readBool(section, "Visible", true);
    if (!ini.readBool(section, "Docked", true)) {
        if (main_.dockWidgetArea(window) == Qt::NoDockWidgetArea) main_.addDockWidget(Qt::RightDockWidgetArea, window);
        window->setFloating(true);
        window->setGeometry(left, top, width, height);
        window->setVisible(visible);
        return true;
    }
    if (!ini.sectionExists(section)) return false;
    if (host == "TPanel") {
        if (hostTag >= kLeft && hostTag <= kRight) DockInPanel(window, hostTag);
        window->setVisible(visible);
        return true;
    }
    if (host == "TPageControl") {
        QDockWidget* first = nullptr;
        for (QDockWidget* other : windows_)
            if (other != window && tabHostTag(other) == hostTag && !other->isFloating()) first = other;
        if (first) {
            main_.tabifyDockWidget(first, window);
        } else {
            const int panel = int(ini.readInteger(section, "Dock Tab Host Tag", -1));
            if (panel >= kLeft && panel <= kRight) {
                DockInPanel(window, panel);
            } else {
                if (main_.dockWidgetArea(window) == Qt::NoDockWidgetArea) main_.addDockWidget(Qt::RightDockWidgetArea, window);
                window->setFloating(true);
                window->setGeometry(int(ini.readInteger(section, "Dock Host Left", 200)),
                                    int(ini.readInteger(section, "Dock Host Top", 200)),
                                    int(ini.readInteger(section, "Dock Host Width", 200)),
                                    int(ini.readInteger(section, "Dock Host Height", 200)));
            }
        }
        window->setProperty(kTabHost, hostTag);
        tabHostCounter_ = std::max(tabHostCounter_, hostTag);
        window->setVisible(visible && ini.readBool(section, "Dock Host Visible", false));
        return true;
    }
    if (host == "TConjoinDockHost") {
        ConjoinDockHost* conjoin = findConjoinHost(hostTag);
        if (!conjoin) {
            conjoin = new ConjoinDockHost(&main_, hostTag);
            conjoin->setGeometry(int(ini.readInteger(section, "Dock Host Left", 200)),
                                 int(ini.readInteger(section, "Dock Host Top", 200)),
                                 int(ini.readInteger(section, "Dock Host Width", 200)),
                                 int(ini.readInteger(section, "Dock Host Height", 200)));
        }
        conjoin->Dock(window);
        window->setVisible(visible);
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

void DockingLib::LoadDockSites(const IniFile& ini, const std::string& section) {
    bool restored = false;
    for (int tag = kLeft; tag <= kRight && ini.sectionExists(section); ++tag) {
        const std::string name = kPanelNames[tag];
        if (!restored)
            if (const QByteArray state = HexToBytes(ini.readString(section, name + " Data")); !state.isEmpty())
                restored = main_.restoreState(state);
        const int size = int(ini.readInteger(section, name + (tag == kBottom ? " Height" : " Width"), 200));
        if (size > 0) remembered_[size_t(tag)] = size;
    }
    // Each panel opens at its size when it holds a visible window, once the main window is shown with
    // its size.
    openPanelsPending_ = true;
    if (main_.isVisible()) QTimer::singleShot(0, this, &DockingLib::openPanels);
}

void DockingLib::openPanels() {
    if (!openPanelsPending_) return;
    openPanelsPending_ = false;
    for (int tag : {kLeft, kRight, kBottom})
        for (QDockWidget* window : windows_)
            if (!window->isHidden() && tagOf(window) == tag) {
                SetPanelVisible(tag, true, window);
                break;
            }
}

}  // namespace zul
