/*
 * Serves SVG resources as images after recolouring them from the current skin. An image id names
 * the file and, after a question mark, the replacements; composeSvg() applies these to the SVG
 * text and requestImage() renders the result. Skin values are not read from the skin object itself
 * but from a table that SkinValuesCopy rebuilds on changes and guards with a mutex, since Qt may
 * request images from another thread than the one the skin lives in.
 */
#include "engine/ferloimageprovider.h"

#include "engine/ferloui.h"
#include "logic/colorsblocks.h"
#include "logic/skin.h"

#include <QColor>
#include <QDebug>
#include <QFile>
#include <QMetaProperty>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Engine {

namespace {

QString textOf(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    // name() without a format gives "#rrggbb", so a colour's alpha does not reach the SVG.
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>().name();
    return value.toString();
}

// Every occurrence of "{{ key }}" (blanks allowed inside the braces) in text
// becomes value, taken literally.
void replacePlaceholder(QString &text, const QString &key, const QString &value)
{
    // The key is escaped so that a dot in it matches only a dot.
    const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*(") + QRegularExpression::escape(key)
                                     + QStringLiteral(")\\s*\\}\\}"));
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    if (!matches.hasNext())
        return;
    // The text is put together by hand because a regular-expression replace would read sequences
    // such as \1 in the value as references to the match.
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(copied, match.capturedStart() - copied);
        result += value;
        copied = match.capturedEnd();
    }
    result += text.midRef(copied);
    text = result;
}

} // namespace

SkinValuesCopy::SkinValuesCopy() = default;

SkinValuesCopy::~SkinValuesCopy() = default;

void SkinValuesCopy::follow(QObject *skin)
{
    // Signals of the previous skin are cut first, or it would go on triggering refreshes after the
    // change.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_skin = skin;
    if (skin) {
        const QMetaObject *meta = skin->metaObject();
        // The notify signals are only known at run time, so they are connected through
        // meta-methods. This needs refresh() to stay a slot without parameters under exactly this
        // name.
        const QMetaMethod refreshSlot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
        // Starting at QObject's own property count skips the inherited objectName.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                m_connections.append(connect(skin, property.notifySignal(), this, refreshSlot));
        }
        m_connections.append(connect(skin, &QObject::destroyed, this, &SkinValuesCopy::refresh));
    }
    refresh();
}

void SkinValuesCopy::refresh()
{
    QHash<QString, QString> values;
    if (const QObject *skin = m_skin.data()) {
        const QMetaObject *meta = skin->metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            const QVariant value = meta->property(i).read(skin);
            if (const Logic::ColorsBlock *block = Logic::colorsBlockIn(value)) {
                const QMetaObject *blockMeta = block->blockMetaObject();
                for (int j = 0; j < blockMeta->propertyCount(); ++j) {
                    const char *member = blockMeta->property(j).name();
                    // Members of a colour block are stored as "property.member", for example
                    // "lighting.main"; other properties are stored under their plain name.
                    // resolve() relies on these two forms.
                    values.insert(name + QLatin1Char('.') + QLatin1String(member), textOf(block->readProperty(member)));
                }
            } else {
                values.insert(name, textOf(value));
            }
        }
    }
    // The new table is complete before the lock is taken, so readers wait only for the swap and
    // never see a half-filled one. The old content is freed after the unlock, as the locker is
    // destroyed before the local table.
    QMutexLocker locker(&m_mutex);
    m_values.swap(values);
}

QString SkinValuesCopy::value(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    return m_values.value(path);
}

FerloImageProvider::FerloImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_skinValues(std::make_unique<SkinValuesCopy>())
{
    // Maps a parameter name to the colour that stands for it in the artwork. Some names share a
    // colour, such as climate.main and air.main, so they compete for the same replacement.
    static const char *const table[][2] = {
        {"lighting.main", "#FFD700"},
        {"access.main", "#AFDD36"},
        {"multiroom.main", "#25B182"},
        {"water.main", "#5EC5EA"},
        {"climate.main", "#9AAEFF"},
        {"handling.main", "#FF86AC"},
        {"alarm.main", "#FF5A5A"},
        {"mechanic.main", "#77DD77"},
        {"coworking.main", "#25B182"},
        {"air.main", "#9AAEFF"},
        {"shading.main", "#77DD77"},
        {"generic.main", "#6CAFB3"},
        {"application.common", "#EEEEEE"},
        {"application.gray", "#6B6B6B"},
        {"buttonBlackBorderHighLight", "#FF7300"},
        {"window.main", "#FFFFFF"},
        {"settingsMain", "#FFFFFF"},
        {"application.system1", "#111213"},
        {"application.system2", "#717273"},
        {"application.system3", "#F1F2F3"},
        {"iconSystem1", "#111213"},
        {"iconSystem2", "#717273"},
        {"iconSystem3", "#F1F2F3"},
    };
    for (const auto &row : table)
        m_colours.insert(QLatin1String(row[0]), QLatin1String(row[1]));
}

