#pragma once

#include <QColor>
#include <QObject>

namespace Quor::Ferlo::Logic {

// The current skin: the application's colours, published to QML as "Skin".
// The per-subginery colour sets join it with the scene.
class Skin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor foreground READ foreground CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)

public:
    explicit Skin(const QString &name, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QColor background() const { return QColor(0x1d, 0x21, 0x26); }
    QColor foreground() const { return QColor(0xe8, 0xea, 0xed); }
    QColor accent() const { return QColor(0x3d, 0x7b, 0xd9); }

private:
    QString m_name;
};

} // namespace Quor::Ferlo::Logic
