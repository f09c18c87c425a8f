/*
 * Opens URLs through an opener function and words the failure for the user. OpenOrSay checks local
 * files, calls the opener it is given and shows OpenFailureText when that fails.
 * OpenUrlWithDesktop can serve as such an opener: it runs xdg-open and judges success by how that
 * process ends or keeps running.
 */
#include "UrlOpener.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zul {

namespace {

// How long xdg-open is given to fail; it fails within milliseconds when it finds no program.
constexpr int kFailureWaitMs = 1000;

}  // namespace

std::string OpenFailureText(const QUrl& url) {
    if (url.scheme() == QStringLiteral("mailto")) {
        const std::string address = url.path().toStdString();
        return "No e-mail program could be started for a message to " + address +
               ". Install one (the desktop opens mailto: links with it), or write to " + address + " yourself.";
    }
    if (url.isLocalFile()) {
        const QString file = url.toLocalFile();
        const std::string kind = file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                                     ? "a PDF viewer"
                                     : "a program for this kind of file";
        return "No program could be started to show " + file.toStdString() + ". Install " + kind +
               " (the desktop opens the file with it).";
    }
    return "No web browser could be started for " + url.toString().toStdString() + ". Install one.";
}

bool OpenOrSay(const UrlOpener& opener, MessagePresenter& presenter, const QUrl& url) {
    // isFile() is false for a folder too, so a file URL naming a folder is also reported as not
    // found.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        ShowErrorMessage(presenter, "Not Found: " + url.toLocalFile().toStdString());
        return false;
    }
    // An empty std::function would throw when called, so it is tested first and counts as a
    // failure.
    if (opener && opener(url)) return true;
    ShowErrorMessage(presenter, OpenFailureText(url));
    return false;
}

bool OpenUrlWithDesktop(const QUrl& url) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) return QDesktopServices::openUrl(url);
    // The application object as parent deletes a process that is still there when the program
    // ends.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(xdgOpen);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    // An end within the wait gives a definite answer: a normal exit with code 0 is success, a
    // crash or another code is failure.
    if (process->waitForFinished(kFailureWaitMs)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // The process object must outlive this call, because destroying a running QProcess kills its
    // program. It deletes itself once the program ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

}  // namespace zul
