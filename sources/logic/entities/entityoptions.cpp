/*
 * Builds the option set from the first source that exists: an installed provider, then the
 * application's core options, then the controller session's options laid over the defaults.
 * Nothing is kept between calls, so the free functions at the end follow a settings change at
 * once.
 */
#include "logic/entities/entityoptions.h"

#include "synchronizer/sessionoptions.h"
#include "system/coreoptions.h"

#include <QMutex>

namespace Quor::Ferlo::Logic::Entities {

namespace {

QMutex &providerMutex()
{
    // A function-local static is built on first use, so setProvider() also works during static
    // initialisation of another file.
    static QMutex mutex;
    return mutex;
}

EntityOptions::Provider &installedProvider()
{
    static EntityOptions::Provider provider;
    return provider;
}

} // namespace

EntityOptions EntityOptions::current()
{
    Provider provider;
    {
        QMutexLocker lock(&providerMutex());
        // Copied under the lock but called after its release: a provider may itself call
        // setProvider() without deadlock, and a replacement on another thread cannot destroy it
        // mid-call.
        provider = installedProvider();
    }
    if (provider)
        return provider();
    EntityOptions options;
    if (const System::CoreOptions *core = System::CoreOptions::instance()) {
        options.projectSrc = int(core->projectSrc());
        options.useTolvexProto = core->useTolvexProto();
        options.useJSONPacketsInDemo = core->useJSONPacketsInDemo();
        options.useTokenLocationID = core->useTokenLocationID();
        options.enableEngineryDefaultType = core->enableEngineryDefaultType();
        options.interfaceV5 = core->interfaceV5();
        options.useInternalChartKey = core->useInternalChartKey();
        return options;
    }
    const Synchronizer::SessionOptions session = Synchronizer::SessionOptions::current();
    // Only these two fields are overridden. With projectSrc 1 and useTolvexProto false,
    // usesItems() is false although useJSONPacketsInDemo stays true, because that flag counts only
    // for source 0.
    options.projectSrc = session.projectSrc;
    options.useTolvexProto = session.useTolvexProto;
    return options;
}

void EntityOptions::setProvider(Provider provider)
{
    QMutexLocker lock(&providerMutex());
    installedProvider() = std::move(provider);
}

bool usesJsonPacketsInDemo()
{
    return EntityOptions::current().usesJsonPacketsInDemo();
}

bool usesTolvexProtoOverMqtt()
{
    return EntityOptions::current().usesTolvexProtoOverMqtt();
}

bool usesItemProtocol()
{
    return EntityOptions::current().usesItems();
}

} // namespace Quor::Ferlo::Logic::Entities
