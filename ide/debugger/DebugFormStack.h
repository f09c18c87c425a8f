// The Stack window: the halted program's call stack (StackLogic) as a list; a double click shows the
// source of the function a line names.
#pragma once

#include "DebugDockForm.h"

class QListWidget;

namespace zul {

class StackLogic;

class TDebugFormStack : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormStack(DebugController* controller, StackLogic& logic, QWidget* parent = nullptr);

    void Refresh() override;
    QListWidget* list() const { return list_; }

private:
    StackLogic& logic_;
    QListWidget* list_;
};

}  // namespace zul
