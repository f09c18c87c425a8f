/*
 * Builds a plain dialog that carries only a caption and an object name.
 */
#include "StandInWindow.h"

namespace zul {

StandInWindow::StandInWindow(const QString& caption, const QString& objectName, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setObjectName(objectName);
}

}  // namespace zul
