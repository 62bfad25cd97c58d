/*
 * Implements a byte queue over a QByteArray, either the private part's own or one the caller
 * supplies. Writes grow the array at its back, while reads advance head and leave the bytes in
 * place until compact() removes them. The whole object therefore depends on 0 <= head <=
 * buf->size(), and code that replaces or shortens the array has to put head right as well. The
 * first write after an emission queues _q_emit(), and later writes add to its byte count until it
 * runs.
 */
#include "mqtt/qtapebuffer.h"

#include "mqtt/qtapebuffer_p.h"

#include <QDebug>
#include <QMetaMethod>

#include <cstring>
#include <limits>

namespace {

// One warning line of two texts joined by the stream's space, as QBuffer's
// own warnings read (hence two spaces where a text ends or starts with one).
void warn(const char *where, const char *what)
{
    qWarning() << where << what;
}

} // namespace

qint64 QTapeBufferPrivate::peek(char *data, qint64 maxSize)
{
    const qint64 count = qMin<qint64>(maxSize, pending());
    // An empty queue or a negative maxSize stops here, before the conversion to size_t could turn
    // a negative count into a huge one.
    if (count <= 0)
        return 0;
    std::memcpy(data, buf->constData() + head, size_t(count));
    return count;
}

QByteArray QTapeBufferPrivate::peek(qint64 maxSize)
{
    QByteArray result;
    const qint64 count = qMin<qint64>(maxSize, pending());
    if (count > 0)
        result = buf->mid(head, int(count));
    return result;
}

void QTapeBufferPrivate::compact()
{
    if (head == 0)
        return;
    buf->remove(0, head);
    head = 0;
}

void QTapeBufferPrivate::_q_emit()
{
    Q_Q(QTapeBuffer);
    // The count is taken and cleared before the signals go out, so bytes a slot writes into the
    // buffer during the emission are kept for a later count.
    const qint64 written = writtenSinceLastEmit;
    writtenSinceLastEmit = 0;
    emit q->bytesWritten(written);
    emit q->readyRead();
    emissionPending = false;
}

QTapeBuffer::QTapeBuffer(QObject *parent)
    : QTapeBuffer(nullptr, parent)
{
}

QTapeBuffer::QTapeBuffer(QByteArray *buffer, QObject *parent)
    : QIODevice(*new QTapeBufferPrivate, parent)
{
    Q_D(QTapeBuffer);
    d->buf = buffer ? buffer : &d->internal;
    d->internal.clear();
}

QTapeBuffer::~QTapeBuffer() = default;

QByteArray &QTapeBuffer::buffer()
{
    Q_D(QTapeBuffer);
    // Callers expect index 0 to be the next unread byte, so bytes already read have to leave the
    // array before it is handed out.
    d->compact();
    return *d->buf;
}

const QByteArray &QTapeBuffer::buffer() const
{
    return const_cast<QTapeBuffer *>(this)->buffer();
}

const QByteArray &QTapeBuffer::data() const
{
    return buffer();
}

void QTapeBuffer::setBuffer(QByteArray *buffer)
{
    Q_D(QTapeBuffer);
    if (isOpen()) {
        warn("QTapeBuffer::setBuffer:", " Buffer is open");
        return;
    }
    d->buf = buffer ? buffer : &d->internal;
    // The offset belonged to the former array; kept, it could point past the end of the new one.
    d->head = 0;
    d->internal.clear();
}

void QTapeBuffer::setData(const QByteArray &data)
{
    Q_D(QTapeBuffer);
    if (isOpen()) {
        warn("QBuffer::setData: ", "Buffer is open");
        return;
    }
    *d->buf = data;
    d->head = 0;
}

bool QTapeBuffer::open(QIODevice::OpenMode mode)
{
    Q_D(QTapeBuffer);
    if (mode & (QIODevice::Append | QIODevice::Truncate))
        mode |= QIODevice::WriteOnly;
    if (!(mode & QIODevice::ReadWrite)) {
        warn("QTapeBuffer::open: ", "Buffer access not specified");
        return false;
    }
    // Must come before the truncation: emptying the array with head at 5 would make pending() -5.
    d->compact();
    if (mode & QIODevice::Truncate)
        d->buf->resize(0);
    if (mode & QIODevice::WriteOnly)
        mode |= QIODevice::Append;
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so pending()
    // accounts for the unread bytes.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool QTapeBuffer::isSequential() const
{
    return true;
}

qint64 QTapeBuffer::bytesAvailable() const
{
    return d_func()->pending();
}

bool QTapeBuffer::canReadLine() const
{
    Q_D(const QTapeBuffer);
    if (!isOpen())
        return false;
    // The search starts at head because a newline in front of it has already been read.
    return d->buf->indexOf('\n', d->head) != -1 || QIODevice::canReadLine();
}

qint64 QTapeBuffer::readData(char *data, qint64 maxSize)
{
    Q_D(QTapeBuffer);
    const qint64 count = d->peek(data, maxSize);
    if (count <= 0)
        return count;
    d->head += int(count);
    // The read bytes go once they are half the buffer: each byte moves at
    // most once, and a buffer read to its end starts empty again.
    if (d->head >= d->buf->size() / 2)
        d->compact();
    return count;
}

qint64 QTapeBuffer::writeData(const char *data, qint64 length)
{
    Q_D(QTapeBuffer);
    // For example, 2147483000 stored bytes plus 1000 new ones exceed the int range, but fit once
    // 400 or more read bytes are dropped.
    if (d->buf->size() + length > std::numeric_limits<int>::max())
        d->compact(); // room the read bytes still take
    const qint64 oldSize = d->buf->size();
    const qint64 newSize = oldSize + length;
    if (newSize > std::numeric_limits<int>::max()) {
        warn("QBuffer::writeData: ", "Memory allocation error");
        return -1;
    }
    d->buf->resize(int(newSize));
    if (d->buf->size() != newSize) {
        warn("QBuffer::writeData: ", "Memory allocation error");
        return -1;
    }
    std::memcpy(d->buf->data() + oldSize, data, size_t(length));
    d->writtenSinceLastEmit += length;
    // Without a listener nothing is queued, yet the bytes stay in writtenSinceLastEmit and are
    // part of the first emission after somebody connects.
    if (d->signalConnections > 0 && !d->emissionPending && !signalsBlocked()) {
        d->emissionPending = true;
        QMetaObject::invokeMethod(this, [d]() { d->_q_emit(); }, Qt::QueuedConnection);
    }
    return length;
}

void QTapeBuffer::connectNotify(const QMetaMethod &signal)
{
    Q_D(QTapeBuffer);
    if (signal == QMetaMethod::fromSignal(&QTapeBuffer::readyRead)
        || signal == QMetaMethod::fromSignal(&QTapeBuffer::bytesWritten))
        ++d->signalConnections;
}

void QTapeBuffer::disconnectNotify(const QMetaMethod &signal)
{
    Q_D(QTapeBuffer);
    // An invalid signal means that everything was disconnected at once, so there is no single
    // connection to subtract.
    if (!signal.isValid())
        d->signalConnections = 0;
    else if (signal == QMetaMethod::fromSignal(&QTapeBuffer::readyRead)
             || signal == QMetaMethod::fromSignal(&QTapeBuffer::bytesWritten))
        --d->signalConnections;
}
