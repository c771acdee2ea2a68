#!/usr/bin/python3
"""A GStreamer RTSP server on 127.0.0.1 for the stream-getter tests.

usage: rtsp_server.py PORT [USER PASSWORD] [--clip CLIP.mkv]

Serves /test: H.264 of videotestsrc (a moving ball, 320x240, 15 fps, 40 s) made by x264enc
with a key frame every 15 frames, with the parameter sets only in the session description
(never in front of a key frame). The pictures are encoded once into a clip in the temporary
folder and every session replays that clip's packets from its first frame, paced by their
timestamps: every client gets the same bytes, however busy the machine (an encoder per session
would make each client's stream anew). With USER and PASSWORD the server asks for Basic
authentication. Prints "ready" once it listens.

With --clip it serves a recorded H.264 clip instead: the clip's packets as they are (no
decoding or encoding on the server, so the server costs little beside what it serves), paced
by the clip's timestamps, with the parameter sets in front of every key frame.
"""
import argparse
import os
import sys
import tempfile

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
gi.require_version("GstRtsp", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

# The ball clip as the live encoder made it; x264enc with one thread encodes it the same way
# every time.
BALL_ENCODER = (
    "videotestsrc pattern=ball num-buffers=600 ! "
    "video/x-raw,width=320,height=240,framerate=15/1 ! "
    "x264enc tune=zerolatency key-int-max=15 threads=1 option-string=repeat-headers=0 ! "
    "video/x-h264,stream-format=avc,alignment=au ! h264parse ! matroskamux"
)


def ball_clip():
    """The ball clip in the temporary folder, made on first use (a server at a time may make
    it: each writes a file of its own and renames it into place)."""
    clip = os.path.join(tempfile.gettempdir(), "vdl_rtsp_ball_320x240_15fps_600.mkv")
    if os.path.exists(clip) and os.path.getsize(clip) > 0:
        return clip
    part = f"{clip}.{os.getpid()}.part"
    pipeline = Gst.parse_launch(f'{BALL_ENCODER} ! filesink location="{part}"')
    pipeline.set_state(Gst.State.PLAYING)
    message = pipeline.get_bus().timed_pop_filtered(
        Gst.CLOCK_TIME_NONE, Gst.MessageType.EOS | Gst.MessageType.ERROR)
    pipeline.set_state(Gst.State.NULL)
    if message.type == Gst.MessageType.ERROR:
        print("clip failed:", message.parse_error()[0].message, flush=True)
        sys.exit(1)
    os.replace(part, clip)
    return clip


def clip_pipeline(clip, config_interval):
    return (
        f'( filesrc location="{clip}" ! matroskademux ! h264parse ! identity sync=true ! '
        f"rtph264pay name=pay0 pt=96 config-interval={config_interval} )"
    )


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port")
    parser.add_argument("user", nargs="?")
    parser.add_argument("password", nargs="?")
    parser.add_argument("--clip")
    args = parser.parse_args()
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(args.port)
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(clip_pipeline(args.clip, -1) if args.clip else clip_pipeline(ball_clip(), 0))
    factory.set_shared(False)
    factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
    if args.password is not None:
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, "user")
        auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
        server.set_auth(auth)
        permissions = GstRtspServer.RTSPPermissions()
        permissions.add_role_from_structure(
            Gst.Structure.new_from_string(
                "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"
            )
        )
        factory.set_permissions(permissions)
    server.get_mount_points().add_factory("/test", factory)
    if server.attach(None) == 0:
        print("attach failed", flush=True)
        sys.exit(1)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
