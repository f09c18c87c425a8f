// What the wizard's page widgets share: controls made with their names, a control's value stored in
// the model.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace zul {

template <typename W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}
template <typename W>
W* named(W* widget, const char* name) {
    return named(widget, QString::fromUtf8(name));
}

inline QCheckBox* checkBox(const QString& name, const QString& caption) { return named(new QCheckBox(caption), name); }
inline QCheckBox* checkBox(const char* name, const char* caption) {
    return checkBox(QString::fromUtf8(name), QString::fromUtf8(caption));
}

// A drop-down list of the items (C texts or std::string).
template <typename Items>
QComboBox* comboList(const char* name, const Items& items) {
    auto* combo = named(new QComboBox, name);
    for (const auto& item : items) combo->addItem(QString::fromStdString(std::string(item)));
    return combo;
}

// Stores each value a control sends in `field`, then runs `refresh` (when given).
template <typename Sender, typename Signal, typename Field>
void store(QWidget* page, Sender* sender, Signal signal, Field& field, std::function<void()> refresh = {}) {
    QObject::connect(sender, signal, page, [&field, refresh](auto value) {
        field = value;
        if (refresh) refresh();
    });
}

// A page holding one check list in a group box; checking an item checks the entry of its row.
template <typename Entry>
QWidget* checkListPage(QObject* owner, const QString& title, const QString& name, QListWidget*& list,
                       std::vector<Entry>& entries) {
    auto* page = new QWidget;
    auto* group = new QGroupBox(title);
    list = new QListWidget;
    list->setObjectName(name);
    QListWidget* shown = list;
    QObject::connect(shown, &QListWidget::itemChanged, owner, [shown, &entries](QListWidgetItem* item) {
        const int row = shown->row(item);
        if (row >= 0 && static_cast<size_t>(row) < entries.size())
            entries[static_cast<size_t>(row)].checked = item->checkState() == Qt::Checked;
    });
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    return page;
}

// Refills a check list from the entries: one item per entry, captioned and checked as the entry.
template <typename Entry>
void fillCheckList(QListWidget* list, const std::vector<Entry>& entries, std::string Entry::*caption) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const Entry& entry : entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.*caption), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace zul
