// One running copy of icd per user.
//
// In: the lock's name and the raise request's name. Out: the lock (flock on a file of that name in the
// per-user runtime folder, held until the object goes), and a local server on which a second copy asks
// the first to come to the front.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace zul {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` empty: the per-user runtime folder.
    SingleInstance(QString lockName, QString raiseName, QString folder = {});
    ~SingleInstance() override;

    // True when this copy now holds the lock.
    bool TryAcquire();
    // The first copy listens; `raise` runs for each request.
    bool ListenForRaise(std::function<void()> raise);
    // The second copy asks the first one to come to the front; true when the request was delivered.
    bool RequestRaise() const;

    QString lockPath() const;
    QString serverPath() const;

    // A session without $XDG_RUNTIME_DIR (a script, a container): names the folder Qt would take,
    // <temp>/runtime-<user>, made private, so that Qt and the lock find it without a notice. Called
    // before the application object exists.
    static void ProvideRuntimeFolder();

private:
    QString lockName_, raiseName_, folder_;
    int fd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace zul
