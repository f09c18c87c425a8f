#include "UrlOpener.h"

#include <QDesktopServices>

namespace zul {

bool OpenUrlWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace zul
