#pragma once

#include <QPointer>
#include <QString>

class QObject;
class QQmlEngine;

namespace Quor::Ferlo::Engine {

// The program-wide translation holder: one loaded language pack (a QML object
// whose string properties are the texts, named by message key), published to
// QML as "Langpack". The main view owns the one holder and publishes it
// through setInstance.
class Langpack
{
public:
    explicit Langpack(QQmlEngine *engine);
    ~Langpack();
    Langpack(const Langpack &) = delete;
    Langpack &operator=(const Langpack &) = delete;

    // Loads "qrc:/Classic/Language/<NAME>.qml", or the key-only "Base.qml"
    // when showKeys is set (the locale still follows the named language).
    // A name without a pack loads "EN.qml" and is reported once. A pack that
    // cannot be created leaves the previous one in place.
    void load(const QString &name, bool showKeys);

    // The loaded pack's text for key; the key itself while no pack is loaded.
    QString text(const char *key) const;

    QObject *pack() const { return m_pack; }

    // The holder of the running view; null before the view exists.
    static Langpack *instance();
    // The running view's pack's text for key; the key itself without one.
    static QString textOf(const char *key);
    static void setInstance(Langpack *langpack);

private:
    QObject *create(const QString &url) const;

    QQmlEngine *m_engine;
    QPointer<QObject> m_pack;
    QString m_reported; // the last name reported as missing
};

} // namespace Quor::Ferlo::Engine
