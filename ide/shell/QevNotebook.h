// The tab notebook in the centre of the main window: one page per open file, each holding one
// syntax editor or one file viewer.
//
// In: pages added and removed by the file commands, the order option, files dropped on it. Out: the
// kind of each page (PageKinds), the file and the file time stored per page (to notice files changed
// on disk), the tabs in caption order when SortTabs is on, `pageChanged` when the user or a command
// changes the active page (inserting a page stays silent), `filesDropped` with the dropped files in
// their order. A tab shows the file name without its folder.
#pragma once

#include "PageKinds.h"

#include <QTabWidget>

namespace zul {

class FileViewer;
class SyntaxEditor;

class QevNotebook : public QTabWidget {
    Q_OBJECT

public:
    explicit QevNotebook(QWidget* parent = nullptr);

    bool sortTabs() const { return sortTabs_; }
    // Turning it on sorts the pages at once; the active page stays the same.
    void setSortTabs(bool on);
    void SortPages();

    // Inserts a page holding `child` (at `index`, or at its sorted place) and makes it active.
    int InsertPage(QWidget* child, const QString& caption, int index);
    // A new last (or sorted) page with an editor or viewer for the file; the file's time is stored.
    SyntaxEditor* AddEditorPage(const QString& fileName);
    FileViewer* AddViewerPage(const QString& fileName);
    void DeletePage(int index);

    PageKinds PageKind(int index) const;
    SyntaxEditor* EditorAt(int index) const;
    FileViewer* ViewerAt(int index) const;
    QString FileNameAt(int index) const;
    int64_t FileAgeAt(int index) const;
    void SetFileAge(int index, int64_t stamp);
    // Reads the page's file time now; a file that no longer exists keeps the stored time.
    void RefreshFileAge(int index);
    // With SortTabs a changed caption moves the page to its sorted place.
    void SetPageCaption(int index, const QString& caption);

    PageKinds ActivePageKind() const { return PageKind(currentIndex()); }
    SyntaxEditor* ActiveEditor() const { return EditorAt(currentIndex()); }
    FileViewer* ActiveViewer() const { return ViewerAt(currentIndex()); }
    QString ActiveFileName() const { return FileNameAt(currentIndex()); }

signals:
    void pageChanged();
    void filesDropped(const QStringList& files);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList captions() const;
    void watchDrops(QWidget* child);

    bool sortTabs_ = false;
    bool silent_ = false;
};

}  // namespace zul
