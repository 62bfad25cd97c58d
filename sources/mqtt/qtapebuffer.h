#pragma once

#include <QByteArray>
#include <QIODevice>

class QTapeBufferPrivate;

// A first-in-first-out byte queue with the interface of a sequential
// QIODevice: writes append at the back, reads take bytes off the front. A
// write announces the new data through bytesWritten and readyRead, delivered
// from the event loop and merged into one emission per turn of the loop, and
// only while someone listens.
class QTapeBuffer : public QIODevice
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QTapeBuffer)

public:
    explicit QTapeBuffer(QObject *parent = nullptr);
    // buffer null: the internal array. The given array is not owned.
    QTapeBuffer(QByteArray *buffer, QObject *parent = nullptr);
    ~QTapeBuffer() override;

    QByteArray &buffer();
    const QByteArray &buffer() const;
    const QByteArray &data() const;
    void setBuffer(QByteArray *buffer);
    void setData(const QByteArray &data);

    bool open(QIODevice::OpenMode mode) override;
    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    bool canReadLine() const override;

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    Q_DISABLE_COPY(QTapeBuffer)
};
