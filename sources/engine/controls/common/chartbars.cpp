/*
 * Opens the shared chart bar over a list of chart assistants and builds the captions its charts
 * carry.
 */
#include "engine/controls/common/chartbars.h"

#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/history/chartassistant.h"

#include <QMetaType>

namespace Quor::Ferlo::Engine::Controls {

ModalBar *openChartBar(const std::vector<Logic::Entities::ChartAssistant *> &assistants, QVariantMap options)
{
    RootUIControl *root = RootUIControl::instance();
    if (!root)
        return nullptr;
    qRegisterMetaType<std::vector<Logic::Entities::ChartAssistant *>>();
    // options is the function's own copy, so the caller's map stays unchanged. A "chartDSOwners"
    // entry already in it is replaced.
    options.insert(QStringLiteral("chartDSOwners"), QVariant::fromValue(assistants));
    ModalBar *bar = root->createBar(QLatin1String(chartBarName), options);
    if (bar)
        bar->open();
    return bar;
}

QString chartCaption(const char *pattern, const char *key)
{
    QString text = QString::fromUtf8(pattern);
    // With the text "Humidity", "%1, %" becomes "Humidity, %". The inserted text is not searched
    // again, so a "%1" inside it survives.
    return text.replace(QLatin1String("%1"), Langpack::textOf(key));
}

} // namespace Quor::Ferlo::Engine::Controls
