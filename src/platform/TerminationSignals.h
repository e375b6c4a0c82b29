#pragma once
// SIGTERM and SIGINT as a Qt signal on the event loop of the thread that made this object, so
// a program asked to end by its service manager or by Ctrl+C ends the way it does when the
// operator closes it: the frame hears verbose-on, settings and logs are closed as usual.
//
// The handler itself only writes the signal's number to a pipe (all that is safe inside a
// handler); a notifier on the pipe's other end emits received() from the event loop. One
// object at a time per process; the dispositions found before it are restored when it goes.

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace tessivar {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers. Throws std::runtime_error when the pipe cannot be made or
    // another object of this class is alive.
    explicit TerminationSignals(QObject* parent = nullptr);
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
};

} // namespace tessivar
