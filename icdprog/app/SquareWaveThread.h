// A square-wave worker on a thread of its own (QThread). Its reports and error boxes reach the GUI
// thread through queued calls on the receiver (a report that a newer one overtakes is skipped); it is stopped and freed only by the GUI thread.
#pragma once

#include "SquareWave.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace zul {

class SquareWaveThread : public QThread {
    Q_OBJECT
public:
    enum Kind { Mclr, Icd };
    // `report` and `error` run on the receiver's (GUI) thread.
    SquareWaveThread(const DbgEntries& dbg, Kind kind, int family, QObject* receiver,
                     std::function<void(const std::string&)> report, std::function<void(const std::string&)> error);
    void RequestStop() { stop_ = true; }

protected:
    void run() override;

private:
    const DbgEntries& dbg_;
    Kind kind_;
    int family_;
    QPointer<QObject> receiver_;
    std::function<void(const std::string&)> report_, error_;
    std::atomic<bool> stop_{false};
    // The newest report not yet shown: one queued call at a time carries it (reports come faster than
    // the window draws them).
    std::mutex latestLock_;
    std::string latest_;
    bool posted_ = false;
};

}  // namespace zul
