#!/usr/bin/python3
"""A local RTSP server for the video tests (GStreamer's RTSP server).

Serves on 127.0.0.1 only:
  /video  the SMPTE colour bars as H.264, 320x240 at 25 frames a second
  /av     the same bars plus a tone as PCMU
  /audio  only the tone as PCMU
  /entrance, /courtyard  the bars again, for the demo project's cameras
          (run it on port 8554 for them:
           /usr/bin/python3 tests/engine/rtsp_test_server.py 8554)

Usage: rtsp_test_server.py PORT
Prints "READY PORT" once it listens; exits 2 when GStreamer, its Python
bindings or its RTSP server's bindings are missing, so that the tests can
skip with that message, and 3 when the port is taken. Prints "TRY PATH MS"
for every client's opening (its OPTIONS request), MS on the monotonic clock
in milliseconds. SIGUSR1 closes every client's connection and keeps
listening (the cameras' connection drops, the camera stays), then prints
"DROPPED". SIGUSR2 takes the streams away (connections close, every path
answers "404 Not Found" while openings are still seen) and prints "AWAY MS",
or brings them back and prints "BACK MS". Runs with the system's own
/usr/bin/python3, the interpreter the system's GStreamer bindings are
installed for.
"""

import signal
import sys
import time

VIDEO = ("videotestsrc is-live=true pattern=smpte ! video/x-raw,width=320,height=240,framerate=25/1 "
         "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=25 "
         "! rtph264pay name=pay0 pt=96 config-interval=1")
AUDIO = "audiotestsrc is-live=true ! audioconvert ! audioresample ! mulawenc ! rtppcmupay name=pay{} pt=0"


def main():
    if len(sys.argv) != 2:
        print("usage: rtsp_test_server.py PORT", file=sys.stderr)
        return 1
    try:
        import gi
    except ImportError as error:
        print("RTSP test server unavailable: the Python GObject introspection bindings (gi) are missing: %s"
              % error, file=sys.stderr)
        return 2
    try:
        gi.require_version("Gst", "1.0")
        gi.require_version("GstRtsp", "1.0")
        gi.require_version("GstRtspServer", "1.0")
        from gi.repository import GLib, Gst, GstRtsp, GstRtspServer
    except (ImportError, ValueError) as error:
        print("RTSP test server unavailable: the introspection data of GStreamer 1.0 or of its RTSP server "
              "is missing: %s" % error, file=sys.stderr)
        return 2

    Gst.init(None)
    for element in ("videotestsrc", "x264enc", "rtph264pay", "audiotestsrc", "audioconvert", "audioresample",
                    "mulawenc", "rtppcmupay"):
        if Gst.ElementFactory.find(element) is None:
            print("RTSP test server unavailable: GStreamer element %s is missing" % element, file=sys.stderr)
            return 2

    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(sys.argv[1])
    mounts = server.get_mount_points()
    factories = {}
    # /entrance and /courtyard: the demo project's cameras (on port 8554).
    for path, launch in (("/video", VIDEO), ("/av", VIDEO + " " + AUDIO.format(1)), ("/audio", AUDIO.format(0)),
                         ("/entrance", VIDEO), ("/courtyard", VIDEO)):
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( %s )" % launch)
        factory.set_shared(False)
        factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
        factories[path] = factory
        mounts.add_factory(path, factory)

    def now_ms():
        return int(time.monotonic() * 1000)

    def opening(_client, context):
        print("TRY %s %d" % (context.uri.abspath if context.uri else "?", now_ms()), flush=True)

    server.connect("client-connected", lambda _server, client: client.connect("options-request", opening))

    if server.attach(None) == 0:
        print("RTSP test server unavailable: cannot listen on port %s" % sys.argv[1], file=sys.stderr)
        return 3

    def close_clients():
        server.client_filter(lambda _server, _client: GstRtspServer.RTSPFilterResult.REMOVE)

    def drop_clients():
        close_clients()
        print("DROPPED", flush=True)
        return GLib.SOURCE_CONTINUE

    away = [False]

    def go_away_or_come_back():
        away[0] = not away[0]
        for path, factory in factories.items():
            if away[0]:
                mounts.remove_factory(path)
            else:
                mounts.add_factory(path, factory)
        if away[0]:
            close_clients()
        print("%s %d" % ("AWAY" if away[0] else "BACK", now_ms()), flush=True)
        return GLib.SOURCE_CONTINUE

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, drop_clients)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, go_away_or_come_back)
    print("READY %s" % sys.argv[1], flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
