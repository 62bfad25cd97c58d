#pragma once

// Helpers of the payload and record tests: JSON text in and out, and the
// reports of a read as "<level>:<text>" lines.

#include "json/jsonconverters.h"
#include "support/messagecapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtTest>

#include <functional>

namespace PayloadTesting {

// An enumeration's JSON converter as a function of the value, for tables of converters.
template<typename E>
std::function<int(const QJsonValue &)> converter()
{
    return [](const QJsonValue &value) { return int(Quor::Ferlo::fromJsonValue<E>(value)); };
}

inline QJsonObject parse(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad test JSON: %s", qPrintable(json));
    return document.object();
}

// A JSON value given as text, through a wrapper object.
inline QJsonValue parseValue(const QString &json)
{
    return parse(QStringLiteral("{\"v\":") + json + QLatin1Char('}')).value(QStringLiteral("v"));
}

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Expected reports as "C:text" (critical) or "W:text" (warning); the
// messages reach the log streamed as strings, so between double quotes.
inline QStringList expectedReports(const QStringList &reports)
{
    QStringList out;
    for (const QString &r : reports)
        out << r.left(2) + TestSupport::quoted(r.mid(2));
    return out;
}

inline QStringList capturedReports(const TestSupport::MessageCapture &capture)
{
    QStringList out;
    for (const auto &m : capture.messages()) {
        QString level;
        switch (m.type) {
        case QtCriticalMsg: level = QStringLiteral("C:"); break;
        case QtWarningMsg: level = QStringLiteral("W:"); break;
        case QtInfoMsg: level = QStringLiteral("I:"); break;
        case QtDebugMsg: level = QStringLiteral("D:"); break;
        case QtFatalMsg: level = QStringLiteral("F:"); break;
        }
        out << level + m.text;
        if (m.category != QLatin1String("default"))
            out << QStringLiteral("category ") + m.category;
    }
    return out;
}

} // namespace PayloadTesting
