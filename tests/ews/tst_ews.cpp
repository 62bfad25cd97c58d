// The Exchange client's request documents, answer reader and operations, in
// one executable.
#include "ewstesting.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QtTest>

#include <ctime>

QObject *createRequestTests();
QObject *createAnswerTests();
QObject *createOperationTests();

namespace EwsTesting {

QString canonical(const QDomNode &node)
{
    if (node.isText())
        return node.nodeValue().toHtmlEscaped();
    if (!node.isElement()) {
        QString text;
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            text += canonical(child);
        return text;
    }
    const QDomElement element = node.toElement();
    QMap<QString, QString> attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    QString text = QLatin1Char('<') + element.tagName();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
    if (!element.hasChildNodes())
        return text + QStringLiteral("/>");
    text += QLatin1Char('>');
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        text += canonical(child);
    return text + QStringLiteral("</") + element.tagName() + QLatin1Char('>');
}

} // namespace EwsTesting

int main(int argc, char **argv)
{
    // Local times and the DOM's attribute order must not depend on the machine.
    qputenv("TZ", "UTC");
    tzset();
    qSetGlobalQHashSeed(0);
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (QObject *tests : {createRequestTests(), createAnswerTests(), createOperationTests()}) {
        failures += QTest::qExec(tests, argc, argv);
        delete tests;
    }
    return failures;
}
