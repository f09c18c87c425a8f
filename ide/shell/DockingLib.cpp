#include "DockingLib.h"

#include "DockForm.h"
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
}

void DockingLib::manage(QDockWidget* window) {
    windows_.append(window);
    window->installEventFilter(this);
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
    if (event->type() == QEvent::Close)
        if (auto* window = qobject_cast<QDockWidget*>(watched); window && windows_.contains(window)) {
            // Closing hides: the last visible window of a panel closes the panel, which keeps its size.
            if (const int tag = tagOf(window); tag >= 0 && visibleDocked(tag, window) == 0 && panelSize(tag) > 0)
                remembered_[size_t(tag)] = panelSize(tag);
        }
    return QObject::eventFilter(watched, event);
}

int DockingLib::tagOf(const QDockWidget* window) const {
    if (window->isFloating()) return -1;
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

void DockingLib::ShowDockableForm(QDockWidget* window) {
    const int tag = tagOf(window);
    auto* form = qobject_cast<DockForm*>(window);
    if (tag >= 0 && visibleDocked(tag) == 0) {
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

QString DockingLib::tabHostCaption(int tag) const {
    QStringList captions;
    for (QDockWidget* window : windows_)
        if (tabHostTag(window) == tag && !window->isHidden()) captions << window->windowTitle();
    return captions.join(QStringLiteral(", "));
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
    const int tabHost = floating ? 0 : tabHostTag(window);
    ini.eraseSection(section);
    ini.writeBool(section, "Docked", !floating);
    if (floating) {
        ini.writeString(section, "Dock Host", "0");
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
    if (!floating && !tabHost) ini.writeInteger(section, "Orientation", panel == kBottom ? 1 : 2);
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
