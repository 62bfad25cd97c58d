#pragma once

// The words a picture of the screen shows, read with OCR: ImageMagick's
// convert prepares the picture (grey, a channel, an ink made black on white,
// twice the size) and tesseract reads it. Each word it is sure of comes with
// its box on the picture. The tests that check what a window says in words
// read it with this, on a grab of the window or a screenshot of the display.
#include <QByteArray>
#include <QColor>
#include <QDebug>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <vector>

namespace TestSupport {

class TextReader
{
public:
    struct Word
    {
        QString text;
        QRect box;
        QPoint centre() const { return box.center(); }
    };

    // The first tool a reading needs that the machine lacks; empty when it
    // has them all.
    static QString missingTool()
    {
        for (const char *tool : {"convert", "tesseract"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return QLatin1String(tool);
        }
        return QString();
    }

    // Runs a helper program; its standard output, empty when it failed.
    static QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
    {
        QProcess process;
        // tesseract's OpenMP threads spin against each other on a loaded
        // machine (a page took 50 s instead of 1 s); one thread reads it in time.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OMP_THREAD_LIMIT", "1");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning().noquote() << program << arguments.join(' ') << "failed:" << process.readAllStandardError();
            return QByteArray();
        }
        return process.readAllStandardOutput();
    }

