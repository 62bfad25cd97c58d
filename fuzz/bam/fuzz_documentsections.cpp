// Arbitrary bytes as one section of a project: the first byte picks the
// section (its low nibble: the ten record sections, then the header) and
// whether the project is a demo (bit 4); the rest is the section file. The
// document is then indexed and every surface's geometry built into a mesh,
// so reading, indexing, demo completion and the geometry checks all meet
// outside input. The models section, which the root reads one record at a
// time, must give the records of its whole document.
#include "bam/root.h"
#include "json/jsonerror.h"

#include <QJsonDocument>

#include "fuzzsupport.h"
#include "projectprobe.h"

#include <cstdint>
#include <cstdlib>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

namespace {

const char demoHeader[] =
    "{\"header\":{\"version\":\"QF08\",\"project\":{\"id\":1,\"cloudCode\":\"1\",\"name\":\"P\",\"title\":\"\","
    "\"rootLocationID\":1,\"pin\":\"\"},\"firmware\":{\"type\":\"Demo\",\"key\":\"{00000000-0000-4000-8000-000000000001}\","
    "\"date\":\"2026-01-01T00:00:00.000\",\"build\":1,\"builder\":\"b\",\"user\":\"u\"}}}";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    if (size < 1)
        return 0;
    const unsigned int selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QSharedDataPointer<Root> root(new Root);
    if (selector & 0x10) {
        static const QJsonDocument demo = QJsonDocument::fromJson(QByteArray(demoHeader));
        root->readHeader(demo);
    }
    const unsigned int which = selector & 0x0f;
    QJsonDocument document;
    {
        // Parsing (and the report of text that is not JSON) runs with Qt's
        // leaks not counted; the records are read from the parsed document.
        FuzzSupport::QtLeaksNotCounted parsing;
        document = QJsonDocument::fromJson(bytes);
        if (document.isNull() && which < 10)
            root->loadSection(bytes, recordSectionBits().at(int(which)));
    }
    if (document.isNull())
        return 0;
    if (which < 10) {
        const unsigned int bit = recordSectionBits().at(int(which));
        try {
            root->readSection(document, bit);
        } catch (const JsonError &) {
        }
        if (bit == EntityType::Model) {
            Root items;
            try {
                // It parses too, item by item (Qt's parser leaks a member
                // given twice).
                FuzzSupport::QtLeaksNotCounted parsing;
                items.loadSection(bytes, bit);
            } catch (const JsonError &) {
            }
            if (items.models.size() != root->models.size())
                std::abort();
            for (int i = 0; i < items.models.size(); ++i) {
                const Model *a = items.models.at(i).constData();
                const Model *b = root->models.at(i).constData();
                if (!a != !b || (a && (a->id != b->id || a->key != b->key || a->labels.size() != b->labels.size()
                                       || a->enginerySurfaces.size() != b->enginerySurfaces.size())))
                    std::abort();
            }
        }
    } else {
        root->readHeader(document);
    }

    FuzzSupport::probeProject(root);
    return 0;
}
