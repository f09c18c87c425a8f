// Docking of the IDE's tool windows (the Output window, the debugger's windows) on the main window:
// the left, bottom and right dock areas are the dock panels (tags 0, 1, 2); windows tabified together
// form a tab window with a number; windows may also float alone, as a floating tab window or side by
// side in a floating window (single windows and tab windows beside each other).
//
// In: the main window, the dockable windows it manages, the user's docking (mouse drags of caption
// bars and tabs), the layout keys of qev.ini. Out: each drop made by the drop zones of the window
// under the mouse (or into a panel, or floating) with a preview rectangle while dragging, panels
// opened at their remembered size (a quarter of the client the first time) and closed when their
// last window closes, windows brought into view wherever they sit, and the layout
// written and read back: one section per window with its keys in order (a window in a side-by-side
// window also with that window's arrangement in hexadecimal), and "Dock Sites" with each panel's size
// and the main window's dock state in hexadecimal. Closing a window only hides it.
#pragma once

#include "DockDrop.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>
#include <string>
#include <utility>

class QDockWidget;
class QMainWindow;
class QTabBar;

namespace zul {

class ConjoinDockHost;
class DockHostWindow;
class DockPreview;
class IniFile;
class TabDockHost;

class DockingLib : public QObject {
    Q_OBJECT

public:
    static constexpr int kLeft = 0, kBottom = 1, kRight = 2;

    explicit DockingLib(QMainWindow& main);

    // Takes a dock window into the library's care: closing hides it, its panel remembers its size.
    // A window already in its care gets its caption bar back (it comes out of a page control of its own).
    void manage(QDockWidget* window);
    bool manages(const QDockWidget* window) const { return windows_.contains(const_cast<QDockWidget*>(window)); }
    // The window leaves its place (panel, tab window, side-by-side window) for a page control of its own:
    // a panel left empty keeps its size, a host window left empty goes.
    void Release(QDockWidget* window);

    // Opens (at its remembered size) or closes the panel of `tag`; a panel with more than one visible
    // window stays open. With show and a window, the window is shown in it.
    void SetPanelVisible(int tag, bool show, QDockWidget* window);
    void ShowDockableForm(QDockWidget* window);
    bool IsFormShowing(const QDockWidget* window) const;

    // The default places: a new tab window in a panel, or the panel itself.
    void DockInNewTabWindow(QDockWidget* window, int tag);
    void DockInPanel(QDockWidget* window, int tag);
    // The client docked at the target's `edge` in the target's side-by-side window, or in a new floating
    // one at the target's place holding both. Several clients (a tab window's pages) stay one tab window
    // there, under their tab window's number.
    ConjoinDockHost* DockSideBySide(QDockWidget* target, const QList<QDockWidget*>& clients, Qt::DockWidgetArea edge);
    ConjoinDockHost* DockSideBySide(QDockWidget* target, QDockWidget* client, Qt::DockWidgetArea edge) {
        return DockSideBySide(target, QList{client}, edge);
    }
    // The clients join the target's tab window, in order: in its panel (a new tab window when the target
    // is in none), in its floating tab window (alone or in a side-by-side window), or in a new floating
    // one at the target's place. False,
    // and nothing moved, when a page denies a client or a client already is a page there.
    bool DockInTabWindow(QDockWidget* target, const QList<QDockWidget*>& clients);
    bool DockInTabWindow(QDockWidget* target, QDockWidget* client) { return DockInTabWindow(target, QList{client}); }
    // In the target's panel, beside the target (beside its whole tab window when it is a page of one) at
    // its `edge`; several clients stay one tab window.
    void DockBeside(QDockWidget* target, const QList<QDockWidget*>& clients, Qt::DockWidgetArea edge);
    void DockBeside(QDockWidget* target, QDockWidget* client, Qt::DockWidgetArea edge) {
        DockBeside(target, QList{client}, edge);
    }
    // Dropped into a panel (at its end; several windows as one tab window); a panel that was closed opens.
    void DockIntoPanel(const QList<QDockWidget*>& windows, int tag);
    // Floating at the outline on the screen: one window alone, several as a floating tab window.
    void FloatAt(const QList<QDockWidget*>& windows, const QRect& outline);
    // The panel the window sits in; -1 when it floats or sits elsewhere.
    int panelOf(const QDockWidget* window) const { return tagOf(window); }
    DockHostWindow* hostOf(const QDockWidget* window) const;
    ConjoinDockHost* conjoinHostOf(const QDockWidget* window) const;
    ConjoinDockHost* findConjoinHost(int tag) const;
    TabDockHost* tabHostOf(const QDockWidget* window) const;
    // Whether the window is a page of a tab window out of the panels: of a floating tab window, or of a
    // tab window in a side-by-side window. Every window dropped onto it joins that tab window.
    bool isFloatingPage(const QDockWidget* window) const;
    TabDockHost* findTabHost(int tag) const;

