/*
 * Loads a translation as a QML object and publishes it, with its locale, in the engine's root
 * context. load() settles the pack name, creates the object, sets the locale and replaces the old
 * pack last. C++ code reads texts through textOf(), which uses the instance set by setInstance().
 */
#include "engine/langpack.h"

#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>

namespace Quor::Ferlo::Engine {

namespace {
Langpack *s_instance = nullptr;
const QString s_base = QStringLiteral("qrc:/Classic/Language/Base.qml");
} // namespace

Langpack::Langpack(QQmlEngine *engine)
    : m_engine(engine)
{
}

Langpack::~Langpack()
{
    delete m_pack.data();
    // Another holder may have been published since; that one stays.
    if (s_instance == this)
        s_instance = nullptr;
}

Langpack *Langpack::instance()
{
    return s_instance;
}

void Langpack::setInstance(Langpack *langpack)
{
    s_instance = langpack;
}

QObject *Langpack::create(const QString &url) const
{
    // create() is called at once, so the component must be ready by then; one still loading would
    // give no object.
    QQmlComponent component(m_engine, QUrl(url), QQmlComponent::PreferSynchronous);
    QObject *object = component.create();
    if (!object)
        qWarning() << "language pack" << url << "not loaded:" << component.errorString();
    return object;
}

void Langpack::load(const QString &name, bool showKeys)
{
    if (!m_engine)
        return;
    // The name comes from the settings file: one that names no pack gives
    // English, reported once.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QString packName = name.toUpper();
    // The pattern lets no slash or dot through, so "../x" falls back to EN without a file lookup.
    // The name is already in upper case here: "de" looks for DE.qml.
    if (!plainName.match(packName).hasMatch()
        || !QFile::exists(QStringLiteral(":/Classic/Language/%1.qml").arg(packName))) {
        // Compares the name as given, so loading the same missing name again stays quiet.
        if (m_reported != name) {
            m_reported = name;
            qWarning().noquote() << QStringLiteral("language pack \"%1\" does not exist; EN is used").arg(name.left(64));
        }
        packName = QStringLiteral("EN");
    }
    const QString url = QStringLiteral("qrc:/Classic/Language/%1.qml").arg(packName);
    QObject *pack = create(showKeys ? s_base : url);
    if (!pack)
        return;

    QString localeName;
    if (showKeys) {
        // The keys are shown, but dates and numbers follow the named language.
        if (QObject *named = create(url)) {
            // This second pack is created just to read its locale. If it cannot be created, the
            // name stays empty and QLocale falls back to the C locale.
            localeName = named->property("locale").toString();
            named->deleteLater();
        }
    } else {
        localeName = pack->property("locale").toString();
    }
    const QLocale locale(localeName);
    // Affects each QLocale() constructed from now on, such as the one that joins section names in
    // LoadController::showLoadState().
    QLocale::setDefault(locale);
    m_engine->rootContext()->setContextProperty(QStringLiteral("currentLocale"), QVariant::fromValue(locale));
    m_engine->rootContext()->setContextProperty(QStringLiteral("Langpack"), pack);

    // The old pack is deleted only after the context property points to the new one, so that
    // bindings do not read a deleted object.
    QObject *previous = m_pack.data();
    m_pack = pack;
    delete previous;
}

QString Langpack::textOf(const char *key)
{
    const Langpack *langpack = instance();
    return langpack ? langpack->text(key) : QString::fromUtf8(key);
}

QString Langpack::text(const char *key) const
{
    if (!m_pack)
        return QString::fromUtf8(key);
    // A key the pack lacks gives an empty text, not the key.
    return m_pack->property(key).toString();
}

} // namespace Quor::Ferlo::Engine
