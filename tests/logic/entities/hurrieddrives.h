#pragma once

// Demo drives (blinds, veils, valves) hurried along while a test only needs
// them where they arrive, not at their pace: each running engine gets an
// extra tick every few milliseconds on top of its own timer, so a travel of
// 100 steps of 216 ms ends in about a second. A stopped engine ignores a
// tick, and the ticks stop with the scope, so checks of the pace itself and
// of a travel still under way are left to the real timers.

#include "logic/entities/loopback/loopbackengine.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace TestSupport {

class HurriedDrives
{
public:
    explicit HurriedDrives(const QList<Quor::Ferlo::Logic::Entities::LoopbackEngine *> &engines, int everyMs = 5)
    {
        for (auto *engine : engines) {
            if (engine)
                m_engines << engine;
        }
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Queued when the gateway runs on a thread of its own.
            for (const auto &engine : qAsConst(m_engines)) {
                if (engine)
                    QMetaObject::invokeMethod(engine.data(), &Quor::Ferlo::Logic::Entities::LoopbackEngine::doRoute);
            }
        });
        m_timer.start(everyMs);
    }
    HurriedDrives(const HurriedDrives &) = delete;
    HurriedDrives &operator=(const HurriedDrives &) = delete;

private:
    QList<QPointer<Quor::Ferlo::Logic::Entities::LoopbackEngine>> m_engines;
    QTimer m_timer;
};

} // namespace TestSupport
