#include "logic/entities/generics/indicatorcouple.h"

#include "bam/attributes/paramrecords.h"
#include "system/conversions.h"
#include "zenkot/classid.h"

#include <QMutex>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

struct DrawSource
{
    QMutex mutex;
    IndicatorCouple::Draw draw;
};

DrawSource &drawSource()
{
    static DrawSource source;
    return source;
}

int draw()
{
    DrawSource &source = drawSource();
    IndicatorCouple::Draw chosen;
    {
        QMutexLocker lock(&source.mutex);
        chosen = source.draw;
    }
    return chosen ? chosen() : System::randomValue();
}

QJsonValue pickedValue()
{
    switch (draw() % 3) {
    case 0:
        return 42;
    case 1:
        return 3.14;
    default:
        return QStringLiteral("String");
    }
}

} // namespace

void IndicatorCouple::setDraw(Draw draw)
{
    DrawSource &source = drawSource();
    QMutexLocker lock(&source.mutex);
    source.draw = std::move(draw);
}

IndicatorCouple::IndicatorCouple(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : GGenericCouple(record, providers, session, C::Indicator)
{
    for (Zenkot::LbkFUnit<QJsonValue> *unit : {&m_metrics, &m_alarms}) {
        unit->addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
        unit->setReplyMode(2);
    }
    addUnit(m_metrics, C::Indicator_Metrics);
    addUnit(m_alarms, C::Indicator_Alarms);
    subscribeFirst();
}

QVector<Zenkot::SynItem *> IndicatorCouple::stateItems()
{
    QVector<Zenkot::SynItem *> items;
    for (const auto &metric : desc().metrics) {
        if (!metric)
            continue;
        // A template given, even an empty one, is shown as it is.
        const QJsonValue value = metric->valueTemplate.isNull() ? pickedValue() : QJsonValue(metric->valueTemplate);
        items.append(Zenkot::makeStateItem<QJsonValue>(value, taggedAddress(C::Indicator_Metrics, metric->name, false)));
    }
    return items;
}

} // namespace Quor::Ferlo::Logic::Entities
