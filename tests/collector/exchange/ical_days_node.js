// Reads a calendar file as programs using node-ical do and prints as JSON the events it
// took (UID, summary, description) and the days each falls on from FROM to TO (ISO dates),
// its rule expanded by node-ical's rrule less the EXDATE days node-ical hands beside it.
// Usage: node ical_days_node.js PATH FROM TO (NODE_PATH: the readers' node_modules).
'use strict';
const ical = require('node-ical');

const [path, from, to] = process.argv.slice(2);
const iso = (d) => d.toISOString().slice(0, 10);
const data = ical.sync.parseFile(path);
const events = [];
const days = [];
for (const event of Object.values(data)) {
  if (event.type !== 'VEVENT') continue;
  const text = (v) => (v && typeof v === 'object' && 'val' in v ? v.val : v) || '';
  events.push({uid: event.uid, summary: text(event.summary), description: text(event.description)});
  const excluded = new Set(Object.values(event.exdate || {}).map(iso));
  const first = new Date(from + 'T00:00:00Z');
  const last = new Date(to + 'T00:00:00Z');
  const starts = event.rrule ? event.rrule.between(first, last, true) : [event.start];
  for (const d of starts) {
    if (d >= first && d <= last && !excluded.has(iso(d))) days.push([iso(d), text(event.summary)]);
  }
}
days.sort();
console.log(JSON.stringify({events, days}));
