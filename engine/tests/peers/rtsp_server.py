#!/usr/bin/python3
"""A GStreamer RTSP server on 127.0.0.1 for the stream-getter tests.

usage: rtsp_server.py PORT [USER PASSWORD] [--clip CLIP.mkv]

Serves /test: H.264 from videotestsrc (a moving ball, 320x240, 15 fps) through x264enc, with
the parameter sets only in the session description (never in front of a key frame). Every client gets its own pipeline from
the first frame, so two clients receive the same packets. With USER and PASSWORD the server
asks for Basic authentication. Prints "ready" once it listens.

With --clip it serves a recorded H.264 clip instead: the clip's packets as they are (no
decoding or encoding on the server, so the server costs little beside what it serves), paced
by the clip's timestamps, with the parameter sets in front of every key frame.
"""
import argparse
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
gi.require_version("GstRtsp", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

PIPELINE = (
    "( videotestsrc pattern=ball num-buffers=600 ! "
    "video/x-raw,width=320,height=240,framerate=15/1 ! "
    "x264enc tune=zerolatency key-int-max=15 threads=1 option-string=repeat-headers=0 ! video/x-h264,stream-format=avc,alignment=au ! "
    "rtph264pay name=pay0 pt=96 config-interval=0 )"
)


def clip_pipeline(clip):
    return (
        f'( filesrc location="{clip}" ! matroskademux ! h264parse ! identity sync=true ! '
        "rtph264pay name=pay0 pt=96 config-interval=-1 )"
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
    factory.set_launch(clip_pipeline(args.clip) if args.clip else PIPELINE)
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
