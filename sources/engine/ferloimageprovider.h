#pragma once

#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QString>
#include <QVector>

#include <memory>

namespace Quor::Ferlo::Engine {

// The text form of every value of one skin ("goodState", "application.system1"
// -> "#rrggbb"), kept for readers on other threads. The GUI thread refreshes
// it whenever the followed skin changes a value; readers never touch the skin.
class SkinValuesCopy : public QObject
{
    Q_OBJECT

public:
    SkinValuesCopy();
    ~SkinValuesCopy() override;

    // Follows skin (null: none, every value empty). GUI thread.
    void follow(QObject *skin);
    // The value at a path of one or two names; empty when the skin has none.
    // Any thread.
    QString value(const QString &path) const;

public slots:
    void refresh();

private:
    QPointer<QObject> m_skin;
    QVector<QMetaObject::Connection> m_connections;
    mutable QMutex m_mutex;
    QHash<QString, QString> m_values;
};

// Answers "image://ferlo/<resource path>[?key=value;...]": the SVG resource
// with its design colours and "{{placeholder}}"s replaced by the values
// given (a "#colour" as it stands, anything else a skin path), rendered at
// the requested box (enlarged to fit, never shrunk, at most 4096 pixels a
// side). Only the program's resources are read. Nothing is cached: the QML
// engine caches equal URLs. Requests may come on the image-loading thread.
class FerloImageProvider : public QQuickImageProvider
{
public:
    FerloImageProvider();
    ~FerloImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The skin whose values the parameters name; GUI thread.
    void followSkin(QObject *skin);

    // The SVG text of a request id after replacement; empty when the file
    // does not exist.
    QByteArray composeSvg(const QString &id) const;

    // Role -> design colour of the artwork.
    const QMap<QString, QString> &colourTable() const { return m_colours; }

    static constexpr int maxSide = 4096;

private:
    QString resolve(const QString &value) const;

    QMap<QString, QString> m_colours;
    std::unique_ptr<SkinValuesCopy> m_skinValues;
};

} // namespace Quor::Ferlo::Engine
