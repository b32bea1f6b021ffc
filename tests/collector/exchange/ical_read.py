#!/usr/bin/env python3
"""Reads a calendar file as common calendar programs do: python3-icalendar parses it and
writes it back, python3-dateutil expands each event's rule less its EXDATE days. Prints one JSON object per
event (uid, summary, start, the first occurrences) as a list, or exits non-zero with the
reader's error."""
import datetime
import itertools
import json
import sys

from dateutil import rrule
from icalendar import Calendar

OCCURRENCES = 9


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    calendar = Calendar.from_ical(data)
    # Written back and read again, as a program that keeps the calendar does.
    again = Calendar.from_ical(calendar.to_ical())
    events = []
    for event in again.walk("VEVENT"):
        start = event.decoded("DTSTART")
        if isinstance(start, datetime.datetime) or not isinstance(start, datetime.date):
            raise SystemExit("DTSTART is no date: %r" % (start,))
        first = datetime.datetime.combine(start, datetime.time())
        rules = rrule.rruleset()
        rules.rrule(rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=first))
        exdates = event.get("EXDATE", [])
        for value in exdates if isinstance(exdates, list) else [exdates]:
            for d in value.dts:
                rules.exdate(datetime.datetime.combine(d.dt, datetime.time()))
        days = [d.date().isoformat() for d in itertools.islice(rules, OCCURRENCES)]
        events.append({"uid": str(event["UID"]), "summary": str(event["SUMMARY"]),
                       "start": start.isoformat(), "occurrences": days})
    print(json.dumps(events))


if __name__ == "__main__":
    main(sys.argv[1])
