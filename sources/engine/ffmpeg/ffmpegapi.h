#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <QString>

namespace Quor::Ferlo::Engine::FFmpeg {

// FFmpeg and the codec libraries it pulls in are some hundred shared objects:
// linked to the program they would be mapped and relocated before main, on
// every start, though most sites show no camera. They are opened when a
// stream first needs them instead.
//
// Every FFmpeg function the player calls, with the library it comes from.
#define PAVIK_FFMPEG_FUNCTIONS(X)                                                                                      \
    X(avutil, av_dict_free)                                                                                            \
    X(avutil, av_dict_set)                                                                                             \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_image_fill_arrays)                                                                                    \
    X(avutil, av_image_get_buffer_size)                                                                                \
    X(avutil, av_log_format_line2)                                                                                     \
    X(avutil, av_log_set_callback)                                                                                     \
    X(avutil, av_strerror)                                                                                             \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avformat, av_guess_frame_rate)                                                                                   \
    X(avformat, av_read_frame)                                                                                         \
    X(avformat, avformat_alloc_context)                                                                                \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_network_deinit)                                                                               \
    X(avformat, avformat_network_init)                                                                                 \
    X(avformat, avformat_open_input)                                                                                   \
    X(swscale, sws_freeContext)                                                                                        \
    X(swscale, sws_getCoefficients)                                                                                    \
    X(swscale, sws_getContext)                                                                                         \
    X(swscale, sws_scale)                                                                                              \
    X(swscale, sws_setColorspaceDetails)

struct Api
{
#define PAVIK_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    PAVIK_FFMPEG_FUNCTIONS(PAVIK_FFMPEG_MEMBER)
#undef PAVIK_FFMPEG_MEMBER
};

// The functions, from libraries of the major versions the player was built
// against. The first call (from any thread) opens them, routes FFmpeg's
// messages into the log and starts its network layer (again, after
// stopNetwork). Null when a library or a function is missing; the cause is
// then in *error and was logged once.
const Api *api(QString *error = nullptr);

// The functions once a call to api() has opened them; null before. Never
// opens anything: for releasing what a stream may have made.
const Api *openedApi();

// Shuts FFmpeg's network layer down if api() started it.
void stopNetwork();

// While one that is quiet lives, FFmpeg's messages from this thread stay out
// of the log: a stream that has said why it fails keeps its further tries
// out of it. Nests; a stream's calls into FFmpeg run on its own thread.
class QuietMessages
{
public:
    explicit QuietMessages(bool quiet);
    ~QuietMessages();
    QuietMessages(const QuietMessages &) = delete;
    QuietMessages &operator=(const QuietMessages &) = delete;

private:
    bool m_before;
};

} // namespace Quor::Ferlo::Engine::FFmpeg
