// The fuse-selection frame of the wizard's General page: one check box or drop-down list per group
// of the part's remaining configuration keywords, showing and changing the wizard's FuseChoices.
#pragma once

#include <QWidget>

namespace zul {

class FuseChoices;

class FuseFrame : public QWidget {
    Q_OBJECT
public:
    explicit FuseFrame(QWidget* parent = nullptr);
    // Rebuilds the controls from scratch for the choices of a part; the choices stay the frame's to
    // change until the next rebuild.
    void rebuild(FuseChoices& choices);

private:
    FuseChoices* choices_ = nullptr;
};

}  // namespace zul
