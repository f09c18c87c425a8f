/*
 * Turns each group of a FuseChoices into a check box or drop-down list whose signal writes the
 * user's pick straight back into that object, so nothing is read out of the frame afterwards. The
 * frame keeps a pointer, not a copy. The object must therefore outlive the use of its controls,
 * and its groups must keep their places, as the handlers find them by index.
 */
#include "FuseFrame.h"

#include "WizardModel.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace zul {

FuseFrame::FuseFrame(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("OtherFusesFrame1")); }

void FuseFrame::rebuild(FuseChoices& choices) {
    choices_ = &choices;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    // Check boxes 20 pixels apart, drop-down lists 30, each below the one before; 300 and 250 pixels
    // wide, or as wide as their captions.
    int top = 0, width = 320;
    for (size_t i = 0; i < choices.controls.size(); ++i) {
        FuseControl& control = choices.controls[i];
        QWidget* made;
        if (control.list) {
            auto* list = new QComboBox(this);
            made = list;
            for (const std::string& caption : control.captions) list->addItem(QString::fromStdString(caption));
            // Chosen before the connection is made, so setting up the list writes nothing back.
            list->setCurrentIndex(control.choice);
            list->setGeometry(10, top, std::max(250, list->sizeHint().width()), list->sizeHint().height());
            connect(list, &QComboBox::currentIndexChanged, this, [this, i](int item) {
                if (choices_ && item >= 0) choices_->controls[i].choice = item;
            });
            top += 30;
        } else {
            auto* box = new QCheckBox(QString::fromStdString(control.captions.front()), this);
            made = box;
            box->setChecked(control.choice == 1);
            box->setGeometry(10, top, std::max(300, box->sizeHint().width()), 20);
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                if (choices_) choices_->controls[i].choice = on ? 1 : 0;
            });
            top += 20;
        }
        made->show();
        width = std::max(width, made->geometry().right() + 10);
    }
    // `top` now lies below the last control: two check boxes and a list give 20 + 20 + 30 = 70,
    // and so a height of 80.
    setMinimumSize(width, top + 10);
    resize(width, top + 10);
}

}  // namespace zul
