/*
 * Forwards each proxy's signals to its parent. The constructors and destructors all call relay
 * with their own class's meta-object, once to connect and once to disconnect, so the parent must
 * be the same at both times.
 */
#include "system/chartproxies.h"

#include <QMetaMethod>

namespace Quor::Ferlo::System {

namespace {

// Connects (or disconnects) every signal the proxy declares itself to the
// parent's slot of the same normalised signature, by name, so that the
// parent's class need not be known here.
void relay(QObject *proxy, const QMetaObject &meta, bool attach)
{
    // Runs once, at the first call. Queued delivery finds argument types by name, so the pair is
    // registered under both spellings.
    static const bool registered = [] {
        qRegisterMetaType<QPair<qreal, bool>>("QPair<qreal,bool>");
        qRegisterMetaType<QPair<qreal, bool>>("QPair<double,bool>");
        return true;
    }();
    Q_UNUSED(registered);

    QObject *owner = proxy->parent();
    // Starting at methodOffset leaves out inherited signals such as destroyed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray signature = method.methodSignature();
        // String-based connect expects the code digit that SIGNAL() and SLOT() put before a
        // signature.
        const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + signature;
        const QByteArray slot = QByteArray::number(QSLOT_CODE) + signature;
        if (attach)
            QObject::connect(proxy, signal.constData(), owner, slot.constData(), Qt::AutoConnection);
        else
            QObject::disconnect(proxy, signal.constData(), owner, slot.constData());
    }
}

} // namespace

CSVChartProxy::CSVChartProxy(QObject *parent)
    : QObject(parent)
{
    relay(this, staticMetaObject, true);
}

CSVChartProxy::~CSVChartProxy()
{
    relay(this, staticMetaObject, false);
}

JsonChartProxy::JsonChartProxy(QObject *parent)
    : QObject(parent)
{
    relay(this, staticMetaObject, true);
}

JsonChartProxy::~JsonChartProxy()
{
    relay(this, staticMetaObject, false);
}

JsonJournalProxy::JsonJournalProxy(QObject *parent)
    : QObject(parent)
{
    relay(this, staticMetaObject, true);
}

JsonJournalProxy::~JsonJournalProxy()
{
    relay(this, staticMetaObject, false);
}

} // namespace Quor::Ferlo::System
