#include "platform/QtSerialPort.h"

#include "link/serialDevicePath.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>

#include <thread>
#include <utility>

namespace tessivar {

namespace {

// Writes are bounded so a wedged device cannot hold the caller for ever.
constexpr int kWriteWaitMs = 2000;

SerialOpenResult platformError(QSerialPort::SerialPortError error, const QString& description) {
    SerialOpenResult result;
    result.platformError = true;
    result.errorNumber = static_cast<int>(error);
    result.errorDescription = description.toStdString();
    return result;
}

} // namespace

std::optional<SerialLineSettings> parseSerialSettings(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(',');
    if (parts.size() != 4)
        return std::nullopt;
    SerialLineSettings s;
    bool ok = false;
    s.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baudRate <= 0)
        return std::nullopt;

    const QString parity = parts[1].trimmed().toUpper();
    if (parity == "N")
        s.parity = QSerialPort::NoParity;
    else if (parity == "E")
        s.parity = QSerialPort::EvenParity;
    else if (parity == "O")
        s.parity = QSerialPort::OddParity;
    else if (parity == "M")
        s.parity = QSerialPort::MarkParity;
    else if (parity == "S")
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    if (stop == "1")
        s.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

QtSerialPort::QtSerialPort(ISettingsStore& settings, std::shared_ptr<LinkWake> wake)
    : settings_(settings), wake_(std::move(wake)) {}

QtSerialPort::~QtSerialPort() {
    close();
}

SerialOpenResult QtSerialPort::open(std::int16_t portNumber, const std::string& settings) {
    const auto line = parseSerialSettings(settings);
    if (!line)
        return platformError(
            QSerialPort::UnsupportedOperationError,
            QString("Invalid port settings \"%1\"").arg(QString::fromStdString(settings)));

    // Opening again (the connection dialog may do so) starts from a closed port rather than
    // failing on the device we already hold.
    close();
    const std::string path = serialDevicePath(settings_, portNumber);
    if (path.empty())
        return {};
    port_.setPortName(QString::fromStdString(path));
    device_ = QString::fromStdString(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        // A device that is missing or busy is reported by isOpen(); this says which and why.
        SerialOpenResult result;
        result.device = path;
        switch (port_.error()) {
        case QSerialPort::DeviceNotFoundError:
            result.failure = OpenFailure::DeviceMissing;
            break;
        case QSerialPort::PermissionError:
            // Qt reports a device locked or held by another program as a permission error.
            result.failure = QFileInfo(device_).isReadable() ? OpenFailure::DeviceBusy
                                                             : OpenFailure::NoPermission;
            break;
        case QSerialPort::OpenError:
            result.failure = OpenFailure::DeviceBusy;
            break;
        default:
            result.failure =
                QFileInfo::exists(device_) ? OpenFailure::Unknown : OpenFailure::DeviceMissing;
            break;
        }
        return result;
    }

    const bool configured = port_.setBaudRate(line->baudRate) && port_.setParity(line->parity) &&
                            port_.setDataBits(line->dataBits) &&
                            port_.setStopBits(line->stopBits) &&
                            port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        SerialOpenResult result = platformError(port_.error(), port_.errorString());
        port_.close();
        return result;
    }
    return {};
}

bool QtSerialPort::isOpen() {
    return port_.isOpen();
}

void QtSerialPort::pull() {
    // Moves what the device holds into the port's buffer without waiting: the port reads
    // the descriptor only from the event loop or inside a wait. A paced line delivers a
    // reply a few characters at a time, so the device is asked only when the buffer is empty.
    if (!port_.isOpen() || port_.bytesAvailable() > 0)
        return;
    port_.waitForReadyRead(0);
    // A device that went away (adapter pulled, pseudo-terminal closed) leaves the port
    // unusable: it is closed, so the channel sees it and can open it again. What was read
    // before stays readable.
    if (deviceFailed()) {
        lost_ += port_.readAll();
        port_.close();
    }
}

std::size_t QtSerialPort::bytesWaiting() {
    pull();
    return static_cast<std::size_t>(lost_.size() + (port_.isOpen() ? port_.bytesAvailable() : 0));
}

std::string QtSerialPort::readAll() {
    pull();
    QByteArray bytes = std::exchange(lost_, {});
    if (port_.isOpen())
        bytes += port_.readAll();
    return bytes.toStdString();
}

void QtSerialPort::clearInput() {
    if (!port_.isOpen())
        return;
    pull();
    port_.readAll();
    port_.clear(QSerialPort::Input);
}

void QtSerialPort::write(const std::string& bytes) {
    if (!port_.isOpen() || bytes.empty())
        return;
    port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Without an event loop nothing would flush the port's write buffer.
    QDeadlineTimer deadline(kWriteWaitMs);
    while (port_.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
}

bool QtSerialPort::deviceFailed() const {
    // An unplugged adapter reads as a resource error; a closed pseudo-terminal as a read
    // error, which is taken as the end only when the device itself is gone: a read error on
    // a device that is still there may pass.
    if (!port_.isOpen() || port_.error() == QSerialPort::ResourceError)
        return true;
    return port_.error() == QSerialPort::ReadError && !QFileInfo::exists(device_);
}

bool QtSerialPort::waitForData(std::chrono::milliseconds timeout) {
    // Data already read ends the wait at once; data still in the device ends the first
    // poll below at once.
    if (!lost_.isEmpty() || (port_.isOpen() && port_.bytesAvailable() > 0))
        return true;
    const bool wasOpen = port_.isOpen();
    QDeadlineTimer deadline(timeout.count() > 0 ? timeout.count() : 0);
    while (!deadline.hasExpired()) {
        if (deviceFailed()) {
            if (wasOpen)
                break; // failed during this wait: the caller learns it at once
            // A port that cannot deliver would return at once from every wait and turn the
            // caller's loop into a spin; sleep out the time instead.
            pollReadable(-1, wake_.get(), static_cast<int>(deadline.remainingTime()));
            break;
        }
        if (wake_) {
            // Sleep on the device and the wake together; the port then takes what came.
            if (!pollReadable(static_cast<int>(port_.handle()), wake_.get(),
                              static_cast<int>(deadline.remainingTime())) &&
                wake_->fired())
                break;
            port_.waitForReadyRead(0);
        } else {
            port_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        }
        if (bytesWaiting() > 0)
            return true;
    }
    return bytesWaiting() > 0;
}

void QtSerialPort::close() {
    lost_.clear();
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.close();
}

} // namespace tessivar