FerloImageProvider::~FerloImageProvider() = default;

void FerloImageProvider::followSkin(QObject *skin)
{
    m_skinValues->follow(skin);
}

// A value starting with "#" is used as it is, anything else is a path into the skin table. One dot
// is allowed, as in "air.main"; a path with two is refused with a warning.
QString FerloImageProvider::resolve(const QString &value) const
{
    if (value.startsWith(QLatin1Char('#')))
        return value;
    if (value.count(QLatin1Char('.')) > 1) {
        qWarning().noquote() << QStringLiteral("Parts count in path (") + value + QStringLiteral(") is more then 2!");
        return QString();
    }
    return m_skinValues->value(value);
}

// For "lamp.svg?lighting.main=air.main" the key is in the colour table, so #FFD700 in the file
// becomes the skin's air.main. A key not in the table fills the placeholder of that name instead.
// With more than one question mark the file is still used, but without replacements.
QByteArray FerloImageProvider::composeSvg(const QString &id) const
{
    const QStringList parts = id.split(QLatin1Char('?'), Qt::KeepEmptyParts);
    // Resources only: the name always starts with ":/", whatever the id holds.
    const QString fileName = QStringLiteral("://") + parts.first();
    QMap<QString, QString> colours;      // design colour -> value
    QMap<QString, QString> placeholders; // key -> value
    if (parts.size() > 2) {
        qWarning().noquote() << QStringLiteral("ImageProvider: url can't contains more then one '?' symbols!\nUrl is - \"")
                                    + id + QLatin1Char('"');
    } else if (parts.size() == 2) {
        for (const QString &parameter : parts.at(1).split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
            const QStringList pair = parameter.split(QLatin1Char('='), Qt::KeepEmptyParts);
            const QString &key = pair.first();
            const QString value = resolve(pair.size() > 1 ? pair.at(1) : QString());
            const auto design = m_colours.constFind(key);
            QMap<QString, QString> &target = design != m_colours.cend() ? colours : placeholders;
            const QString &targetKey = design != m_colours.cend() ? design.value() : key;
            // The first parameter naming a colour or placeholder wins.
            if (!target.contains(targetKey))
                target.insert(targetKey, value);
        }
    }

    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    const QByteArray data = file.readAll();
    const int end = data.indexOf('\0');
    QString text = QString::fromUtf8(data.constData(), end < 0 ? data.size() : end);
    // Colours go first, so text inserted for a placeholder is not recoloured. Ignoring case also
    // finds "#ffd700".
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        text.replace(it.key(), it.value(), Qt::CaseInsensitive);
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it)
        replacePlaceholder(text, it.key(), it.value());
    return text.toUtf8();
}

QImage FerloImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (requestedSize.width() <= 0 || requestedSize.height() <= 0)
        return QImage(1, 1, QImage::Format_ARGB32);

    QSvgRenderer renderer(composeSvg(id));
    const QSize natural = renderer.defaultSize();
    // A file that could not be read gives empty data and ends here with a null image. The size
    // check also protects the divisions below from zero.
    if (!renderer.isValid() || natural.width() <= 0 || natural.height() <= 0)
        return QImage();
    double width = natural.width();
    double height = natural.height();
    const double ratio = std::min(requestedSize.width() / width, requestedSize.height() / height);
    // Artwork is only enlarged, never reduced, and keeps its proportions. A 24x24 icon requested
    // at 48x96 has a ratio of 2 and becomes 48x48; requested at 12x12 it stays 24x24.
    if (ratio > 1) {
        width *= ratio;
        height *= ratio;
    }
    width = std::round(width);
    height = std::round(height);
    const double dpr = FerloUI::instance() ? FerloUI::instance()->dpr() : 1;
    width = std::round(width * dpr);
    height = std::round(height * dpr);
    // An artwork or a request cannot ask for gigabytes.
    const double longest = std::max(width, height);
    if (longest > maxSide) {
        // Both sides shrink by the same factor; the lower bound of 1 keeps a very thin image from
        // rounding to no width or height.
        width = std::max(1.0, std::round(width * maxSide / longest));
        height = std::max(1.0, std::round(height * maxSide / longest));
    }

    QImage image(int(width), int(height), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Reports the real pixel size, after the device pixel ratio and the limit have been applied.
    if (size)
        *size = image.size();
    return image;
}

} // namespace Quor::Ferlo::Engine
