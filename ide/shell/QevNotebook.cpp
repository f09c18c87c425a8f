/*
 * A tab widget whose pages are editors and file viewers, each carrying its file's time stamp as a
 * property. Adding, sorting and renaming all go through InsertPage, which picks the position and
 * makes the page current. The silent_ flag holds back pageChanged while pages are being moved
 * about. Files dropped on the tabs or on a page end in the one signal filesDropped, which leaves
 * the opening to its receiver.
 */
#include "QevNotebook.h"

#include "FileViewer.h"
#include "OpenPolicy.h"
#include "SyntaxEditor.h"
#include "TabOrder.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

namespace zul {

namespace {

// The name of the property on the page widget, so the stamp travels with the page when tabs are
// moved or sorted.
const char kFileAge[] = "zulFileAge";

// The local files of a drag, in the order they are listed; empty when it carries none.
QStringList droppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

QString bareName(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

QevNotebook::QevNotebook(QWidget* parent) : QTabWidget(parent) {
    setAcceptDrops(true);
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!silent_) emit pageChanged();
    });
}

QStringList QevNotebook::captions() const {
    QStringList list;
    for (int i = 0; i < count(); ++i) list.append(tabText(i));
    return list;
}

void QevNotebook::setSortTabs(bool on) {
    sortTabs_ = on;
    if (on) SortPages();
}

int QevNotebook::InsertPage(QWidget* child, const QString& caption, int index) {
    // The old value is put back instead of false, because SortPages and SetPageCaption call this
    // while already silent.
    const bool wasSilent = silent_;
    silent_ = true;
    // With sorted tabs the index asked for is ignored. Otherwise it is held within 0 and count():
    // with three pages, -1 becomes 0 and 9 becomes 3, the end.
    const int at = sortTabs_ ? SortedInsertIndex(captions(), caption) : std::clamp(index, 0, int(count()));
    const int inserted = insertTab(at, child, caption);
    setCurrentIndex(inserted);
    silent_ = wasSilent;
    return inserted;
}

// Takes the pages out and inserts them again one by one, each at its sorted place. It needs
// sortTabs_ on: without it, inserting at 0 each time would reverse the pages.
void QevNotebook::SortPages() {
    QWidget* active = currentWidget();
    std::vector<std::pair<QWidget*, QString>> pages;
    const bool wasSilent = silent_;
    silent_ = true;
    while (count() > 0) {
        pages.emplace_back(widget(0), tabText(0));
        // removeTab does not delete the page widget, so the pointers kept in pages stay valid.
        removeTab(0);
    }
    for (const auto& [child, caption] : pages) InsertPage(child, caption, 0);
    silent_ = wasSilent;
    // Each insertion made its page current, so the page that was active is chosen again, now with
    // signals on as before.
    if (active) setCurrentWidget(active);
}

void QevNotebook::watchDrops(QWidget* child) {
    child->installEventFilter(this);
    // In a scroll area, drag and drop events arrive at the viewport, so a filter on the page
    // widget alone would miss them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(child)) area->viewport()->installEventFilter(this);
}

SyntaxEditor* QevNotebook::AddEditorPage(const QString& fileName) {
    auto* editor = new SyntaxEditor;
    editor->setFileName(fileName);
    editor->setCodePage437(ShowsInCodePage437(fileName.toStdString()));
    editor->setProperty(kFileAge, qint64(FileStamp(fileName.toStdString())));
    watchDrops(editor);
    // The name, code page and stamp are set before the page goes in. Passing count() puts it last
    // when tabs are not sorted.
    InsertPage(editor, bareName(fileName), count());
    return editor;
}

FileViewer* QevNotebook::AddViewerPage(const QString& fileName) {
    auto* viewer = new FileViewer;
    viewer->setProperty(kFileAge, qint64(FileStamp(fileName.toStdString())));
    watchDrops(viewer);
    InsertPage(viewer, bareName(fileName), count());
    return viewer;
}

