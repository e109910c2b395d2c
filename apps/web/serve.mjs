// A small static server for the built page (build-web/site). Node's standard library only.
//
//   node apps/web/serve.mjs [--root DIR] [--bind ADDRESS] [--port N] [--cert FILE --key FILE]
//
// It binds to 127.0.0.1 unless told otherwise: serving to a phone on the same network takes
// an explicit --bind 0.0.0.0 (or the machine's own address). Only regular files under the root
// are served, read-only, to GET and HEAD; anything else is 404 (or 405 for other methods). A FIFO,
// socket or device is never opened for reading in a way that waits (no request can stall the
// others), and a file over the size limit is refused (403).
//
// Caching: files with a content hash in their name (numbrel.<hash>.wasm and the like) never
// change under that name, and are kept by browsers for a year without asking again. Every other
// file (index.html, the service worker, the manifest) carries an ETag and Last-Modified, and a
// browser asking again with either gets 304 Not Modified when it is unchanged.
//
// Files are streamed from an open handle, so one that is removed while it is sent still
// completes, and a file of any size up to the limit can be sent. Exactly the bytes measured on
// that handle are sent: a file that changes meanwhile (shrinks, or is rewritten) is cut short, so
// the browser sees a broken answer rather than a whole-looking mix of two files. Any error is answered with a status when no
// answer has begun, and ends only that response when one has: no request ends the server.
//
// With --cert and --key (PEM files) it serves HTTPS: a phone on the network then gets a secure
// context (service worker, offline copy, install). scripts/web --https makes them.
import { createServer } from "node:http";
import { createServer as createSecureServer } from "node:https";
import { constants, readFileSync } from "node:fs";
import { open, realpath } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { createGzip } from "node:zlib";
import { Readable, Transform } from "node:stream";
import { pipeline } from "node:stream/promises";
import { networkInterfaces } from "node:os";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".css": "text/css; charset=utf-8",
};
// Code compresses well, and so does the first data pack (texts, fonts' metrics, skeletons);
// the others, mostly MP3 and PNG, lose a few per cent. The site builder leaves a brotli copy
// (NAME.br) beside the hashed files that gain from one.
const COMPRESSED = new Set([".html", ".js", ".mjs", ".wasm", ".data", ".json", ".webmanifest", ".css"]);
const HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;
const IMMUTABLE = "public, max-age=31536000, immutable";

/** The file under root for a request path, or null when the path leaves root. */
export function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split("?")[0].split("#")[0]);
  } catch {
    return null;
  }
  if (path.includes("\0") || path.includes("\\")) return null;
  if (path.endsWith("/")) path += "index.html";
  const base = resolve(root);
  const file = resolve(join(base, path));
  return file === base || file.startsWith(base + sep) ? file : null;
}

