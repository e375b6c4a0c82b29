#pragma once
// SIGTERM and SIGINT as a Qt signal on the event loop of the thread that made this object, so
// a program asked to end by its service manager or by Ctrl+C ends the way it does when the
// operator closes it: the frame hears verbose-on, settings and logs are closed as usual.
//
// The handler itself only writes the signal's number to a pipe (all that is safe inside a
// handler); a notifier on the pipe's other end emits received() from the event loop. One
// object at a time per process; the dispositions found before it are restored when it goes.
//
// A service also takes SIGHUP this way (systemctl reload): received() tells which came.

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace tessivar {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers, for SIGHUP too when hangup. Throws std::runtime_error when the
    // pipe cannot be made or another object of this class is alive.
    explicit TerminationSignals(QObject* parent = nullptr, bool hangup = false);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    // Once per signal taken (signals that arrive together may be taken as one).
    void received(int signalNumber);

private:
    void drain();

    int readFd_ = -1;
    int writeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    struct sigaction previousHup_ {};
    bool hangup_ = false;
};

} // namespace tessivar
