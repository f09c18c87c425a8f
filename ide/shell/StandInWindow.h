// An empty window standing in for one the IDE creates at start-up whose content another part of
// the IDE provides (the compile status, File Formats, find in files, the wizards ...).
//
// In: the window's caption and object name. Out: an empty dialog, created with the others.
#pragma once

#include <QDialog>

namespace zul {

class StandInWindow : public QDialog {
    Q_OBJECT

public:
    StandInWindow(const QString& caption, const QString& objectName, QWidget* parent = nullptr);
};

}  // namespace zul
