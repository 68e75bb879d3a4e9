#!/usr/bin/env python3
"""Listens on the AT-SPI bus as a screen reader does: for every event of the applications, asks
the object for its name, role and number of children. Runs until killed."""

import signal
import sys

import pyatspi

EVENTS = [
    "focus:",
    "object:state-changed",
    "object:children-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:active-descendant-changed",
    "object:selection-changed",
    "object:visible-data-changed",
    "window:activate",
]

seen = 0


def on_event(event):
    global seen
    seen += 1
    try:
        source = event.source
        source.name
        source.getRoleName()
        source.childCount
    except Exception:
        pass  # the object may be gone already


def stop(*_):
    print(f"screen reader: {seen} events read", file=sys.stderr)
    sys.exit(0)


signal.signal(signal.SIGTERM, stop)
pyatspi.Registry.registerEventListener(on_event, *EVENTS)
pyatspi.Registry.start()
