#!/usr/bin/env python3
"""Reads a calendar file with a Python reader and prints as JSON the events it took (UID,
summary, description) and the days each event falls on from FROM to TO (ISO dates):
  ical_days.py icalendar PATH FROM TO   python3-icalendar, each event's rule set (RRULE,
                                        RDATE, EXDATE) expanded by python3-dateutil
  ical_days.py recurring PATH FROM TO   python3-icalendar with recurring-ical-events
Exits non-zero with the reader's error when it refuses the file."""
import datetime
import json
import sys

from dateutil import rrule
from icalendar import Calendar


def as_date(value):
    return value.date() if isinstance(value, datetime.datetime) else value


def dates_of(event, prop):
    values = event.get(prop)
    if values is None:
        return []
    if not isinstance(values, list):
        values = [values]
    return [as_date(d.dt) for v in values for d in v.dts]


def with_dateutil(calendar, first, last):
    days = []
    for event in calendar.walk("VEVENT"):
        start = as_date(event.decoded("DTSTART"))
        midnight = datetime.datetime.combine(start, datetime.time())
        rules = rrule.rruleset()
        if "RRULE" in event:
            rules.rrule(rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=midnight))
        else:
            rules.rdate(midnight)
        for d in dates_of(event, "RDATE"):
            rules.rdate(datetime.datetime.combine(d, datetime.time()))
        for d in dates_of(event, "EXDATE"):
            rules.exdate(datetime.datetime.combine(d, datetime.time()))
        lo = datetime.datetime.combine(first, datetime.time())
        hi = datetime.datetime.combine(last, datetime.time())
        days += [(d.date().isoformat(), str(event["SUMMARY"])) for d in rules.between(lo, hi, inc=True)]
    return days


def with_recurring(calendar, first, last):
    import recurring_ical_events
    return [(as_date(e.decoded("DTSTART")).isoformat(), str(e["SUMMARY"]))
            for e in recurring_ical_events.of(calendar).between(first, last + datetime.timedelta(days=1))]


def main(reader, path, first, last):
    with open(path, "rb") as f:
        calendar = Calendar.from_ical(f.read())
    first = datetime.date.fromisoformat(first)
    last = datetime.date.fromisoformat(last)
    events = [{"uid": str(e.get("UID", "")), "summary": str(e.get("SUMMARY", "")),
               "description": str(e.get("DESCRIPTION", ""))} for e in calendar.walk("VEVENT")]
    days = (with_recurring if reader == "recurring" else with_dateutil)(calendar, first, last)
    print(json.dumps({"events": events, "days": sorted(days)}))


if __name__ == "__main__":
    main(*sys.argv[1:5])
