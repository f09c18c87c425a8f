#include "DockForm.h"

namespace zul {

DockForm::DockForm(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) emit dockShown(this);
    });
}

bool DockForm::RestoreCustomLayout(int, int, int, int, int, bool) { return false; }

}  // namespace zul
