#pragma once

// Probes of the real main window for the engine's window tests: items by
// object name, the bars open in the bars container, and the user's part of
// loading the embedded demo. Header-only; only tests linking the engine
// include it.

#include "engine/modalbar.h"

#include <QList>
#include <QMetaObject>
#include <QQuickItem>
#include <QString>
#include <QVariant>

namespace TestSupport {

// The first item named name below root, depth first. Delegates have no
// QObject parent, so the item tree is searched rather than QObject children.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

enum class ClosingBars { Counted, LeftOut };

// The visible bars named objectName in the bars container; a bar already
// closing (still visible through its animation) only when counted.
inline QList<Quor::Ferlo::Engine::ModalBar *> openBars(QQuickItem *container, const QString &objectName,
                                                        ClosingBars closing = ClosingBars::Counted)
{
    QList<Quor::Ferlo::Engine::ModalBar *> bars;
    if (!container)
        return bars;
    for (QQuickItem *item : container->childItems()) {
        auto *bar = qobject_cast<Quor::Ferlo::Engine::ModalBar *>(item);
        if (!bar || bar->objectName() != objectName || !bar->isVisible())
            continue;
        if (closing == ClosingBars::LeftOut && bar->property("closing").toBool())
            continue;
        bars << bar;
    }
    return bars;
}

enum class LoadMessages { Left, Confirmed };

// One look at the bars container as the demo's user: the loading bar's
// login is answered as the guest (first login, empty password), or with
// the given login and password, and, when
// asked, the load's messages are confirmed. Call it from a timer while the
// session loads.
inline void answerDemoLoad(QQuickItem *container, LoadMessages messages, int login = 0,
                           const QString &password = QString())
{
    if (!container)
        return;
    for (QQuickItem *item : container->childItems()) {
        if (!item->isVisible())
            continue;
        if (item->objectName() == QLatin1String("loadingModalBar") && item->property("authShown").toBool()) {
            QMetaObject::invokeMethod(item, "hideAuth");
            QMetaObject::invokeMethod(item, "passwordSelected", Q_ARG(int, login), Q_ARG(QString, password));
        } else if (messages == LoadMessages::Confirmed && item->objectName() == QLatin1String("confirmModalBar")
                   && !item->property("closing").toBool()) {
            QMetaObject::invokeMethod(item, "done", Q_ARG(QVariant, true));
        }
    }
}

} // namespace TestSupport
