// How the programs open a URL: help pages, mail to support. Every URL goes through one opener.
//
// In: a URL. Out: true when the opener took it; false when no program could be started for it.
// OpenUrlWithDesktop hands it to the desktop's program for it (the browser for a help page, the mail
// program for a mailto: link); the tests record it.
#pragma once

#include <QUrl>

#include <functional>

namespace zul {

using UrlOpener = std::function<bool(const QUrl& url)>;

// Through xdg-open where there is one: its exit status tells that it found no program for the URL
// (it fails at once then); one still running after a second has started the program and waits for it,
// and is left to end on its own. Without xdg-open, through Qt's desktop services.
bool OpenUrlWithDesktop(const QUrl& url);

}  // namespace zul
