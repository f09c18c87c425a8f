/*
 * Runs one of two square-wave loops on the worker thread and carries its texts to the receiver's
 * thread. Reports share one slot under a mutex with at most one call pending, while errors are
 * queued one by one. The loop learns of a stop by polling an atomic flag.
 */
#include "SquareWaveThread.h"

#include <QMetaObject>

namespace zul {

SquareWaveThread::SquareWaveThread(const DbgEntries& dbg, Kind kind, int family, QObject* receiver,
                                   std::function<void(const std::string&)> report,
                                   std::function<void(const std::string&)> error)
    : dbg_(dbg),
      kind_(kind),
      family_(family),
      receiver_(receiver),
      report_(std::move(report)),
      error_(std::move(error)) {}

void SquareWaveThread::run() {
    auto report = [this](const std::string& text) {
        std::lock_guard<std::mutex> lock(latestLock_);
        latest_ = text;
        // With a call already pending only the text is replaced: reports A, B and C before the
        // receiver's loop turns give one call, which shows C.
        if (posted_ || !receiver_) return;
        posted_ = true;
        QMetaObject::invokeMethod(
            receiver_,
            [this] {
                std::string text;
                {
                    // The flag is cleared together with the read, so a later text posts a new
                    // call. The lock ends before report_ runs, so drawing does not hold up the
                    // worker.
                    std::lock_guard<std::mutex> lock(latestLock_);
                    text = latest_;
                    posted_ = false;
                }
                report_(text);
            },
            Qt::QueuedConnection);
    };
    auto error = [this](const std::string& text) {
        if (receiver_)
            QMetaObject::invokeMethod(
                receiver_, [this, text] { error_(text); }, Qt::QueuedConnection);
    };
    SquareWaveReports out{[this] { return stop_.load(); }, report, error};
    if (kind_ == Mclr)
        RunSquareWaveMclr(dbg_, out);
    else
        RunSquareWaveIcd(dbg_, family_, out);
}

}  // namespace zul
