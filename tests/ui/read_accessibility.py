#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
"""What a screen reader gets of one program over the accessibility bus, as JSON.

read_accessibility.py tree PID
    The program's accessible tree: for each object its role, name, description, states, the
    names of the objects it is labelled by, its text and its value where it has them, and its
    children (but a drop-down's list of entries). One JSON document on standard output.
read_accessibility.py events PID SENTINEL
    Prints "ready" once listening, then one JSON line per focus event of the program (the object
    that took the focus, as above without children) and per value change of a progress bar, and
    ends when an object of the program is renamed SENTINEL.
"""
import json
import sys

import pyatspi

STATES = {
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_CHECKABLE: "checkable",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_ENABLED: "enabled",
    pyatspi.STATE_SHOWING: "showing",
}


def describe(obj, depth=-1):
    state = obj.getState()
    entry = {
        "role": obj.getRoleName(),
        "name": obj.name or "",
        "description": obj.description or "",
        "states": [name for code, name in STATES.items() if state.contains(code)],
        "labelledBy": [],
    }
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                entry["labelledBy"].append(relation.getTarget(i).name or "")
    try:
        text = obj.queryText()
        entry["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        entry["value"] = obj.queryValue().currentValue
    except NotImplementedError:
        pass
    if depth != 0:
        children = [child for child in obj if child is not None]
        # A drop-down's closed list holds every entry: what it shows is its text.
        if obj.getRole() == pyatspi.ROLE_COMBO_BOX:
            children = [child for child in children if child.getRole() != pyatspi.ROLE_LIST]
        entry["children"] = [describe(child, depth - 1) for child in children]
    return entry


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def tree(pid):
    app = application(pid)
    if app is None:
        print("no application of process %d on the bus" % pid, file=sys.stderr)
        return 1
    print(json.dumps(describe(app), ensure_ascii=False))
    return 0


def events(pid, sentinel):
    def on_event(event):
        try:
            if event.source.get_process_id() != pid:
                return
            if event.type.startswith("object:property-change:accessible-name"):
                if event.source.name == sentinel:
                    pyatspi.Registry.stop()
                return
            if event.type.startswith("object:state-changed:focused") and not event.detail1:
                return
            print(json.dumps({"event": event.type, "object": describe(event.source, 0)},
                             ensure_ascii=False), flush=True)
        except Exception as error:  # an object gone meanwhile: the event says nothing more
            print(json.dumps({"event": event.type, "error": str(error)}), flush=True)

    pyatspi.Registry.registerEventListener(on_event, "focus:", "object:state-changed:focused",
                                           "object:property-change:accessible-name",
                                           "object:property-change:accessible-value")
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "tree":
        return tree(int(argv[2]))
    if len(argv) >= 4 and argv[1] == "events":
        return events(int(argv[2]), argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
