/*
 * Scans for the first caption not below the new one, so "b" into a, b, c gives 1.
 */
#include "TabOrder.h"

namespace zul {

int SortedInsertIndex(const QStringList& captions, const QString& caption) {
    for (int i = 0; i < captions.size(); ++i)
        if (QString::compare(captions[i], caption, Qt::CaseSensitive) >= 0) return i;
    return int(captions.size());
}

}  // namespace zul
