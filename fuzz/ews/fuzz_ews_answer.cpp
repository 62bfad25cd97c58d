// Arbitrary bytes as an Exchange answer: reading never crashes and always
// gives an object whose only member "Items" is an array; a reported failure
// leaves that array empty.
#include "ews/ewsanswer.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QString error;
    QList<Quor::Ferlo::EWS::ResponseStatus> statuses;
    const QJsonObject answer = Quor::Ferlo::EWS::readAnswer(bytes, &error, &statuses);
    if (answer.size() != 1 || !answer.value(QLatin1String("Items")).isArray())
        std::abort();
    if (!error.isEmpty() && (!answer.value(QLatin1String("Items")).toArray().isEmpty() || !statuses.isEmpty()))
        std::abort();
    return 0;
}
