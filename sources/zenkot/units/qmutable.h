#pragma once

#include <QByteArray>
#include <QObject>

// Root of the stored channels and of the gateway-side units: something whose
// value can change and whose commands can fail.
class QMutable : public QObject
{
    Q_OBJECT

public:
    explicit QMutable(QObject *parent = nullptr) : QObject(parent) {}

signals:
    // true: the value is settled (or a command was rejected); false: a command was acknowledged and
    // waits for its final value, or the value was emptied (a reset) and holds no data.
    void changed(bool settled);
    // A command was rejected; the acknowledgement's error as JSON text.
    void error(const QByteArray &error);
};
