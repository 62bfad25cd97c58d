/*
 * Looks up skin colours by number or by property path and blends two colours. The lookups read the
 * current values on each call, so a result does not follow later changes of the skin.
 */
#include "logic/skin.h"

#include <QDebug>

namespace Quor::Ferlo::Logic {

Skin::Skin(QObject *parent)
    : QObject(parent)
{
    qDebug() << "Skin is init";
}

Skin::~Skin() = default;

QColor Skin::getColorBySubginery(int subginery) const
{
    // The position in this array is the subginery number, so the order must stay as it is: 0 is
    // lighting, 4 is climate, 15 is gas.
    const BaseSubgineryColors *blocks[] = {
        &lighting, &access, &multiroom, &water, &climate, &handling, &alarm, &mechanic,
        &coworking, &air, &shading, &generic, &heating, &cooling, &electricity, &gas,
    };
    if (subginery < 0 || subginery >= int(std::size(blocks)))
        return QColor(Qt::white);
    return blocks[subginery]->main;
}

QVariant Skin::valueByPath(const QObject *skin, const QString &path)
{
    // Empty parts are kept, so "application." counts as two parts and does not pass for the block
    // itself.
    const QStringList parts = path.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() > 2) {
        qWarning().noquote() << QStringLiteral("Parts count in path (") + path + QStringLiteral(") is more then 2!");
        return QVariant();
    }
    if (!skin)
        return QVariant();
    const QByteArray first = parts.first().toUtf8();
    const QVariant value = first.isEmpty() ? QVariant() : skin->property(first.constData());
    if (parts.size() == 1 || !value.isValid() || value.isNull())
        return parts.size() == 1 ? value : QVariant();
    const ColorsBlock *block = colorsBlockIn(value);
    return block ? block->readProperty(parts.at(1).toUtf8().constData()) : QVariant();
}

QColor mixColors(const QColor &a, const QColor &b, double t)
{
    // For t = 0.25 and reds of 0.2 and 1.0 the result is 0.75 * 0.2 + 0.25 * 1.0 = 0.4.
    const double s = 1.0 - t;
    return QColor::fromRgbF(s * a.redF() + t * b.redF(), s * a.greenF() + t * b.greenF(), s * a.blueF() + t * b.blueF(),
                            s * a.alphaF() + t * b.alphaF());
}

} // namespace Quor::Ferlo::Logic
