// How the programs open a URL: help pages, mail to support. Every URL goes through one opener.
//
// In: a URL. Out: true when the opener took it. OpenUrlWithDesktop hands it to the desktop's program
// for it (the browser for a help page, the mail program for a mailto: link); the tests record it.
#pragma once

#include <QUrl>

#include <functional>

namespace zul {

using UrlOpener = std::function<bool(const QUrl& url)>;
bool OpenUrlWithDesktop(const QUrl& url);

}  // namespace zul
