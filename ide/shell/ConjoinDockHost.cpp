#include "ConjoinDockHost.h"

#include <QDockWidget>
#include <QTimer>

namespace zul {

namespace {
int counter = 1;
}

void ConjoinDockHost::RaiseCounter(int tag) { counter = std::max(counter, tag); }

ConjoinDockHost::ConjoinDockHost(QWidget* parent, int tag)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), tag_(tag ? tag : ++counter) {
    RaiseCounter(tag_);
    setObjectName(QStringLiteral("ConjoinDockHost%1").arg(tag_));
    setWindowTitle(QStringLiteral("ConjoinDockHost"));
    setDockOptions(AllowNestedDocks);
    resize(606, 337);
}

void ConjoinDockHost::Dock(QDockWidget* window, Qt::DockWidgetArea edge) {
    const QList<QDockWidget*> here = docked();
    if (auto* main = qobject_cast<QMainWindow*>(window->parentWidget()); main && main != this) main->removeDockWidget(window);
    window->setFloating(false);
    addDockWidget(Qt::LeftDockWidgetArea, window);
    if (!here.isEmpty()) {
        const Qt::Orientation direction =
            edge == Qt::TopDockWidgetArea || edge == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
        splitDockWidget(here.last(), window, direction);
        if (edge == Qt::LeftDockWidgetArea || edge == Qt::TopDockWidgetArea) splitDockWidget(window, here.last(), direction);
    }
    window->show();
    // The windows share the space evenly once the window has its size.
    if (!here.isEmpty())
        QTimer::singleShot(0, this, [this, window, edge] {
            const Qt::Orientation direction =
                edge == Qt::TopDockWidgetArea || edge == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
            QList<QDockWidget*> row;
            for (QDockWidget* other : docked())
                if (other == window || (direction == Qt::Horizontal ? other->y() == window->y() : other->x() == window->x()))
                    row << other;
            const int room = direction == Qt::Horizontal ? width() : height();
            resizeDocks(row, QList<int>(row.size(), room / int(row.size())), direction);
        });
    connect(window, &QDockWidget::topLevelChanged, this, &ConjoinDockHost::clientLeft, Qt::UniqueConnection);
    disconnect(window, &QDockWidget::visibilityChanged, this, nullptr);
    connect(window, &QDockWidget::visibilityChanged, this, [this] { UpdateCaption(); });
    UpdateCaption();
}

QList<QDockWidget*> ConjoinDockHost::docked() const {
    QList<QDockWidget*> windows;
    for (QDockWidget* window : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (!window->isFloating() && dockWidgetArea(window) != Qt::NoDockWidgetArea) windows << window;
    return windows;
}

int ConjoinDockHost::visibleDocked(const QDockWidget* except) const {
    int count = 0;
    for (QDockWidget* window : docked())
        if (window != except && !window->isHidden()) ++count;
    return count;
}

void ConjoinDockHost::UpdateCaption(const QDockWidget* excluded) {
    QStringList captions;
    for (QDockWidget* window : docked())
        if (window != excluded && !window->isHidden()) captions << window->windowTitle();
    setWindowTitle(captions.join(QStringLiteral(", ")));
}

// A window dragged out floats as the main window's; with one window left, it floats too and the
// side-by-side window goes.
void ConjoinDockHost::clientLeft() {
    QTimer::singleShot(0, this, [this] {
        for (QDockWidget* window : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
            if (window->isFloating()) FloatClient(window);
        UpdateCaption();
        const QList<QDockWidget*> last = docked();
        if (last.size() > 1) return;
        if (!last.isEmpty()) FloatClient(last.first());
        deleteLater();
    });
}

void ConjoinDockHost::FloatClient(QDockWidget* window) {
    const QRect place = window->isFloating() ? window->geometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const bool visible = !window->isHidden();
    disconnect(window, nullptr, this, nullptr);
    removeDockWidget(window);
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget())) main->addDockWidget(Qt::RightDockWidgetArea, window);
    window->setFloating(true);
    window->setGeometry(place);
    window->setVisible(visible);
}

}  // namespace zul
