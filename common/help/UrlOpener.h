// How the programs open a URL: help pages, mail to support. Every URL goes through one opener.
//
// In: a URL. Out: true when the opener took it; false when no program could be started for it.
// OpenUrlWithDesktop hands it to the desktop's program for it (the browser for a help page, the mail
// program for a mailto: link); the tests record it.
#pragma once

#include <QUrl>

#include <functional>
#include <string>

namespace zul {

class MessagePresenter;

using UrlOpener = std::function<bool(const QUrl& url)>;

// Why nothing opened a URL, for a message box: no e-mail program for a mailto: link (with the address
// to write to), no program to show a file (a PDF viewer for a .pdf file), no web browser otherwise.
std::string OpenFailureText(const QUrl& url);

// Opens url through opener; a local file that is not there is reported as "Not Found: " + its path
// without asking the opener, and a failed opener with OpenFailureText, each in an error box. True when
// it opened.
bool OpenOrSay(const UrlOpener& opener, MessagePresenter& presenter, const QUrl& url);

// Through xdg-open where there is one: its exit status tells that it found no program for the URL
// (it fails at once then); one still running after a second has started the program and waits for it,
// and is left to end on its own. Without xdg-open, through Qt's desktop services.
bool OpenUrlWithDesktop(const QUrl& url);

}  // namespace zul
