// Reads a calendar file as programs using ical.js do (its Event and iterator, which take
// RRULE, RDATE and EXDATE) and prints as JSON the events it took (UID, summary,
// description) and the days each falls on from FROM to TO (ISO dates).
// Usage: node ical_days_icaljs.mjs MODULES PATH FROM TO (MODULES: the readers' node_modules).
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [modules, file, from, to] = process.argv.slice(2);
const {default: ICAL} = await import(pathToFileURL(path.join(modules, 'ical.js', 'dist', 'ical.js')).href);
const calendar = new ICAL.Component(ICAL.parse(fs.readFileSync(file, 'utf8')));
const events = [];
const days = [];
for (const component of calendar.getAllSubcomponents('vevent')) {
  const event = new ICAL.Event(component);
  events.push({uid: event.uid, summary: event.summary || '', description: event.description || ''});
  const it = event.iterator();
  for (let next = it.next(); next; next = it.next()) {
    const day = next.toString().slice(0, 10).padStart(10, '0');
    if (day > to) break;
    if (day >= from) days.push([day, event.summary]);
  }
}
days.sort();
console.log(JSON.stringify({events, days}));
