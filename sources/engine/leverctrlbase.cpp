/*
 * Holds a lever's position and creates and opens levers that are written in QML. A press on one of
 * the lever's children passes through childMouseEventFilter(), which sets the swipe arrows from
 * the current position and then leaves the event to the base class.
 */
#include "engine/leverctrlbase.h"

#include "engine/rootuicontrol.h"
#include "engine/swipehelper.h"

namespace Quor::Ferlo::Engine {

LeverCtrlBase::LeverCtrlBase(QQuickItem *parent)
    : FadingControl(parent)
{
    // Without this Qt would not call childMouseEventFilter().
    setFiltersChildMouseEvents(true);
}

LeverCtrlBase::~LeverCtrlBase() = default;

void LeverCtrlBase::setValue(Value value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

LeverCtrlBase *LeverCtrlBase::createLever(const char *name, int value)
{
    RootUIControl *root = RootUIControl::instance();
    if (!root)
        return nullptr;
    QQuickItem *item = root->createItem(QString::fromUtf8(name), {{QStringLiteral("value"), value}});
    auto *lever = qobject_cast<LeverCtrlBase *>(item);
    if (!lever)
        root->releaseItem(&item);
    return lever;
}

void LeverCtrlBase::open(LeverCtrlBase *lever, const QPoint &point)
{
    // open is a function of the QML file and takes its argument as a QVariant. A null lever, as
    // createLever() may return, is ignored.
    if (lever)
        QMetaObject::invokeMethod(lever, "open", Q_ARG(QVariant, QVariant(point)));
}

bool LeverCtrlBase::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (SwipeHelper *swipe = SwipeHelper::instance()) {
            swipe->stopTracking();
            // On shows just the down arrow, Off just the up arrow, and Undef both.
            swipe->showDown(m_value != Off);
            swipe->showUp(m_value != On);
            swipe->lockUp();
            swipe->lockDown();
        }
    }
    return FadingControl::childMouseEventFilter(item, event);
}

} // namespace Quor::Ferlo::Engine
