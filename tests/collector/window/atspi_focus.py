#!/usr/bin/python3
"""A screen reader's ear on the accessibility bus: prints one line per focus event
("focused<TAB>name<TAB>role"), after "READY" once its listeners are registered. Ends after
the seconds given as its argument (default 90) or when its standard input closes."""
import sys

import pyatspi
from gi.repository import GLib


def heard(event):
    try:
        if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
            return
        source = event.any_data if event.type.startswith("object:active-descendant") else event.source
        print("focused\t%s\t%s" % (source.name, source.getRoleName()), flush=True)
    except Exception as error:  # the object may be gone already
        print("error\t%s" % error, flush=True)


def main():
    seconds = int(sys.argv[1]) if len(sys.argv) > 1 else 90
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused",
                                           "object:active-descendant-changed")
    GLib.timeout_add_seconds(seconds, pyatspi.Registry.stop)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN,
                      lambda *args: pyatspi.Registry.stop() or False)
    print("READY", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
