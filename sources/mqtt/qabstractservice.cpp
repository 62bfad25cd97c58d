/*
 * Runs a start/stop state machine on top of a byte device. start() goes from Stopped through
 * StartPending to Running, or back to Stopped when the subclass's startService returns false;
 * stop() goes from Running through StopPending to Stopped. The state is already final when
 * running(), canceled() or stopped() goes out. From another state both only signal OperationError.
 */
#include "mqtt/qabstractservice.h"

#include "mqtt/qabstractservice_p.h"

#include <QCoreApplication>

namespace {

// refusal("stop", "stopped") reads "Trying to stop when stopped or pending is in progress".
QString refusal(const char *operation, const char *state)
{
    const QString text = QStringLiteral("Trying to %1 when %2 or %3")
                             .arg(QLatin1String(operation), QLatin1String(state),
                                  QStringLiteral("pending is in progress"));
    return QCoreApplication::translate("QAbstractService", text.toUtf8().constData());
}

} // namespace

QAbstractService::QAbstractService(QObject *parent)
    : QIODevice(*new QAbstractServicePrivate, parent)
{
}

QAbstractService::~QAbstractService() = default;

QAbstractService::ServiceState QAbstractService::state() const
{
    return d_func()->state;
}

QAbstractService::ServiceError QAbstractService::serviceError() const
{
    return d_func()->error;
}

bool QAbstractService::isSequential() const
{
    return true;
}

void QAbstractService::setState(ServiceState state)
{
    d_func()->state = state;
    emit stateChanged(state);
}

void QAbstractService::setError(ServiceError error, const QString &text)
{
    Q_D(QAbstractService);
    d->error = error;
    setErrorString(text);
    emit this->error(error);
}

void QAbstractService::setInternalError()
{
    setError(InternalError, QCoreApplication::translate("QAbstractService", "Internal protocol error"));
    close();
}

void QAbstractService::start(const QString &text, QIODevice::OpenMode mode)
{
    if (state() != StoppedState) {
        setError(OperationError, refusal("start", "running"));
        return;
    }
    // Opened before startService runs, so the subclass already has an open device to work with.
    QIODevice::open(mode);
    setState(StartPendingState);
    if (startService(text)) {
        setState(RunningState);
        emit running();
    } else {
        setError(LoadingError, QCoreApplication::translate("QAbstractService", "Loading content error"));
        setState(StoppedState);
        emit canceled();
    }
}

void QAbstractService::stop()
{
    if (state() != RunningState) {
        setError(OperationError, refusal("stop", "stopped"));
        return;
    }
    setState(StopPendingState);
    stopService();
    setState(StoppedState);
    emit stopped();
}

void QAbstractService::close()
{
    QIODevice::close();
    // In a pending state stop() refuses and signals OperationError, leaving the change of state to
    // the call in progress.
    if (state() != StoppedState)
        stop();
}