/** A weak validator from what changes when the file does. */
const etagOf = (info) => `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;

/** True when the request's validators say the browser's copy is current. */
export function notModified(headers, etag, mtimeMs) {
  const match = headers["if-none-match"];
  if (match !== undefined)
    return match.split(",").some((tag) => {
      const t = tag.trim();
      return t === "*" || t === etag || t.replace(/^W\//, "") === etag.replace(/^W\//, "");
    });
  const since = Date.parse(headers["if-modified-since"] || "");
  // HTTP dates have whole seconds.
  return Number.isFinite(since) && Math.floor(mtimeMs / 1000) * 1000 <= since;
}

const STATUS_FOR = { ENOENT: 404, ENOTDIR: 404, ELOOP: 404, EISDIR: 404, ENXIO: 404, EACCES: 403, EPERM: 403, EFBIG: 403 };

/** The largest file served by default: the site's largest is a few MiB. */
export const LARGEST_FILE = 4 * 2 ** 30;

// Without waiting (a FIFO's open would hold one of libuv's few threads until a writer came, and
// with them every other request), and not through a link that appeared after realpath.
const OPEN_FLAGS = constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW;

/**
 * Passes exactly `size` bytes, holding the last piece back until every byte is read and the open
 * file is still what was measured: fewer bytes, or a file rewritten meanwhile, fails the stream
 * (and with it the answer) before the browser has its Content-Length's worth.
 */
function exactly(size, stillSame) {
  let seen = 0;
  let held = null;
  const changed = (why) => Object.assign(new Error(why), { code: "ECHANGED" });
  return new Transform({
    transform(chunk, encoding, done) {
      seen += chunk.length;
      const previous = held;
      held = chunk;
      done(null, previous);
    },
    flush(done) {
      if (seen !== size) return done(changed(`read ${seen} of ${size} bytes: the file changed`));
      stillSame().then((same) => done(same ? null : changed("the file changed while it was sent"), same ? held : undefined), done);
    },
  });
}

/**
 * Starts serving root; resolves to the listening server (port 0 picks a free port).
 * openFile opens a file for reading (fs/promises' open, without waiting, unless a test brings
 * its own); maxFileBytes is the largest file served.
 */
export function startServer({ root, host = "127.0.0.1", port = 8080, quiet = false, openFile = (f) => open(f, OPEN_FLAGS),
                              maxFileBytes = LARGEST_FILE, tls = null }) {
  const log = quiet ? () => {} : (line) => console.log(line);
  let realRoot = null;
  const server = (tls ? (handler) => createSecureServer(tls, handler) : createServer)((request, response) => {
    answer(request, response).catch((error) => {
      // Whatever went wrong, this request ends here and the server goes on.
      log(`${request.method} ${request.url} failed: ${error.message}`);
      if (!response.headersSent) {
        const status = STATUS_FOR[error.code] || 500;
        response.writeHead(status, { "Content-Type": "text/plain", "Cache-Control": "no-store" })
          .end(status === 404 ? "not found\n" : status === 403 ? "forbidden\n" : "server error\n");
      } else {
        response.destroy(error);
      }
    });
  });
  // A client that goes away mid-answer is no error of ours.
  server.on("clientError", (error, socket) => socket.destroy());

  async function answer(request, response) {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD", "Content-Type": "text/plain" }).end("method not allowed\n");
      return;
    }
    const file = fileFor(root, request.url || "/");
    if (!file) throw Object.assign(new Error("outside the root"), { code: "ENOENT" });
    // A link inside the root may point out of it: only what really lies under the root is served.
    realRoot ??= await realpath(root);
    const real = await realpath(file);
    if (real !== realRoot && !real.startsWith(realRoot + sep)) throw Object.assign(new Error("outside the root"), { code: "ENOENT" });

    const handle = await openFile(real);
    try {
      // Size and time of the file that is open: what is sent is what was measured.
      const info = await handle.stat();
      if (!info.isFile()) throw Object.assign(new Error("not a file"), { code: "EISDIR" });
      if (info.size > maxFileBytes) throw Object.assign(new Error(`larger than ${maxFileBytes} bytes`), { code: "EFBIG" });
      const extension = extname(file);
      const etag = etagOf(info);
      const headers = {
        "Content-Type": TYPES[extension] || "application/octet-stream",
        "X-Content-Type-Options": "nosniff",
        "Cache-Control": HASHED.test(file) ? IMMUTABLE : "no-cache",
        ETag: etag,
        "Last-Modified": new Date(info.mtimeMs).toUTCString(),
      };
      if (COMPRESSED.has(extension)) headers.Vary = "Accept-Encoding";
      if (notModified(request.headers, etag, info.mtimeMs)) {
        response.writeHead(304, headers).end();
        log(`${request.method} ${request.url} 304`);
        return;
      }
      const accepts = request.headers["accept-encoding"] || "";
      // A content-hashed file's brotli copy beside it (made by the site builder) is the same
      // bytes, smaller; anything else that compresses is gzipped as it goes.
      const packed = COMPRESSED.has(extension) && HASHED.test(file) && /\bbr\b/.test(accepts) ? await brotliCopy(real) : null;
      const gzip = !packed && COMPRESSED.has(extension) && /\bgzip\b/.test(accepts);
      try {
        const sent = packed || { handle, info };
        if (packed) headers["Content-Encoding"] = "br";
        if (gzip) headers["Content-Encoding"] = "gzip";
        else headers["Content-Length"] = sent.info.size;
        response.writeHead(200, headers);
        if (request.method === "HEAD") {
          response.end();
          return;
        }
        // The measured bytes and no more: a file that grows meanwhile still matches its length.
        const body = sent.info.size > 0 ? sent.handle.createReadStream({ autoClose: false, start: 0, end: sent.info.size - 1 })
                                        : Readable.from([]);
        const stillSame = async () => {
          const now = await sent.handle.stat();
          return now.size >= sent.info.size && now.mtimeMs === sent.info.mtimeMs && now.ino === sent.info.ino;
        };
        const check = exactly(sent.info.size, stillSame);
        await (gzip ? pipeline(body, check, createGzip(), response) : pipeline(body, check, response));
        log(`${request.method} ${request.url} 200${packed ? " (br)" : ""}`);
      } finally {
        await packed?.handle.close().catch(() => {});
      }
    } finally {
      await handle.close().catch(() => {});
    }
  }

  // FILE.br when it is a regular file: its open handle and size, else null.
  async function brotliCopy(real) {
    let copy;
    try {
      copy = await openFile(`${real}.br`);
    } catch {
      return null;
    }
    const info = await copy.stat().catch(() => null);
    if (info && info.isFile() && info.size <= maxFileBytes) return { handle: copy, info };
    await copy.close().catch(() => {});
    return null;
  }

  return new Promise((resolvePromise, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolvePromise(server));
  });
}

function parseArguments(argv) {
  const options = { root: resolve(fileURLToPath(import.meta.url), "../../../build-web/site"), host: "127.0.0.1", port: 8080 };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i], value = argv[i + 1];
    if (name === "--root" && value) options.root = resolve(argv[++i]);
    else if (name === "--bind" && value) options.host = argv[++i];
    else if (name === "--port" && value && /^\d+$/.test(value) && Number(value) < 65536) options.port = Number(argv[++i]);
    else if ((name === "--cert" || name === "--key") && value) options[name.slice(2)] = resolve(argv[++i]);
    else throw new Error(`unknown argument '${name}' (use --root DIR, --bind ADDRESS, --port N, --cert FILE --key FILE)`);
  }
  if (Boolean(options.cert) !== Boolean(options.key)) throw new Error("--cert and --key go together");
  if (options.cert) options.tls = { cert: readFileSync(options.cert), key: readFileSync(options.key) };
  return options;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(2);
  }
  startServer(options)
    .then((server) => {
      const { port } = server.address();
      const scheme = options.tls ? "https" : "http";
      console.log(`serving ${options.root} on ${scheme}://${options.host.includes(":") ? `[${options.host}]` : options.host}:${port}/`);
      if (options.host === "127.0.0.1" || options.host === "localhost")
        console.log("only this machine can reach it; --bind 0.0.0.0 opens it to the local network");
      if (options.host === "0.0.0.0") {
        // The addresses a phone on the same network can open.
        for (const list of Object.values(networkInterfaces()))
          for (const address of list || [])
            if (address.family === "IPv4" && !address.internal) console.log(`  ${scheme}://${address.address}:${port}/`);
      }
    })
    .catch((error) => {
      console.error(`serve: cannot listen on ${options.host}:${options.port}: ${error.message}`);
      process.exit(1);
    });
}