    // The words on the screen, read twice (grey, and the brightest channel)
    // so that coloured texts on coloured ground are read too; the second
    // reading, as long as the first, is left out when the first has every
    // wanted text already.
    // Light texts on a coloured face read best negated: negated puts that
    // reading first.
    QVector<Word> words(const QImage &image, const QStringList &wanted = {}, bool negated = false, int maxPasses = 3)
    {
        QVector<Word> found;
        const QString source = m_readings.filePath("ocr.png");
        image.save(source);
        QList<QStringList> passes{{"-colorspace", "Gray"},
                                  {"-channel", "RGB", "-separate", "-evaluate-sequence", "max"}};
        if (negated)
            passes.prepend({"-colorspace", "Gray", "-negate"});
        for (const QStringList &pass : passes.mid(0, maxPasses)) {
            if (!wanted.isEmpty() && !found.isEmpty()
                && std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString &text) { return wordOf(found, text); }))
                break;
            const QString prepared = m_readings.filePath("ocr-prepared.png");
            run("convert", QStringList{source} + pass + QStringList{"-resize", "200%", prepared});
            found += doubledWords(prepared);
        }
        return found;
    }
    // The words tesseract is sure of in a picture drawn at twice the
    // screen's size, placed back on the screen.
    // psm is tesseract's page layout: 11 finds scattered words, 6 reads one
    // block (a keypad's rows, whose lone digits 11 often passes over).
    QVector<Word> doubledWords(const QString &prepared, int psm = 11)
    {
        QVector<Word> found;
        const QList<QByteArray> lines =
            run("tesseract", {prepared, "-", "--psm", QString::number(psm), "tsv"}).split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() < 12 || fields.at(10).toDouble() < 50 || fields.at(11).trimmed().isEmpty())
                continue;
            found.append({QString::fromUtf8(fields.at(11).trimmed()),
                          QRect(fields.at(6).toInt() / 2, fields.at(7).toInt() / 2, fields.at(8).toInt() / 2,
                                fields.at(9).toInt() / 2)});
        }
        return found;
    }
    // How a text stands out from its ground, for a reading of black ink on
    // white: light texts on dark faces, near-black texts on dark faces,
    // coloured texts on greys (with the frames of their keys).
    // Bright: white texts on a dark notice over the light scene, whose own
    // light greys must not read.
    enum class Ink { Light, Bright, Dark, Coloured };
    static QImage inked(const QImage &image, Ink ink)
    {
        // A light text stands on a dark face: light pixels away from any
        // dark one (the scene's light greys) are ground.
        const int w = image.width(), h = image.height(), reach = 8;
        std::vector<char> dark(size_t(w) * size_t(h)), across(dark.size()), nearDark(dark.size());
        if (ink == Ink::Light || ink == Ink::Bright) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    dark[size_t(y) * w + x] = qGray(image.pixel(x, y)) < 140;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool any = false;
                    for (int d = qMax(0, x - reach); d <= qMin(w - 1, x + reach) && !any; ++d)
                        any = dark[size_t(y) * w + d];
                    across[size_t(y) * w + x] = any;
                }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool any = false;
                    for (int d = qMax(0, y - reach); d <= qMin(h - 1, y + reach) && !any; ++d)
                        any = across[size_t(d) * w + x];
                    nearDark[size_t(y) * w + x] = any;
                }
        }
        QImage out(image.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = out.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // Stretched rather than cut, so that the letters keep their
                // smoothed edges: the ground (the bars' grey, a face) white.
                const QRgb p = image.pixel(x, y);
                const int grey = qGray(p);
                int value = 255;
                switch (ink) {
                case Ink::Light:
                    value = nearDark[size_t(y) * w + x] ? 255 - (grey - 158) * 255 / 97 : 255;
                    break;
                case Ink::Bright:
                    value = nearDark[size_t(y) * w + x] ? 255 - (grey - 200) * 255 / 55 : 255;
                    break;
                case Ink::Dark: value = grey * 255 / 40; break;
                case Ink::Coloured: {
                    // How far from grey: the bar's grey and the darkened
                    // scene around it stay white, whatever their brightness.
                    const int chroma = qMax(qRed(p), qMax(qGreen(p), qBlue(p))) - qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
                    value = 255 - chroma * 255 / 100;
                    break;
                }
                }
                line[x] = uchar(qBound(0, value, 255));
            }
        }
        if (ink == Ink::Coloured) {
            // Key frames are long straight runs, which no digit's stroke is:
            // tesseract reads the digits once the frames are gone, with
            // their smoothed edges (faint lines around each key read as
            // letters and swallow the digit inside).
            const QImage marks = out;
            const auto dark = [&](int x, int y) { return marks.rect().contains(x, y) && marks.constScanLine(y)[x] < 128; };
            constexpr int edge = 2;
            for (int y = 0; y < out.height(); ++y) {
                for (int x = 0; x < out.width(); ++x) {
                    if (!dark(x, y))
                        continue;
                    int across = 1, down = 1;
                    for (int d = 1; d < 40 && dark(x - d, y); ++d) ++across;
                    for (int d = 1; d < 40 && dark(x + d, y); ++d) ++across;
                    for (int d = 1; d < 40 && dark(x, y - d); ++d) ++down;
                    for (int d = 1; d < 40 && dark(x, y + d); ++d) ++down;
                    if (across < 40 && down < 40)
                        continue;
                    for (int v = qMax(0, y - edge); v <= qMin(out.height() - 1, y + edge); ++v)
                        for (int u = qMax(0, x - edge); u <= qMin(out.width() - 1, x + edge); ++u)
                            out.scanLine(v)[u] = 255;
                }
            }
        }
        return out;
    }
    // One reading of a prepared (black on white) picture, twice its size.
    QVector<Word> inkedWords(const QImage &image, Ink ink, int psm = 11)
    {
        const QString prepared = m_readings.filePath("ocr-inked.png");
        inked(image, ink).scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(prepared);
        return doubledWords(prepared, psm);
    }
    static const Word *wordOf(const QVector<Word> &found, const QString &text)
    {
        for (const Word &word : found)
            if (word.text == text)
                return &word;
        return nullptr;
    }
    // The first of the words read one after another on one line as the
    // phrase has them; null when they are not.
    static const Word *phraseOf(const QVector<Word> &found, const QStringList &phrase)
    {
        for (int i = 0; !phrase.isEmpty() && i + phrase.size() <= found.size(); ++i) {
            bool matches = true;
            for (int k = 0; k < phrase.size() && matches; ++k)
                matches = found[i + k].text == phrase[k]
                          && qAbs(found[i + k].box.center().y() - found[i].box.center().y()) < found[i].box.height();
            if (matches)
                return &found[i];
        }
        return nullptr;
    }
    static QString textOf(const QVector<Word> &found)
    {
        QStringList texts;
        for (const Word &word : found)
            texts << word.text;
        return texts.join(' ');
    }
    // The words in a part of the screen, placed on the screen: the part is
    // read with a margin of ground around it (tesseract misses words that
    // touch the picture's edge), the ground the colour of its corner.
    QVector<Word> wordsIn(const QImage &image, const QRect &area, const QStringList &wanted = {}, bool negated = false,
                          const QPoint &ground = QPoint(), int maxPasses = 3)
    {
        const QRect part = area.intersected(image.rect());
        const QColor fill = image.pixelColor(ground.isNull() ? part.topLeft() : ground);
        return placedBack(words(padded(image, part, fill), wanted, negated, maxPasses), part);
    }
    // The words of a part of the screen written in one ink, read from a
    // black-on-white picture of it.
    QVector<Word> inkedIn(const QImage &image, const QRect &area, Ink ink, int psm = 11)
    {
        const QRect part = area.intersected(image.rect());
        // A ground no ink reads as text (nor as a light text's dark face).
        const QColor fill = ink == Ink::Light || ink == Ink::Bright ? QColor(150, 150, 150) : QColor(Qt::white);
        return placedBack(inkedWords(padded(image, part, fill), ink, psm), part);
    }
    static constexpr int readMargin = 24;
    static QImage padded(const QImage &image, const QRect &part, const QColor &ground)
    {
        QImage out(part.size() + QSize(2 * readMargin, 2 * readMargin), QImage::Format_RGB32);
        out.fill(ground);
        QPainter painter(&out);
        painter.drawImage(readMargin, readMargin, image.copy(part));
        painter.end();
        return out;
    }
    static QVector<Word> placedBack(QVector<Word> found, const QRect &part)
    {
        for (Word &word : found)
            word.box.translate(part.topLeft() - QPoint(readMargin, readMargin));
        return found;
    }

private:
    // The pictures handed to the tools.
    QTemporaryDir m_readings;
};

} // namespace TestSupport