void QevNotebook::DeletePage(int index) {
    if (index < 0 || index >= count()) return;
    QWidget* child = widget(index);
    removeTab(index);
    // removeTab only detaches the page, so the widget is deleted here; pointers to it from
    // EditorAt or ViewerAt are invalid afterwards.
    delete child;
}

PageKinds QevNotebook::PageKind(int index) const {
    if (const SyntaxEditor* editor = EditorAt(index)) {
        // The bits add up: a read-only file comparison is 1 + 4 + 16 = 21.
        PageKinds kind = pkEditor;
        if (editor->isReadOnly()) kind |= pkReadOnly;
        if (editor->editorType() == EditorType::DiffFileViewer) kind |= pkDiffView;
        return kind;
    }
    if (const FileViewer* viewer = ViewerAt(index))
        return PageKinds(pkViewer | pkReadOnly | (viewer->hexMode() ? pkHexView : 0));
    return 0;
}

SyntaxEditor* QevNotebook::EditorAt(int index) const {
    return index >= 0 && index < count() ? qobject_cast<SyntaxEditor*>(widget(index)) : nullptr;
}

FileViewer* QevNotebook::ViewerAt(int index) const {
    return index >= 0 && index < count() ? qobject_cast<FileViewer*>(widget(index)) : nullptr;
}

QString QevNotebook::FileNameAt(int index) const {
    if (const SyntaxEditor* editor = EditorAt(index)) return editor->fileName();
    if (const FileViewer* viewer = ViewerAt(index)) return viewer->fileName();
    return {};
}

int64_t QevNotebook::FileAgeAt(int index) const {
    // -1 means there is no such page; a page without the property reads 0.
    return index >= 0 && index < count() ? widget(index)->property(kFileAge).toLongLong() : -1;
}

void QevNotebook::SetFileAge(int index, int64_t stamp) {
    if (index >= 0 && index < count()) widget(index)->setProperty(kFileAge, qint64(stamp));
}

void QevNotebook::RefreshFileAge(int index) {
    if (index < 0 || index >= count()) return;
    const int64_t stamp = FileStamp(FileNameAt(index).toStdString());
    // A stamp of -1 is not stored, so the page keeps its last known one.
    if (stamp != -1) SetFileAge(index, stamp);
}

void QevNotebook::SetPageCaption(int index, const QString& caption) {
    if (index < 0 || index >= count()) return;
    if (!sortTabs_) {
        setTabText(index, caption);
        return;
    }
    // An unchanged caption keeps its place, so the page is not taken out and put back for nothing.
    if (caption == tabText(index)) return;
    QWidget* child = widget(index);
    const bool wasSilent = silent_;
    silent_ = true;
    removeTab(index);
    InsertPage(child, caption, 0);
    silent_ = wasSilent;
}

// Only drags with local files are accepted here; the rest go to the base class. Move and drop
// repeat the test, as each event is answered on its own.
void QevNotebook::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFiles(event->mimeData()).isEmpty()) return QTabWidget::dragEnterEvent(event);
    event->acceptProposedAction();
}

void QevNotebook::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedFiles(event->mimeData()).isEmpty()) return QTabWidget::dragMoveEvent(event);
    event->acceptProposedAction();
}

void QevNotebook::dropEvent(QDropEvent* event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) return QTabWidget::dropEvent(event);
    event->acceptProposedAction();
    emit filesDropped(files);
}

bool QevNotebook::eventFilter(QObject* watched, QEvent* event) {
    // Files dropped on a page open as files; text dropped there is the editor's.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the one cast serves both cases.
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (droppedFiles(move->mimeData()).isEmpty()) break;
        move->acceptProposedAction();
        // Returning true keeps the event from the page itself, which would otherwise handle the
        // drag too; leaving the switch lets it through.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = droppedFiles(drop->mimeData());
        if (files.isEmpty()) break;
        drop->acceptProposedAction();
        emit filesDropped(files);
        return true;
    }
    default:
        break;
    }
    return QTabWidget::eventFilter(watched, event);
}

}  // namespace zul
