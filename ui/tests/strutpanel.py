#!/usr/bin/env python3
"""A panel of the test's own: a DOCK window along the top edge of the screen whose strut
reserves its height, as a desktop's own panel does. Arguments: height in pixels, title."""
import subprocess
import sys
import tkinter


def main():
    height = int(sys.argv[1])
    title = sys.argv[2]
    root = tkinter.Tk()
    root.title(title)
    root.withdraw()
    width = root.winfo_screenwidth()
    root.geometry(f"{width}x{height}+0+0")
    root.attributes("-type", "dock")
    root.configure(background="#802040")
    root.deiconify()
    root.update()
    # The window the window manager sees is Tk's wrapper around the panel (it carries the
    # title); the window manager takes the struts up when they change.
    found = subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$"],
                           check=True, capture_output=True, text=True).stdout.split()
    wrapper = found[0]
    strut = [0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0]
    for name, values in (("_NET_WM_STRUT_PARTIAL", strut), ("_NET_WM_STRUT", strut[:4])):
        subprocess.run(["xprop", "-id", wrapper, "-f", name, "32c", "-set", name,
                        ",".join(str(v) for v in values)], check=True)
    root.mainloop()


if __name__ == "__main__":
    main()
