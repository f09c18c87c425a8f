// Where a tab goes when the notebook keeps its tabs in caption order.
//
// In: the captions of the tabs in order and a new caption. Out: the index before the first tab
// whose caption is greater than or equal to the new one, compared by plain character codes (so
// "Z.c" sorts before "a.c"); the count when there is none.
#pragma once

#include <QString>
#include <QStringList>

namespace zul {

int SortedInsertIndex(const QStringList& captions, const QString& caption);

}  // namespace zul
