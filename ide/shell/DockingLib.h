// Docking of the IDE's tool windows (the Output window, the debugger's windows) on the main window:
// the left, bottom and right dock areas are the dock panels (tags 0, 1, 2); windows tabified together
// form a tab window with a number; a window may also float.
//
// In: the main window, the dockable windows it manages, the user's docking, the layout keys of
// qev.ini. Out: panels opened at their remembered size (a quarter of the client the first time) and
// closed when their last window closes, windows brought into view wherever they sit, and the layout
// written and read back: one section per window with its keys in order, and "Dock Sites" with each
// panel's size and the main window's dock state in hexadecimal. Closing a window only hides it.
#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <string>

class QDockWidget;
class QMainWindow;

namespace zul {

class ConjoinDockHost;
class IniFile;

class DockingLib : public QObject {
    Q_OBJECT

public:
    static constexpr int kLeft = 0, kBottom = 1, kRight = 2;

    explicit DockingLib(QMainWindow& main);

    // Takes a dock window into the library's care: closing hides it, its panel remembers its size.
    void manage(QDockWidget* window);

    // Opens (at its remembered size) or closes the panel of `tag`; a panel with more than one visible
    // window stays open. With show and a window, the window is shown in it.
    void SetPanelVisible(int tag, bool show, QDockWidget* window);
    void ShowDockableForm(QDockWidget* window);
    bool IsFormShowing(const QDockWidget* window) const;

    // The default places: a new tab window in a panel, or the panel itself.
    void DockInNewTabWindow(QDockWidget* window, int tag);
    void DockInPanel(QDockWidget* window, int tag);
    // A floating side-by-side window at the target's place holding the target and, at its `edge`, the client.
    ConjoinDockHost* DockSideBySide(QDockWidget* target, QDockWidget* client, Qt::DockWidgetArea edge);
    // In the target's panel: the client joins the target's tab window (a new one when the target is in
    // none; false when a page of it denies the client), or docks beside the target at its `edge`.
    bool DockInTabWindow(QDockWidget* target, QDockWidget* client);
    void DockBeside(QDockWidget* target, QDockWidget* client, Qt::DockWidgetArea edge);
    // The panel the window sits in; -1 when it floats or sits elsewhere.
    int panelOf(const QDockWidget* window) const { return tagOf(window); }
    ConjoinDockHost* conjoinHostOf(const QDockWidget* window) const;
    ConjoinDockHost* findConjoinHost(int tag) const;

    void SaveFormLayout(IniFile& ini, QDockWidget* window, const std::string& section);
    // False when the window was not placed (no section, and not saved floating).
    bool LoadFormLayout(const IniFile& ini, QDockWidget* window, const std::string& section);
    void SaveDockSites(IniFile& ini, const std::string& section) const;
    void LoadDockSites(const IniFile& ini, const std::string& section);

    // The panel's current width (left, right) or height (bottom); 0 when closed.
    int panelSize(int tag) const;
    int rememberedSize(int tag) const { return remembered_[size_t(tag)]; }
    // The number of the tab window holding the window; 0 when it is in none.
    int tabHostTag(const QDockWidget* window) const;
    // The tab window's caption: the captions of its visible windows joined by ", ".
    QString tabHostCaption(int tag) const;
    // What the window's caption bar shows: the caption of its tab window, or its own.
    QString captionOf(const QDockWidget* window) const;
    // The windows of the tab window holding the window (the window alone when it is in none).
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
    // Whether a page of the target's tab window forbids the client to join it.
    bool tabDenied(const QDockWidget* target, QDockWidget* client) const;

    QMainWindow& main_;
    std::array<int, 3> remembered_{};
    std::array<int, 3> quarterApplied_{};  // a panel opened at a quarter of the client: that size
    int tabHostCounter_ = 1;
    bool openPanelsPending_ = false;
    QList<QDockWidget*> windows_;
};

// Two upper-case hexadecimal digits per byte; and back (a trailing odd digit ignored, anything that is
// not a digit pair giving an empty result).
std::string BytesToHex(const QByteArray& bytes);
QByteArray HexToBytes(const std::string& text);

}  // namespace zul