    // A drag with the mouse, from a window's caption bar (with `tabWindow`, its whole tab window) or from
    // a page's tab: the drop under the mouse is shown by a preview rectangle and made on release.
    void BeginDrag(QDockWidget* window, bool tabWindow, QPoint pressGlobal);
    void DragMove(QPoint global);
    void EndDrag(QPoint global);
    bool dragging() const { return drag_.has_value(); }
    std::optional<DockDrop> currentDrop() const { return drag_ ? std::optional(drag_->drop) : std::nullopt; }
    // The preview rectangle on the screen, while it is shown.
    std::optional<QRect> dragPreview() const;

    void SaveFormLayout(IniFile& ini, QDockWidget* window, const std::string& section);
    // False when the window was not placed (no section, and not saved floating).
    bool LoadFormLayout(const IniFile& ini, QDockWidget* window, const std::string& section);
    void SaveDockSites(IniFile& ini, const std::string& section) const;
    void LoadDockSites(const IniFile& ini, const std::string& section);

    // The panel's current width (left, right) or height (bottom); 0 when closed.
    int panelSize(int tag) const;
    int rememberedSize(int tag) const { return remembered_[size_t(tag)]; }
    // The number of the tab window holding the window; 0 when it is in none (a window left alone of a tab
    // window in a side-by-side window is in none).
    int tabHostTag(const QDockWidget* window) const;
    // The tab window's caption: the captions of its visible windows joined by ", ".
    QString tabHostCaption(int tag) const;
    // What the window's caption bar shows: the caption of its tab window, or its own.
    QString captionOf(const QDockWidget* window) const;
    // The windows of the tab window holding the window (the window alone when it is in none).
    // A floating tab window's are its pages; in a side-by-side window, the pages tabified with it.
    QList<QDockWidget*> tabGroup(const QDockWidget* window) const;

    // A dockable window closes: its panel closes with its last visible window and keeps its size.
    void FormClosing(QDockWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int visibleDocked(int tag, const QDockWidget* except = nullptr) const;
    int tagOf(const QDockWidget* window) const;  // the panel, -1 floating or elsewhere
    int quarter(int tag) const;
    void resizePanel(int tag, QDockWidget* window, int size);
    int newTabHost();
    void openPanels();
    void refreshCaptions();
    static void undock(QDockWidget* window);
    void refuseDeniedTab(QDockWidget* client);
    void watchHost(DockHostWindow* host);
    TabDockHost* newFloatingTabWindow(const QRect& bounds, int tag = 0);
    ConjoinDockHost* sideBySideWindow(int tag, const QRect& bounds);
    // A page's tab made current: OnDockShow with the tab bar as sender.
    void tabActivated(QDockWidget* window);
    QTabBar* tabBarOf(const QDockWidget* window) const;
    bool tabBarEvent(QTabBar* bar, QEvent* event);
    // Windows leaving their panel: a panel left empty keeps its size.
    void leavePanels(const QList<QDockWidget*>& windows);
    DockDropScene dropScene(QList<QDockWidget*>& targets) const;
    // The windows of the shown window's panel that lie nearest before and after it along the panel
    // and can be split (none that is a page of a tab window or in `skip`).
    std::pair<QDockWidget*, QDockWidget*> neighbours(const QDockWidget* shown, const QList<QDockWidget*>& skip,
                                                     Qt::Orientation stacking) const;
    void showPreview(const QRect& rect);
    // Whether a page of the target's tab window forbids the client to join it.
    bool tabDenied(const QDockWidget* target, QDockWidget* client) const;

    QMainWindow& main_;
    std::array<int, 3> remembered_{};
    std::array<int, 3> quarterApplied_{};  // a panel opened at a quarter of the client: that size
    int tabHostCounter_ = 1;
    bool openPanelsPending_ = false;
    QList<QDockWidget*> windows_;

    struct Drag {
        QList<QDockWidget*> windows;
        bool tabWindow = false;
        QPoint offset;  // of the press from the outline's corner
        QSize size;
        QList<QDockWidget*> targets;
        DockDrop drop;
        bool taken = false;  // the target window takes the drop its own way (DockForm::DockOverRect)
    };
    std::optional<Drag> drag_;
    struct TabPress {
        QPointer<QTabBar> bar;
        int index = -1;
        QPoint global;
    } tabPress_;
    DockPreview* preview_ = nullptr;
};

// Two upper-case hexadecimal digits per byte; and back (a trailing odd digit ignored, anything that is
// not a digit pair giving an empty result).
std::string BytesToHex(const QByteArray& bytes);
QByteArray HexToBytes(const std::string& text);

}  // namespace zul
