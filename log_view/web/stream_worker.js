// log-view's live updates, for every tab of the page at once: a browser gives
// a host six connections, and a stream holds one for as long as it is open,
// so one stream per tab would leave a seventh tab (and every zoom and CSV
// download) waiting for a free one. Run as a SharedWorker, this holds the one
// stream of the browser and hands each tab what it needs: on joining, the
// newest readings; then each update as it comes. Where SharedWorker is
// missing (some phone browsers) the page runs the same stream
// (live_stream.js) itself.
import {LiveStream} from "./live_stream.js";

// With every tab of the page hidden this long, the stream is let go (a
// quick look at another tab keeps it), and opened again when one is shown.
const RELEASE_AFTER_MS = 10000;

// The tabs that hear each update; a hidden one hears nothing until it is
// shown again, and then takes the newest readings in one message.
const ports = new Set();
const hidden = new Set();
const stream = new LiveStream(message => ports.forEach(port => port.postMessage(message)));
let releaseTimer = null;
const releaseWhenUnseen = () => {
  clearTimeout(releaseTimer);
  releaseTimer = ports.size === 0 && hidden.size > 0 ? setTimeout(() => stream.release(), RELEASE_AFTER_MS) : null;
};
stream.start();
self.onconnect = event => {
  const port = event.ports[0];
  ports.add(port);  // seen, until it says it is hidden
  stream.resume();
  port.onmessage = message => {
    if (message.data === "leaving") {
      ports.delete(port);  // closing, or gone to another page
      hidden.delete(port);
    } else if (message.data === "hidden") {
      ports.delete(port);  // behind another tab
      hidden.add(port);
    } else if (message.data === "shown" && !ports.has(port)) {
      hidden.delete(port);
      ports.add(port);
      stream.resume();
      port.postMessage(stream.snapshot());
    }
    releaseWhenUnseen();
  };
  port.postMessage(stream.snapshot());
  releaseWhenUnseen();
};
