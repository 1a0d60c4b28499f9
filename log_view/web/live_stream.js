// The stream of log-view's live updates and the newest readings it keeps:
// run by the SharedWorker (stream_worker.js) for every tab of the page at
// once, or by the page itself where there is no SharedWorker.
import {mergeTimes} from "./time_marks.js";

// Readings a followed chart shows: the newest this many.
const FOLLOW_WINDOW = 1000;
const RECONNECT_DELAY_MS = 2000;
// log-view sends a keep-alive every 5 s. A connection that dies without
// closing (log-view stopped dead, a network gone quiet) reports no error:
// after this long without a word the stream asks log-view itself, and
// takes no answer in time as a lost connection.
const QUIET_LIMIT_MS = 10000;
const PROBE_TIMEOUT_MS = 5000;
// The newest readings and when they were seen arriving, as the tabs keep them too.
export function emptyTail() {
  return {reading: [], temperature: [], value: [], times: []};
}

// `tail` with an update's readings and times added, the oldest beyond the
// window dropped; a tail that does not go on from the last starts afresh.
export function extendTail(tail, added, times) {
  const readings = tail.reading;
  const continues = readings.length > 0 && added.reading.length > 0 &&
                    added.reading[0] === readings[readings.length - 1] + 1;
  const kept = continues || added.reading.length === 0 ? tail : emptyTail();
  const next = {
    reading: kept.reading.concat(added.reading).slice(-FOLLOW_WINDOW),
    temperature: kept.temperature.concat(added.temperature).slice(-FOLLOW_WINDOW),
    value: kept.value.concat(added.value).slice(-FOLLOW_WINDOW),
    times: mergeTimes(kept.times, times),
  };
  const first = next.reading.length ? next.reading[0] : Infinity;
  next.times = next.times.filter(([start, count]) => start + count > first);
  return next;
}

export class LiveStream {
  // `publish(message)` tells every tab.
  constructor(publish) {
    this.publish = publish;
    this.status = null;
    this.statusAt = 0;  // Date.now() when the status came
    this.tail = emptyTail();
    this.connected = null;  // unknown until the stream opens or fails
    this.lastHeard = Date.now();
    this.probing = false;
    this.events = null;
    this.released = false;
  }

  start() {
    this.connect();
    setInterval(() => this.checkQuietConnection(), QUIET_LIMIT_MS / 2);
  }

  // No one is looking: the connection goes back to the browser's pool.
  release() {
    if (!this.released) {
      this.released = true;
      this.events.close();
    }
  }

  resume() {
    if (this.released) {
      this.released = false;
      this.connect();
    }
  }

  snapshot() {
    return {type: "snapshot", status: this.status, statusAt: this.statusAt, tail: this.tail,
            connected: this.connected};
  }

  setConnected(connected) {
    if (connected !== this.connected) {
      this.connected = connected;
      this.publish({type: "connection", connected});
    }
  }

  connect() {
    const events = new EventSource("/events");
    this.events = events;
    events.onopen = () => {
      this.lastHeard = Date.now();
      this.setConnected(true);
      this.tail = emptyTail();  // the first update after a (re)connection carries the newest readings again
    };
    events.onmessage = message => {
      this.lastHeard = Date.now();
      this.take(JSON.parse(message.data));
    };
    events.addEventListener("alive", () => {
      this.lastHeard = Date.now();
    });
    events.onerror = () => {
      this.setConnected(false);
      if (events.readyState === EventSource.CLOSED && events === this.events && !this.released) {
        setTimeout(() => this.connect(), RECONNECT_DELAY_MS);  // refused outright: no retry by itself
      }
    };
  }

  take(update) {
    const newRun = !this.status || update.status.run !== this.status.run;
    if (newRun) {
      this.tail = emptyTail();  // a new run of the monitor: the last one's readings are gone
    }
    this.status = update.status;
    this.statusAt = Date.now();
    this.tail = extendTail(this.tail, update.tail, update.times);
    this.publish({type: "update", status: this.status, statusAt: this.statusAt, tail: update.tail,
                  times: update.times});
  }

  // A quiet stream is fine while log-view answers and has nothing new; a
  // status that differs from the one held means the stream missed it.
  async checkQuietConnection() {
    if (this.released || this.probing || Date.now() - this.lastHeard < QUIET_LIMIT_MS) {
      return;
    }
    this.probing = true;
    let status = null;
    try {
      const response = await fetch("/api/status", {signal: AbortSignal.timeout(PROBE_TIMEOUT_MS)});
      status = response.ok ? await response.json() : null;
    } catch {
      status = null;  // no answer in time, or none at all
    }
    this.probing = false;
    if (this.released) {
      return;
    }
    const held = this.status;
    if (status && held && status.run === held.run && status.count === held.count) {
      this.lastHeard = Date.now();
      return;
    }
    if (!status) {
      this.setConnected(false);
    }
    this.events.close();
    this.connect();
    this.lastHeard = Date.now();  // the new connection's time to open
  }
}
