#pragma once

#include <QIODevice>

class QAbstractServicePrivate;

// Base of a background service that is also a byte device: a start/stop state
// machine with a signal for each outcome, an error code with a translated
// text, and the start and stop work left to the subclass. Errors are
// signalled, never thrown; a refused start or stop changes no state.
class QAbstractService : public QIODevice
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QAbstractService)

public:
    enum ServiceError {
        LoadingError = 0,
        InternalError = 1,
        OperationError = 2,
        UnknownServiceError = -1,
    };
    Q_ENUM(ServiceError)

    enum ServiceState {
        StoppedState = 0,
        RunningState = 1,
        StartPendingState = 2,
        StopPendingState = 3,
    };
    Q_ENUM(ServiceState)

    explicit QAbstractService(QObject *parent = nullptr);
    ~QAbstractService() override;

    ServiceState state() const;
    ServiceError serviceError() const;

    bool isSequential() const override;
    // Closes the device, then stops the service when it is not stopped.
    void close() override;

    virtual void start(const QString &text, QIODevice::OpenMode mode);
    virtual void stop();

Q_SIGNALS:
    void running();
    void canceled();
    void stopped();
    void error(QAbstractService::ServiceError error);
    void stateChanged(QAbstractService::ServiceState state);

protected:
    // True when the service runs.
    virtual bool startService(const QString &text) = 0;
    virtual void stopService() = 0;

    void setError(ServiceError error, const QString &text);
    // InternalError, "Internal protocol error", then close().
    void setInternalError();

private:
    void setState(ServiceState state);
    Q_DISABLE_COPY(QAbstractService)
};
