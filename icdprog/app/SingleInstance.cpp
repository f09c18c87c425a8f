/*
 * Lets a file lock decide which copy is the first and a local socket carry a later copy's request
 * to it. TryAcquire comes first; the copy that gets the lock goes on to ListenForRaise, and one
 * that does not calls RequestRaise. Both sides derive their paths from the folder and the names,
 * so two copies meet only when these agree.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace zul {

void SingleInstance::ProvideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const struct passwd* user = ::getpwuid(::geteuid());
    // A user without a passwd entry is named by number: uid 1000 gives /tmp/runtime-1000 when the
    // temp folder is /tmp.
    const QString folder =
        QDir::tempPath() + "/runtime-" + (user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid()));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

SingleInstance::SingleInstance(QString lockName, QString raiseName, QString folder)
    : lockName_(std::move(lockName)), raiseName_(std::move(raiseName)), folder_(std::move(folder)) {
    if (folder_.isEmpty()) folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder_.isEmpty()) folder_ = QDir::tempPath();
    QDir().mkpath(folder_);
}

SingleInstance::~SingleInstance() {
    // Closed while the lock is still held: closing removes the socket file, which after the
    // release could already be a successor's.
    server_.reset();
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

QString SingleInstance::lockPath() const { return folder_ + "/" + lockName_; }

QString SingleInstance::serverPath() const {
    // A socket path is short (108 bytes); a name that does not fit is shortened to its hash.
    const QString full = folder_ + "/" + raiseName_;
    if (full.toLocal8Bit().size() < 100) return full;
    // The hashed form adds 45 bytes to the folder, 5 for "/icd-" and 40 hex digits, so
    // /run/user/1000 gives 59.
    return folder_ + "/icd-" +
           QString::fromLatin1(QCryptographicHash::hash(raiseName_.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool SingleInstance::TryAcquire() {
    if (fd_ >= 0) return true;
    // Close-on-exec keeps a program started from here from inheriting the descriptor, and with it
    // the lock.
    const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool SingleInstance::ListenForRaise(std::function<void()> raise) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverPath());  // a socket left by a copy that crashed; we hold the lock
    if (!server_->listen(serverPath())) return false;
    connect(server_.get(), &QLocalServer::newConnection, this, [this, raise] {
        // The connection itself is the request; the bytes the other copy writes are not read.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            socket->deleteLater();
            raise();
        }
    });
    return true;
}

bool SingleInstance::RequestRaise() const {
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(2000)) return false;
    socket.write("raise\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

}  // namespace zul
