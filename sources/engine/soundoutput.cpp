// GLib's headers name fields "signals", which Qt's keyword would replace: this
// file is compiled on its own (see CMakeLists.txt) and includes GStreamer first.
#include <gst/gst.h>

#include "engine/soundoutput.h"

#include <QByteArray>
#include <QDebug>
#include <QLibrary>
#include <QStringList>

namespace Quor::Ferlo::Engine {

namespace {

// Every GStreamer (and GLib) function the probe calls. Linked to the program,
// GStreamer and its dependencies would be mapped before main on every start;
// Qt's media player opens the same library once a sound is first played.
#define PAVIK_GST_FUNCTIONS(X)                                                                                         \
    X(gst_init_check)                                                                                                  \
    X(gst_element_factory_make)                                                                                        \
    X(gst_object_ref_sink)                                                                                             \
    X(gst_object_unref)                                                                                                \
    X(gst_bus_new)                                                                                                     \
    X(gst_bus_pop_filtered)                                                                                            \
    X(gst_element_set_bus)                                                                                             \
    X(gst_element_set_state)                                                                                           \
    X(gst_message_parse_error)                                                                                         \
    X(gst_message_parse_warning)                                                                                       \
    X(gst_mini_object_unref)                                                                                           \
    X(g_error_free)                                                                                                    \
    X(g_free)

struct GstApi
{
#define PAVIK_GST_MEMBER(name) decltype(&::name) name = nullptr;
    PAVIK_GST_FUNCTIONS(PAVIK_GST_MEMBER)
#undef PAVIK_GST_MEMBER
};

// The functions, or null when GStreamer cannot be opened or started (said
// once in the log).
const GstApi *gstApi()
{
    static const GstApi *const opened = []() -> const GstApi * {
        static GstApi api;
        // libgstreamer-1.0.so.0, never unloaded: Qt's media player shares its state.
        QLibrary library(QStringLiteral("gstreamer-1.0"), 0);
        if (!library.load()) {
            qWarning().noquote() << "Sound output not checked:" << library.errorString();
            return nullptr;
        }
        QStringList missing;
#define PAVIK_GST_RESOLVE(name)                                                                                        \
    api.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                                           \
    if (!api.name)                                                                                                     \
        missing << QStringLiteral(#name);
        PAVIK_GST_FUNCTIONS(PAVIK_GST_RESOLVE)
#undef PAVIK_GST_RESOLVE
        if (!missing.isEmpty()) {
            qWarning().noquote() << "Sound output not checked: GStreamer lacks" << missing.join(QStringLiteral(", "));
            return nullptr;
        }
        GError *error = nullptr;
        if (!api.gst_init_check(nullptr, nullptr, &error)) {
            qWarning().noquote() << "Sound output not checked: GStreamer did not start:"
                                 << (error ? QString::fromUtf8(error->message) : QString());
            if (error)
                api.g_error_free(error);
            return nullptr;
        }
        return &api;
    }();
    return opened;
}

} // namespace

QString soundOutputProblem()
{
    const GstApi *gst = gstApi();
    if (!gst)
        return QString();
    // The sink Qt's player builds its audio output from.
    QByteArray factory = qgetenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK");
    if (factory.isEmpty())
        factory = "autoaudiosink";
    GstElement *sink = gst->gst_element_factory_make(factory.constData(), nullptr);
    if (!sink)
        return QStringLiteral("no audio sink \"%1\"").arg(QString::fromLatin1(factory));
    gst->gst_object_ref_sink(sink);
    GstBus *bus = gst->gst_bus_new();
    gst->gst_element_set_bus(sink, bus);
    // Opening the device happens on the way to READY; the automatic sink
    // tries each installed sink there and warns when it falls back to a
    // fake one.
    const GstStateChangeReturn opened = gst->gst_element_set_state(sink, GST_STATE_READY);
    QString problem;
    while (GstMessage *message =
               gst->gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_WARNING))) {
        if (problem.isEmpty()) {
            GError *error = nullptr;
            gchar *details = nullptr;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                gst->gst_message_parse_error(message, &error, &details);
            else
                gst->gst_message_parse_warning(message, &error, &details);
            if (error) {
                problem = QString::fromUtf8(error->message);
                gst->g_error_free(error);
            }
            gst->g_free(details);
        }
        gst->gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
    }
    if (problem.isEmpty() && opened == GST_STATE_CHANGE_FAILURE)
        problem = QStringLiteral("the audio sink \"%1\" does not open").arg(QString::fromLatin1(factory));
    gst->gst_element_set_state(sink, GST_STATE_NULL);
    gst->gst_element_set_bus(sink, nullptr);
    gst->gst_object_unref(bus);
    gst->gst_object_unref(sink);
    return problem;
}

} // namespace Quor::Ferlo::Engine
